// Where an output goes, and how it gets there without harming what stood
// there before.  The path is followed through symbolic links to the file
// they name, and then:
//
//   nothing there yet, or a file of one name
//       the content is written into an unnamed file in the target's
//       directory (O_TMPFILE; a hidden temporary name where the file system
//       has no unnamed files) and put in the target's place in one step
//       once it is complete, keeping the old file's permissions and owner:
//       the file appears whole or not at all, and a process killed while
//       writing leaves nothing behind;
//   a file with several names (hard links)
//       the complete content is kept in an unnamed temporary file and then
//       written into the file itself, so that every name sees it;
//   a device, a FIFO, standard output
//       written straight into as it is made.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "byte_sink.h"

namespace awconvert {

// Reads the process's file-creation mask; call once before threads start,
// so that new files get the permissions the user expects.
void rememberCreationMask();

// Blocks the interrupting signals (SIGINT, SIGTERM, SIGHUP) and leaves them
// to a thread that removes the temporary files still being written before
// the process ends as the signal asks.  Call before other threads start.
void removeTemporariesOnInterrupt();

// Ends the process as a closed pipe ends cat: no message, the temporary
// files removed, killed by SIGPIPE.  For a reader of standard output that
// has gone away (awconvert file | head).
[[noreturn]] void endOnClosedStandardOutput();

// Ends the process at once with status 1 and the message (its parts one
// after the other, a line end after a reason) on standard error, the
// temporary files removed: for what cannot go on (no memory).  Allocates
// nothing.
[[noreturn]] void endWithMessage(std::string_view message, std::string_view reason = {});

// Whether the path names what standard output already is (/dev/stdout, or
// the very file or device standard output was opened on).
bool isStandardOutput(const std::string &path);

// A file being written: bytes go through a buffer to wherever the target
// needs them (see above) until commit() puts them in place.  Nothing is
// opened before the first write.  A failure is kept for commit() to report,
// so that a conversion that fails for a reason of its own reports that one;
// later writes are dropped.  A file never committed leaves the target as
// it was (a device or FIFO has had what was written so far).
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
    enum class Way {
        Unopened,
        NewFile,        // an unnamed file linked in as the target
        ReplaceFile,    // an unnamed file put over the target
        NamedTemporary, // a hidden file renamed over the target
        RewriteInPlace, // an unnamed file copied into the target
        Straight,       // the target itself
    };

    bool open();
    bool openFor(const std::string &target);
    bool flush();
    void fail(std::string reason);
    void discard();
    std::string place();
    std::string linkInto(const std::string &target, bool replacing, mode_t mode);
    std::string copyThroughNamedFile(mode_t mode);
    std::string renameOver(const std::string &temporary);
    std::string copyIntoTarget();

    std::string path_;   // as the user gave it
    std::string target_; // the file it leads to
    Way way_ = Way::Unopened;
    std::string temporary_; // the hidden name, for NamedTemporary
    int fd_ = -1;
    bool keepsOwner_ = false; // ReplaceFile: the old file's mode and owner go to the new one
    mode_t mode_ = 0;
    uid_t owner_ = 0;
    gid_t group_ = 0;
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
