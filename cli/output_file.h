// Output files appear whole or not at all: the content goes into a hidden
// temporary file in the target's directory as it is made, which is renamed
// over the target once everything is written, and removed when anything
// fails.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "byte_sink.h"

namespace awconvert {

// Reads the process's file-creation mask; call once before threads start,
// so that finished files get the permissions the user expects.
void rememberCreationMask();

// Blocks the interrupting signals (SIGINT, SIGTERM, SIGHUP) and leaves them
// to a thread that removes the temporary files still being written before
// the process ends as the signal asks.  Call before other threads start.
void removeTemporariesOnInterrupt();

// A file being written: bytes go to its temporary file (through a buffer)
// until commit() renames it over the target.  The temporary file is made
// at the first write.  A failure is kept for commit() to report, so that a
// conversion that fails for a reason of its own reports that one; later
// writes are dropped.  A file never committed is removed.
class OutputFile : public ByteSink {
public:
    explicit OutputFile(std::string path);
    ~OutputFile() override;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Empty when the file is in place, otherwise a one-line reason.
    std::string commit();

protected:
    void take(std::string_view bytes) override;

private:
    bool create();
    bool flush();
    void fail(std::string reason);
    void discard();

    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    std::unique_ptr<char[]> buffer_; // the room offered lies in it
    std::string error_;
};

// Empty on success, otherwise a one-line reason.
std::string writeFileAtomically(const std::string &path, std::string_view content);

// A temporary file beside nothing in particular ($TMPDIR, else /tmp) that
// an interruption removes like an output's temporary file; its path, the
// descriptor open for writing through fd.  removeTemporary() when done.
std::string makeNamedTemporary(const std::string &stem, int &fd);
void removeTemporary(const std::string &path);

// Writes everything to a file descriptor (standard output); false on failure.
bool writeAll(int fd, std::string_view content);

} // namespace awconvert
