// An HTML page read with libxml2's HTML parser, with every complaint the
// parser made, and XPath questions about its structure.
#pragma once

#include <string>
#include <vector>

struct _xmlDoc;

namespace clitest {

class HtmlPage {
public:
    explicit HtmlPage(const std::string &html);
    ~HtmlPage();
    HtmlPage(const HtmlPage &) = delete;
    HtmlPage &operator=(const HtmlPage &) = delete;

    bool parsed() const { return doc_ != nullptr; }
    // Errors and warnings of the parser, one line each.
    const std::vector<std::string> &errors() const { return errors_; }

    // The string value of every node the expression selects.
    std::vector<std::string> values(const std::string &xpath) const;
    size_t count(const std::string &xpath) const { return values(xpath).size(); }
    // The value of the first node, or "" when none.
    std::string first(const std::string &xpath) const;

private:
    _xmlDoc *doc_ = nullptr;
    std::vector<std::string> errors_;
};

} // namespace clitest
