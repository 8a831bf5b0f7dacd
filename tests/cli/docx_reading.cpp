#include "docx_reading.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <zip.h>

namespace clitest {

std::map<std::string, std::string> unzipEntries(const std::string &archive) {
    std::map<std::string, std::string> entries;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    if (source == nullptr) {
        return entries;
    }
    zip_t *zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (zip == nullptr) {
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
            bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
            zip_fclose(file);
        }
        entries[stat.name] = bytes;
    }
    zip_close(zip);
    return entries;
}

XmlPart::XmlPart(const std::string &xml) {
    document_ = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "part.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

XmlPart::~XmlPart() { xmlFreeDoc(static_cast<xmlDocPtr>(document_)); }

std::vector<std::string> XmlPart::values(const std::string &xpath) const {
    std::vector<std::string> out;
    if (document_ == nullptr) {
        return out;
    }
    xmlXPathContextPtr context = xmlXPathNewContext(static_cast<xmlDocPtr>(document_));
    static const std::pair<const char *, const char *> prefixes[] = {
        {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
        {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
        {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
        {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
        {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
        {"rel", "http://schemas.openxmlformats.org/package/2006/relationships"},
        {"ct", "http://schemas.openxmlformats.org/package/2006/content-types"},
    };
    for (const auto &[prefix, uri] : prefixes) {
        xmlXPathRegisterNs(context, reinterpret_cast<const xmlChar *>(prefix), reinterpret_cast<const xmlChar *>(uri));
    }
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(xpath.c_str()), context);
    if (result != nullptr && result->type == XPATH_NODESET && result->nodesetval != nullptr) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlChar *text = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
            out.emplace_back(text != nullptr ? reinterpret_cast<const char *>(text) : "");
            xmlFree(text);
        }
    } else if (result != nullptr) {
        xmlChar *text = xmlXPathCastToString(result);
        out.emplace_back(reinterpret_cast<const char *>(text));
        xmlFree(text);
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return out;
}

std::string XmlPart::first(const std::string &xpath) const {
    std::vector<std::string> all = values(xpath);
    return all.empty() ? std::string() : all.front();
}

} // namespace clitest
