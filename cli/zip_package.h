// A zip package, the container of OpenDocument and Office Open XML files,
// written through libzip.
//
// Parts are added in the order they are to stand in the archive (an
// OpenDocument file must begin with its stored "mimetype" entry).  Each
// part's bytes are written by the caller into a sink the package gives it
// and kept in an unnamed temporary file until the archive is built, and the
// archive itself is built in another one: however large a document, the
// package holds a buffer's worth of it in memory, and a process that dies
// leaves nothing behind.  finish() copies the complete archive into the
// output.
//
// Every entry carries the same fixed modification time, so that the same
// document always gives the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "byte_sink.h"

namespace awconvert {

class ZipPackage {
public:
    enum class Compression { Store, Deflate };

    ZipPackage();
    ~ZipPackage();
    ZipPackage(const ZipPackage &) = delete;
    ZipPackage &operator=(const ZipPackage &) = delete;

    // Adds a part whose bytes `write` writes into the sink it is handed.
    void add(std::string_view name, Compression compression, const std::function<void(ByteSink &)> &write);
    // Adds a part of these bytes.
    void add(std::string_view name, Compression compression, std::string_view bytes);

    // Builds the archive and writes it into out.  Throws WriteFailure with
    // the reason when it cannot; the package is of no further use then.
    void finish(ByteSink &out);

private:
    struct Part {
        std::string name;
        Compression compression;
        int fd = -1;
        uint64_t size = 0;
    };

    std::vector<std::unique_ptr<Part>> parts_;
    bool finished_ = false;
};

} // namespace awconvert
