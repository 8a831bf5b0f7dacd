// An OpenDocument package read back for the tests: its entries in archive
// order, and its XML parts parsed with the format's namespaces ready for
// XPath questions.
#pragma once

#include <map>
#include <string>
#include <vector>

struct _xmlDoc;

namespace clitest {

struct PackageEntry {
    std::string name;
    bool stored = false;
    std::string bytes;
};

// The entries of a zip archive; empty with a test failure when it is not one.
std::vector<PackageEntry> packageEntries(const std::string &archive);
// The bytes of one entry, or "" when there is none.
std::string packagePart(const std::string &archive, const std::string &name);

class OdfXml {
public:
    explicit OdfXml(const std::string &xml);
    ~OdfXml();
    OdfXml(const OdfXml &) = delete;
    OdfXml &operator=(const OdfXml &) = delete;

    bool parsed() const { return doc_ != nullptr; }
    const std::vector<std::string> &errors() const { return errors_; }

    // The string value of every node the expression selects; the prefixes
    // office, style, text, table, draw, fo, xlink, number, svg, meta, dc and
    // manifest are bound to their namespaces.
    std::vector<std::string> values(const std::string &xpath) const;
    size_t count(const std::string &xpath) const { return values(xpath).size(); }
    std::string first(const std::string &xpath) const;

private:
    _xmlDoc *doc_ = nullptr;
    std::vector<std::string> errors_;
};

} // namespace clitest
