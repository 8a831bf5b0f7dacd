// Reading a DOCX package back in the tests: its entries by name, and an
// XML part queried with XPath under the WordprocessingML prefixes (w, r,
// wp, a, pic; rel for relationships, ct for content types).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace clitest {

// The package's entries by name; empty when the bytes are no zip archive.
std::map<std::string, std::string> unzipEntries(const std::string &archive);

class XmlPart {
public:
    explicit XmlPart(const std::string &xml);
    ~XmlPart();
    XmlPart(const XmlPart &) = delete;
    XmlPart &operator=(const XmlPart &) = delete;

    bool parsed() const { return document_ != nullptr; }
    // The string values of what the expression selects, in document order.
    std::vector<std::string> values(const std::string &xpath) const;
    // The first of them, or "" when there is none.
    std::string first(const std::string &xpath) const;
    size_t count(const std::string &xpath) const { return values(xpath).size(); }

private:
    void *document_ = nullptr; // xmlDoc
};

} // namespace clitest
