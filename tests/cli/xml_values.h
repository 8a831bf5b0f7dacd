// What the tests' libxml2 readers share: gathering the parser's complaints
// and reading the string values an XPath expression selects.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct _xmlDoc;
struct _xmlError;

namespace clitest {

using XmlNamespace = std::pair<const char *, const char *>; // prefix, URI

// A structured-error handler that appends "line N: message" to the
// std::vector<std::string> it is given as its context.
void collectXmlError(void *errors, _xmlError *error);

// What an expression that yields a number, string or boolean answers:
// nothing, or that value as a string (so does a node set libxml2 left
// without its nodes).
enum class Scalars { None, AsString };

// The string value of every node the expression selects, with the given
// prefixes bound; nullopt when the expression does not evaluate.
std::optional<std::vector<std::string>> xpathValues(_xmlDoc *doc, const std::string &xpath,
                                                    std::span<const XmlNamespace> namespaces = {},
                                                    Scalars scalars = Scalars::None);

} // namespace clitest
