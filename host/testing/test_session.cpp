/*
 * Wires a session to recording and tracking parts and collects what its fill calls deliver.
 * Opening a document connects the stream's read counter to the registry and then hands over to the
 * session. Reading runs the session's flow loop with a callback that copies figures and bytes, so
 * results stay valid after the buffer is reused.
 */
#include "test_session.h"

#include <algorithm>

namespace awhost {

FillResult FillResult::of(const FillCall &call) {
    FillResult out;
    out.result = call.result;
    out.size = call.size;
    out.percent = call.percent;
    out.bytes.assign(call.written.bytes.begin(), call.written.bytes.end());
    out.strayWriteAt = call.written.strayWriteAt;
    out.sizeInRange = call.written.sizeInRange;
    return out;
}

// True for a read without calls.
bool ReadResult::clean() const {
    return std::all_of(calls.begin(), calls.end(), [](const Call &c) { return c.clean; });
}

TestSession::TestSession() : TestSession(TestSessionOptions{}) {}

TestSession::TestSession(TestSessionOptions options)
    : session_([&] {
          SessionParts parts;
          parts.allocator = allocator.slots();
          // Setting the request here keeps the session from falling back to the plain registry's
          // callback, which would bypass the recording. That registry is still passed below so
          // that GraphicStream finds the template.
          parts.requestHandle = registry.handle();
          parts.request = RecordingRegistry::callback();
          parts.registry = &registry.answers();
          parts.window = options.window ? &window : nullptr;
          parts.jumps = options.jump ? &jumps : nullptr;
          parts.guard = GuardWatch::Everything;
          parts.reader = options.reader;
          return parts;
      }()) {}

int32_t TestSession::open(std::string_view document, uint32_t openFlags) {
    // Held by pointer, so a stream keeps its address when the vector grows.
    memory_.push_back(std::make_unique<TestStream>(document));
    TestStream *stream = memory_.back().get();
    return open(stream->stream(), stream->size(), openFlags);
}

int32_t TestSession::open(InputStream *stream, int32_t documentSize, uint32_t openFlags) {
    // Connected before the open so that requests made during it carry a read count. The lambda
    // holds a bare pointer, so the stream must live as long as requests may come. Another kind of
    // stream leaves the earlier counter in place.
    if (TestStream *test = TestStream::from(stream)) {
        registry.watchReads([test] { return test->readCalls(); });
    }
    return session_.open(stream, documentSize, openFlags);
}

ReadResult TestSession::readFlow(const FlowRule &rule) {
    ReadResult out;
    session_.readFlow(rule, [&](const FillCall &call, const RecordDecoder &) {
        out.calls.push_back({call.result, call.size, call.percent, call.clean()});
        out.bytes.insert(out.bytes.end(), call.written.bytes.begin(), call.written.bytes.end());
        return Next::Go;
    });
    return out;
}

ReadResult TestSession::readAll(ReadRule rule) {
    FlowRule flow;
    flow.maxCalls = rule.maxCalls;
    flow.endsAtHundred = rule.stopAtHundred;
    // With AcrossCalls the loop would hand over a closing entry that is no real call, and it would
    // be added to calls and change lastPercent().
    flow.decoding = Decoding::None;
    return readFlow(flow);
}

StreamRead TestSession::readStream(int32_t kind, int32_t number, ReadRule rule) {
    StreamRead out;
    out.openResult = openStream(kind, number);
    if (out.openResult == AW_OK) {
        // A block ends with 100 percent: that is the block's end whatever
        // the rule says.
        rule.stopAtHundred = true;
        out.read = readAll(rule);
    }
    out.closeResult = closeStream(kind);
    return out;
}

} // namespace awhost
