// A reader context set up for tests that call the module's internal
// operations directly: the host kit's allocator, registry and a memory
// stream over a document, the reading state initialised as the document
// open does it, and an output buffer as a fill call starts it.
//
//   awtest::InternalContext t("<T \"Hello\" bold>\n");
//   ASSERT_EQ(t.nextTag(), aw::kTagT);    // readPos just past the keyword
//   aw::translateTextRun(t.ctx);
//   auto lines = t.outputLines();
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "recording_registry.h"
#include "records.h"
#include "test_stream.h"
#include "tracking_allocator.h"
#include "window.h"

namespace awtest {

class InternalContext {
public:
    // maxBytesPerRead 0: whole reads.
    explicit InternalContext(std::string_view document, int32_t maxBytesPerRead = 0);
    ~InternalContext();
    InternalContext(const InternalContext &) = delete;
    InternalContext &operator=(const InternalContext &) = delete;

    awhost::TrackingAllocator allocator;
    awhost::RecordingRegistry registry;
    awhost::RecordingWindow window;
    awhost::JumpRecorder jumps;
    std::unique_ptr<awhost::Services> services;
    std::unique_ptr<awhost::TestStream> stream;
    ReaderContext *ctx = nullptr;

    // Matches the next tag as the body loop does and sets readPos just past
    // its keyword.  The tag's index, or -1.
    int32_t nextTag();
    // Matches tags until one with this index; false when the input ends.
    bool advanceTo(int32_t tag);

    // Starts a fresh output buffer (as a fill call does).
    void resetOutput();
    std::vector<uint8_t> output() const;
    awhost::Decoded decodedOutput() const;
    std::vector<std::string> outputLines() const;

    // Releases everything the context holds; true when nothing is left.
    bool releaseAll();

private:
    std::vector<uint8_t> buffer_;
};

} // namespace awtest
