/*
 * Turns the files of given folders into documents for the sweeps, each made of its bytes and a
 * reading plan. A plan at the head of a file is cut off before the document is stored. The list
 * behind sweepDocuments lives for the whole process, since tests address it by index.
 */
#include "documents.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace awrobust {

namespace {

constexpr uint8_t kPlanMarker = 0xFF;

std::vector<uint8_t> readFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::vector<Document> loadDocuments(const std::vector<std::string> &folders) {
    const std::filesystem::path source = AW_SOURCE_DIR;
    std::vector<Document> documents;
    for (const std::string &folder : folders) {
        // With the error overload a missing folder yields no entries instead of throwing.
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator(source / folder, error)) {
            if (!entry.is_regular_file() || entry.path().filename().string().starts_with(".") ||
                entry.path().extension() == ".md") {
                continue;
            }
            Document d;
            d.name = (std::filesystem::path(folder) / entry.path().filename()).string();
            d.bytes = readFile(entry.path());
            if (!d.bytes.empty() && d.bytes[0] == kPlanMarker) {
                // A file may end inside its plan: the marker alone gives a plan size of 0 and
                // leaves no document bytes.
                size_t planSize = std::min(d.bytes.size() - 1, kPlanBytes);
                d.plan = planFromBytes(std::span<const uint8_t>(d.bytes).subspan(1, planSize));
                d.bytes.erase(d.bytes.begin(), d.bytes.begin() + static_cast<std::ptrdiff_t>(1 + planSize));
            }
            documents.push_back(std::move(d));
        }
    }
    // Directory order is unspecified, and test indices need a stable one.
    std::sort(documents.begin(), documents.end(), [](const Document &a, const Document &b) { return a.name < b.name; });
    return documents;
}

const std::vector<Document> &sweepDocuments() {
    static const std::vector<Document> documents = loadDocuments({"fuzz/seeds", "examples"});
    return documents;
}

std::string testName(const Document &document) {
    std::string name = document.name;
    // Turns "fuzz/seeds/a-1" into "fuzz_seeds_a_1"; gtest rejects other punctuation.
    for (char &c : name) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        c = keep ? c : '_';
    }
    return name;
}

} // namespace awrobust
