// Text for an HTML page: escaped character data and attribute values, and
// URLs made from a document's link targets.
#pragma once

#include <string>
#include <string_view>

#include "encoding.h"

namespace awconvert {

// The document's bytes as UTF-8 fit for an HTML page: markup characters
// escaped, control characters other than tab and line feed replaced by
// U+FFFD (they are not allowed in a page), carriage returns dropped.
std::string htmlText(std::string_view bytes, Encoding encoding);
// The same, appended to out.
void appendHtmlText(std::string &out, std::string_view bytes, Encoding encoding);
// UTF-8 text escaped for character data or a double-quoted attribute, in
// HTML or XML: controls that neither may hold become U+FFFD.
std::string escapeHtml(std::string_view utf8);

// UTF-8 with every byte but the unreserved characters (and, where keepSlash
// says so, "/") percent-encoded.
std::string percentEncode(std::string_view utf8, bool keepSlash);

// A file path as a URL: backslashes become slashes; an absolute path
// (/..., or a drive letter C:\...) becomes a file: URL, any other stays
// relative.
std::string fileUrl(std::string_view utf8Path);

} // namespace awconvert
