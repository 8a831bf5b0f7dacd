/*
 * Evaluates XPath expressions over a libxml2 document and returns the results as copied strings,
 * and turns libxml2's structured errors into lines of text. The caller keeps ownership of the
 * document.
 */
#include "xml_values.h"

#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace clitest {

void collectXmlError(void *sink, _xmlError *error) {
    auto *errors = static_cast<std::vector<std::string> *>(sink);
    std::string message = error->message != nullptr ? error->message : "?";
    // libxml2 ends its messages with a line feed, which would break the one-line form.
    while (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    errors->push_back("line " + std::to_string(error->line) + ": " + message);
}

std::optional<std::vector<std::string>> xpathValues(_xmlDoc *doc, const std::string &xpath,
                                                    std::span<const XmlNamespace> namespaces, Scalars scalars) {
    xmlXPathContextPtr context = xmlXPathNewContext(doc);
    for (const auto &[prefix, uri] : namespaces) {
        xmlXPathRegisterNs(context, reinterpret_cast<const xmlChar *>(prefix), reinterpret_cast<const xmlChar *>(uri));
    }
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(xpath.c_str()), context);
    std::optional<std::vector<std::string>> out;
    if (result != nullptr) {
        // From here on the answer has a value: an expression that selects no nodes gives an empty
        // list, not nullopt.
        out.emplace();
        // For count(//p) over two paragraphs, AsString gives "2", while None gives an empty list.
        if (scalars == Scalars::AsString && (result->type != XPATH_NODESET || result->nodesetval == nullptr)) {
            xmlChar *text = xmlXPathCastToString(result);
            out->emplace_back(reinterpret_cast<const char *>(text));
            xmlFree(text);
        } else if (result->nodesetval != nullptr) {
            for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
                xmlChar *text = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
                out->emplace_back(text != nullptr ? reinterpret_cast<const char *>(text) : "");
                xmlFree(text);
            }
        }
    }
    // Accepts the null result of a failed evaluation too.
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return out;
}

} // namespace clitest
