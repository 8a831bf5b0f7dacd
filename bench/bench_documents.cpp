/*
 * Keeps generated benchmark documents in a data folder and makes each one at most once. The file
 * name is built from shape, size label and a fixed seed, so a later request finds the earlier file
 * and skips the generator. setDataFolder has to be called before the first request, since the
 * folder is looked up on each one.
 */
#include "bench_documents.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace awbench {

namespace fs = std::filesystem;

namespace {

std::string &folder() {
    static std::string value = "bench-data";
    return value;
}

} // namespace

void setDataFolder(std::string value) { folder() = std::move(value); }

const std::string &dataFolder() { return folder(); }

// Only exact multiples are shortened: 10485760 gives 10M, 1572864 gives 1536K and 1000 stays 1000,
// so different sizes never share a label or a file.
std::string sizeLabel(uint64_t bytes) {
    if (bytes % (1024 * 1024) == 0) {
        return std::to_string(bytes / (1024 * 1024)) + "M";
    }
    if (bytes % 1024 == 0) {
        return std::to_string(bytes / 1024) + "K";
    }
    return std::to_string(bytes);
}

std::string documentFile(awdocgen::Shape shape, uint64_t bytes, std::string *error) {
    fs::path path =
        fs::path(folder()) / (std::string(awdocgen::shapeName(shape)) + "-" + sizeLabel(bytes) + "-seed1.aw");
    std::error_code ec;
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0) {
        return path.string();
    }
    fs::create_directories(path.parent_path(), ec);
    awdocgen::DocgenOptions options;
    options.shape = shape;
    options.targetBytes = bytes;
    options.seed = 1;
    std::string problem = awdocgen::checkOptions(options);
    if (!problem.empty()) {
        if (error != nullptr) {
            *error = problem;
        }
        return {};
    }
    // Written beside its final name and renamed, so that an interrupted
    // run leaves no half document behind.
    fs::path partial = path;
    partial += ".partial";
    std::FILE *file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) {
        if (error != nullptr) {
            *error = "cannot write " + partial.string();
        }
        return {};
    }
    bool written = awdocgen::writeDocument(options, file);
    // fclose comes first so that the file is closed even after a failed write, and an error in its
    // final flush counts as well.
    written = std::fclose(file) == 0 && written;
    if (!written) {
        fs::remove(partial, ec);
        if (error != nullptr) {
            *error = "cannot write " + partial.string();
        }
        return {};
    }
    fs::rename(partial, path, ec);
    if (ec) {
        if (error != nullptr) {
            *error = "cannot rename " + partial.string() + ": " + ec.message();
        }
        return {};
    }
    return path.string();
}

// Gives an empty string when the file cannot be opened.
std::string readWholeFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace awbench
