/*
 * Reads a finished OpenDocument archive back through libzip and libxml2 so that tests can ask
 * questions of it. An archive held in memory becomes a list of entries; one entry's bytes go into
 * OdfXml, which keeps the parsed tree and answers XPath expressions with strings. A broken archive
 * or a bad expression is reported as a Google Test failure while the caller gets an empty result,
 * so a test goes on to its own checks.
 */
#include "odt_package_reader.h"

#include "xml_values.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <zip.h>

namespace clitest {

namespace {

constexpr XmlNamespace kNamespaces[] = {
    {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {"draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
    {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {"xlink", "http://www.w3.org/1999/xlink"},
    {"number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
    {"svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
    {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"},
};

} // namespace

std::vector<PackageEntry> packageEntries(const std::string &archiveBytes) {
    std::vector<PackageEntry> entries;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller: libzip reads archiveBytes in place, so the string
    // must outlive the archive handle.
    zip_source_t *source = zip_source_buffer_create(archiveBytes.data(), archiveBytes.size(), 0, &error);
    zip_t *archive = source != nullptr ? zip_open_from_source(source, ZIP_CHECKCONS | ZIP_RDONLY, &error) : nullptr;
    if (archive == nullptr) {
        ADD_FAILURE() << "not a zip archive: " << zip_error_strerror(&error);
        // A failed open leaves the source with the caller; after a successful one the archive owns
        // it and zip_discard releases it.
        zip_source_free(source);
        zip_error_fini(&error);
        return entries;
    }
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_index(archive, index, 0, &st);
        PackageEntry entry;
        entry.name = st.name;
        entry.stored = st.comp_method == ZIP_CM_STORE;
        entry.bytes.resize(st.size);
        zip_file_t *file = zip_fopen_index(archive, index, 0);
        if (file != nullptr) {
            zip_fread(file, entry.bytes.data(), st.size);
            zip_fclose(file);
        }
        entries.push_back(std::move(entry));
    }
    zip_discard(archive);
    zip_error_fini(&error);
    return entries;
}

std::string packagePart(const std::string &archive, const std::string &name) {
    for (PackageEntry &entry : packageEntries(archive)) {
        if (entry.name == name) {
            return std::move(entry.bytes);
        }
    }
    return {};
}

OdfXml::OdfXml(const std::string &xml) {
    // The handler stays set in libxml2 and points at this object's errors_, so it is taken off
    // again straight after the parse; left in place, a later parse would write into this list.
    xmlSetStructuredErrorFunc(&errors_, collectXmlError);
    doc_ = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "part.xml", nullptr, XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
}

OdfXml::~OdfXml() {
    if (doc_ != nullptr) {
        xmlFreeDoc(doc_);
    }
}

std::vector<std::string> OdfXml::values(const std::string &xpath) const {
    std::vector<std::string> out;
    if (doc_ == nullptr) {
        return out;
    }
    std::optional<std::vector<std::string>> found = xpathValues(doc_, xpath, kNamespaces);
    EXPECT_TRUE(found.has_value()) << "bad XPath " << xpath;
    return found.value_or(out);
}

std::string OdfXml::first(const std::string &xpath) const {
    std::vector<std::string> all = values(xpath);
    // Gives "" both for no match and for an empty value; count tells the two apart.
    return all.empty() ? std::string() : all.front();
}

} // namespace clitest
