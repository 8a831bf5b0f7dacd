/*
 * Parses the page once on construction, gathering the parser's messages through libxml2's
 * structured error callback, then answers XPath queries from the kept tree until the destructor
 * frees it.
 */
#include "html_page.h"

#include "xml_values.h"

#include <libxml/HTMLparser.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

namespace clitest {

HtmlPage::HtmlPage(const std::string &html) {
    xmlSetStructuredErrorFunc(&errors_, collectXmlError);
    doc_ = htmlReadMemory(html.data(), static_cast<int>(html.size()), "page.html", nullptr, HTML_PARSE_NONET);
    // Unset the handler, which would otherwise keep a pointer to errors_ after this page is gone.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
}

HtmlPage::~HtmlPage() {
    if (doc_ != nullptr) {
        xmlFreeDoc(doc_);
    }
}

std::vector<std::string> HtmlPage::values(const std::string &xpath) const {
    std::vector<std::string> out;
    if (doc_ == nullptr) {
        return out;
    }
    return xpathValues(doc_, xpath).value_or(out);
}

std::string HtmlPage::first(const std::string &xpath) const {
    std::vector<std::string> all = values(xpath);
    return all.empty() ? std::string() : all.front();
}

} // namespace clitest
