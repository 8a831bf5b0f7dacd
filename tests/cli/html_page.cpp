/*
 * Parses a page once, on construction, and keeps the tree together with the parser's complaints.
 * Each XPath question then runs against that tree in a context of its own and returns copied
 * strings, so the answers outlive the page.
 */
#include "html_page.h"

#include <libxml/HTMLparser.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

namespace clitest {

namespace {

// Trailing newlines of the message are dropped so that each complaint is one line.
void collect(void *sink, xmlErrorPtr error) {
    auto *errors = static_cast<std::vector<std::string> *>(sink);
    std::string message = error->message != nullptr ? error->message : "?";
    while (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    errors->push_back("line " + std::to_string(error->line) + ": " + message);
}

} // namespace

HtmlPage::HtmlPage(const std::string &html) {
    // The handler writes into this page's errors_, so it is taken away right after the parse;
    // later libxml2 errors must not reach a page that may be gone.
    xmlSetStructuredErrorFunc(&errors_, collect);
    doc_ = htmlReadMemory(html.data(), static_cast<int>(html.size()), "page.html", nullptr, HTML_PARSE_NONET);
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
    xmlXPathContextPtr context = xmlXPathNewContext(doc_);
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(xpath.c_str()), context);
    // An expression that cannot be evaluated gives no result, and one that yields a number or a
    // string has no node set; both leave the list empty.
    if (result != nullptr && result->nodesetval != nullptr) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlChar *text = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
            out.emplace_back(text != nullptr ? reinterpret_cast<const char *>(text) : "");
            // The content is a copy the caller owns; it is freed once the string holds its own.
            xmlFree(text);
        }
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return out;
}

std::string HtmlPage::first(const std::string &xpath) const {
    std::vector<std::string> all = values(xpath);
    return all.empty() ? std::string() : all.front();
}

} // namespace clitest
