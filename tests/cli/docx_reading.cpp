/*
 * Unpacks a zip archive held in memory into a map from entry name to bytes, and parses one XML
 * part for XPath queries. The tests chain the two: an entry's bytes from the map go into an
 * XmlPart, whose values() does the querying for first() and count(). Failures are not thrown: an
 * unreadable archive gives an empty map, and unparsable XML a part that answers queries with
 * nothing.
 */
#include "docx_reading.h"

#include "xml_values.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <zip.h>

namespace clitest {

std::map<std::string, std::string> unzipEntries(const std::string &archive) {
    std::map<std::string, std::string> entries;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller, so archive has to stay alive until zip_close.
    zip_source_t *source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    if (source == nullptr) {
        return entries;
    }
    zip_t *zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (zip == nullptr) {
        // A failed open leaves the source with the caller; a successful one hands it to the
        // archive, and zip_close frees it.
        zip_source_free(source);
        return entries;
    }
    zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
            continue;
        }
        std::string bytes(static_cast<size_t>(stat.size), '\0');
        if (zip_file_t *file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0)) {
            zip_int64_t got = zip_fread(file, bytes.data(), bytes.size());
            // A failed read returns -1; the entry then stays in the map with no bytes.
            bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
            zip_fclose(file);
        }
        entries[stat.name] = bytes;
    }
    zip_close(zip);
    return entries;
}

XmlPart::XmlPart(const std::string &xml) {
    // Malformed XML leaves a null document, which parsed() reports.
    document_ = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "part.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

XmlPart::~XmlPart() { xmlFreeDoc(static_cast<xmlDocPtr>(document_)); }

std::vector<std::string> XmlPart::values(const std::string &xpath) const {
    std::vector<std::string> out;
    if (document_ == nullptr) {
        return out;
    }
    static constexpr XmlNamespace prefixes[] = {
        {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
        {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
        {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
        {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
        {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
        {"rel", "http://schemas.openxmlformats.org/package/2006/relationships"},
        {"ct", "http://schemas.openxmlformats.org/package/2006/content-types"},
    };
    return xpathValues(static_cast<xmlDocPtr>(document_), xpath, prefixes, Scalars::AsString).value_or(out);
}

std::string XmlPart::first(const std::string &xpath) const {
    std::vector<std::string> all = values(xpath);
    return all.empty() ? std::string() : all.front();
}

} // namespace clitest
