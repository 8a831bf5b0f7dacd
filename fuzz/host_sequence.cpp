/*
 * Plays the part of a host that loads one document through the reader module, following a plan
 * decoded from a few fuzz bytes, and notes each breach of the calling rules as a text fault. A Run
 * sets the planned failures, opens the document, drains the main flow, then reads blocks and
 * objects and fires hotspots, either afterwards or in the middle of the main flow, and finally
 * closes the session. What later steps ask for comes partly from the records that earlier fills
 * returned, so fills both check and feed the sequence. The bytes of all fills are gathered in a
 * transcript. When the plan wants it, a second Run with whole reads gives a reference transcript
 * that must be identical.
 */
#include "host_sequence.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>

#include "awreader.h"
#include "records.h"
#include "test_session.h"
#include "test_stream.h"

// The embedded object list and the link list, to know what a sub-stream
// must deliver and how many hotspots there are.
#include "core/context.h"

namespace awrobust {

namespace {

// An object whose data starts with this line is expected back with its first six characters
// changed from *START to *BEGIN; see readObject.
constexpr std::string_view kGraphicsStartLine = "*START GRAPHICS VERSION";
constexpr std::string_view kBeginKeyword = "*BEGIN";
constexpr int kMaxFailedCallsAfterFailure = 3;
constexpr int32_t kMaxLinksActivated = 200;

// Upper limit on fill calls before a loop is reported as endless: one call per 8 document bytes
// plus 16 spare, so 800 bytes allow 116 calls and an empty document still gets 16.
int callBound(size_t documentSize) { return static_cast<int>(documentSize / 8 + 16); }

int32_t sizeForPlan(size_t actual, RunPlan::DocumentSize mode) {
    // Worked out in 64 bits so that doubling cannot overflow before the result is capped at
    // INT32_MAX. Half rounds down: 1001 bytes are announced as 500.
    int64_t size = static_cast<int64_t>(actual);
    switch (mode) {
    case RunPlan::DocumentSize::Exact: break;
    case RunPlan::DocumentSize::Zero: size = 0; break;
    case RunPlan::DocumentSize::Double: size *= 2; break;
    case RunPlan::DocumentSize::Half: size /= 2; break;
    }
    return static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
}

std::string hexBytes(std::span<const uint8_t> bytes, size_t from, size_t count) {
    std::string out;
    char piece[4];
    // Both limits matter: a range that runs past the data is cut short, and a start beyond the
    // data gives an empty string.
    for (size_t i = from; i < bytes.size() && i < from + count; ++i) {
        std::snprintf(piece, sizeof piece, "%02x", bytes[i]);
        out += piece;
    }
    return out;
}

class Run {
public:
    // The stream receives its own copy of the document, while document_ keeps pointing at the
    // caller's bytes as the yardstick for object data. Those bytes must therefore outlive the Run.
    Run(std::span<const uint8_t> document, const RunPlan &plan)
        : document_(document), plan_(plan),
          session_(awhost::TestSessionOptions{!plan.nullWindow, !plan.nullJump, nullptr}),
          stream_(std::vector<uint8_t>(document.begin(), document.end())) {}

    RunReport go();

private:
    // Every call into the module goes through here: false once the plan
    // says the host gives up and frees the context.
    bool mayCall() {
        // The limit is tested before counting. With freeAfterCalls at 3, three calls pass and the
        // fourth request sets stopped_, which is not cleared again, so later steps fall through to
        // release. Zero means no limit.
        if (plan_.freeAfterCalls != 0 && report_.moduleCalls >= plan_.freeAfterCalls) {
            stopped_ = true;
        }
        if (stopped_) {
            return false;
        }
        ++report_.moduleCalls;
        return true;
    }

    void fault(const std::string &text) {
        // Only the first 20 faults are kept, so a loop that goes wrong on each call cannot swell
        // the report.
        if (report_.faults.size() < 20) {
            report_.faults.push_back(text);
        }
    }

    void configure();
    void open();
    void readMainFlow();
    void readAfterwards();
    void readBlocks();
    void readBlock(int32_t number);
    void readObjects();
    void readObject(const std::string &name);
    void activateLinks();
    void release();

    // One fill call with every rule on its output checked; the decoded
    // records are returned for the caller to learn from.
    std::optional<awhost::FillResult> fill(const std::string &where, int32_t startSize, awhost::Decoded *decoded);
    void learn(const awhost::Decoded &decoded);

    std::span<const uint8_t> document_;
    RunPlan plan_;
    awhost::TestSession session_;
    awhost::TestStream stream_;
    RunReport report_;
    // Set by mayCall alone. Loops over blocks and objects test it to leave early, since their
    // helpers return nothing.
    bool stopped_ = false;
    // Tells go that blocks, objects and links were already read during the main flow, so that they
    // are not read a second time.
    bool interleaved_ = false;

    // What the output announced.
    std::set<int32_t> blockNumbers_;
    // Picture names seen in the output. They are added to the plain index names in readObjects,
    // and sets are used so that a repeated name is read once.
    std::set<std::string> objectNames_;
    int32_t linkStarts_ = 0;
};

// Must run before open, because the planned failures are meant to hit the allocation and the open
// as well. A failAllocation of zero means that no allocation fails; otherwise it is the number of
// the failing call, or of the first one when failures go on.
void Run::configure() {
    awhost::TestStream::Faults &faults = stream_.faults();
    faults.maxBytesPerRead = plan_.maxBytesPerRead;
    faults.failReadAtByte = plan_.failReadAtByte;
    faults.failTellCall = plan_.failTellCall;
    faults.failTellOnwards = plan_.failTellOnwards;
    faults.failSeekCall = plan_.failSeekCall;
    faults.failSeekOnwards = plan_.failSeekOnwards;
    if (plan_.failAllocation != 0) {
        if (plan_.failAllocationOnwards) {
            session_.allocator.failFromCall(plan_.failAllocation);
        } else {
            session_.allocator.failCall(plan_.failAllocation);
        }
    }
    session_.registry.refuseAllFonts(plan_.refuseFonts);
}

std::optional<awhost::FillResult> Run::fill(const std::string &where, int32_t startSize, awhost::Decoded *decoded) {
    if (!mayCall()) {
        // An empty result means that the host has given up, not that the call failed. Callers must
        // return without touching the module again, whereas a failed call comes back with its
        // result code.
        return std::nullopt;
    }
    awhost::FillResult call = session_.fill(startSize);
    if (call.result != AW_OK && call.result != AW_FAILED) {
        fault(where + ": awFillBuffer returned " + std::to_string(call.result));
    }
    if (!call.sizeInRange) {
        fault(where + ": reported size " + std::to_string(call.size) + " outside 0.." +
              std::to_string(AW_MAX_FILL_BYTES));
    }
    if (call.strayWriteAt) {
        fault(where + ": a byte written at offset " + std::to_string(*call.strayWriteAt) +
              " beyond the reported size " + std::to_string(call.size));
    }
    // The sentinel is let through because a call may leave the percentage unwritten; a value that
    // was written must lie in 0 to 100.
    if (call.percent != awhost::FillResult::kPercentUntouched && (call.percent < 0 || call.percent > 100)) {
        fault(where + ": percent " + std::to_string(call.percent));
    }
    *decoded = awhost::decodeRecords(call.bytes);
    for (const awhost::Problem &problem : decoded->problems) {
        fault(where + ": " + awhost::toString(problem) + " [bytes " + hexBytes(call.bytes, problem.offset, 24) + "]");
    }
    // Where a long element is cut between two calls may depend on how the
    // stream delivers: the transcript is the bytes in order, with the
    // failures marked.
    report_.callStarts.push_back({report_.transcript.size(), where});
    // The start offset was stored before this append, so it points at the first byte of this call.
    // A call that wrote nothing shares its offset with the next one.
    report_.transcript.append(call.bytes.begin(), call.bytes.end());
    if (call.result != AW_OK) {
        report_.transcript += "<failed " + where + ">";
    }
    // Records of a failed call are learned from too, so whatever it announced before failing is
    // still requested later.
    learn(*decoded);
    return call;
}

void Run::learn(const awhost::Decoded &decoded) {
    for (const awhost::Record &record : decoded.records) {
        if (const auto *hf = record.get<awhost::HeaderFooter>()) {
            for (int32_t number : {hf->headerBlock, hf->footerBlock}) {
                // -1 marks a header or footer that is absent. The cap of 64 bounds the work that a
                // document naming endless blocks can cause.
                if (number != -1 && blockNumbers_.size() < 64) {
                    blockNumbers_.insert(number);
                }
            }
        } else if (const auto *picture = record.get<awhost::Picture>()) {
            if (picture->flag == 2 && objectNames_.size() < 64) {
                objectNames_.insert(picture->name);
            }
        } else if (const auto *link = record.get<awhost::Hyperlink>()) {
            // Only link starts are counted, so a start and end pair adds one.
            linkStarts_ += link->isStart ? 1 : 0;
        }
    }
}

void Run::open() {
    // Allocation and open each use up one call of the budget, so a plan can stop between them and
    // have release close a context that never received a document.
    if (!mayCall()) {
        return;
    }
    bool allocated = session_.allocate(plan_.openFlags);
    // Checked before the result is looked at: the flag has to be 1 even when the allocation
    // failed.
    if (session_.flag() != 1) {
        fault("awAllocateContext stored " + std::to_string(session_.flag()) + " through its flag");
    }
    if (!allocated) {
        // Recorded as a failed open, so that go skips all reading and moves straight to release.
        report_.openResult = AW_FAILED;
        return;
    }
    if (!mayCall()) {
        return;
    }
    report_.openResult =
        session_.open(stream_.stream(), sizeForPlan(document_.size(), plan_.documentSize), plan_.openFlags);
    int32_t r = report_.openResult;
    // AW_POSITION_UNKNOWN is a permitted answer, but it is not AW_OK: go reads nothing after it,
    // and the fill below must fail as it would after AW_FAILED.
    if (r != AW_OK && r != AW_POSITION_UNKNOWN && r != AW_FAILED) {
        fault("awInitDoc returned " + std::to_string(r));
    }
    if (r != AW_OK && plan_.goOnAfterFailure) {
        // A host that fills anyway after a failed open gets a failure and
        // no bytes.
        awhost::Decoded decoded;
        if (auto call = fill("fill after a failed open", 0, &decoded)) {
            if (call->result != AW_FAILED || call->size != 0) {
                fault("fill after a failed open: result " + std::to_string(call->result) + ", size " +
                      std::to_string(call->size));
            }
        }
    }
}

// Fills until a call that started with an empty buffer writes nothing. Leaving by return means
// that the flow was stopped, failed or ran too long; only the regular end breaks out of the loop
// and goes on to the extra call after it.
void Run::readMainFlow() {
    const int bound = callBound(document_.size());
    int32_t lastPercent = -1;
    int failedCalls = 0;
    for (int call = 0;; ++call) {
        if (call >= bound) {
            fault("the main flow did not end within " + std::to_string(bound) + " fill calls");
            return;
        }
        // One chosen call starts with the size already at the threshold. It may write nothing
        // without the document being at its end, which is why the end test below also asks for a
        // start size of zero.
        int32_t startSize = call == plan_.fullStartCall ? AW_FILL_THRESHOLD : 0;
        std::string where = "main call " + std::to_string(call);
        awhost::Decoded decoded;
        std::optional<awhost::FillResult> r = fill(where, startSize, &decoded);
        if (!r) {
            return;
        }
        ++report_.mainCalls;
        report_.mainTranscript.append(r->bytes.begin(), r->bytes.end());
        if (r->result == AW_OK && r->percent != awhost::FillResult::kPercentUntouched) {
            // Progress may stand still but not fall. Only successful calls that wrote a percentage
            // take part, so a failed call neither breaks nor moves the mark.
            if (r->percent < lastPercent) {
                fault(where + ": percent fell from " + std::to_string(lastPercent) + " to " +
                      std::to_string(r->percent));
            }
            lastPercent = r->percent;
        }
        if (call == plan_.interleaveAfterCall) {
            interleaved_ = true;
            // Reads the sub-streams with what has been announced so far, then carries on with the
            // main flow, which has to continue as if nothing had come between. If the flow ends
            // before this call number, go does the reading afterwards instead.
            readAfterwards();
            if (stopped_) {
                return;
            }
        }
        if (r->result != AW_OK) {
            report_.mainFailed = true;
            // Without goOnAfterFailure the first failure ends the flow. With it, three failures
            // are followed by another try and the fourth returns. The count covers the whole flow,
            // as a success in between does not reset it.
            if (!plan_.goOnAfterFailure || ++failedCalls > kMaxFailedCallsAfterFailure) {
                return;
            }
            continue;
        }
        if (r->size == 0 && startSize == 0) {
            if (r->percent != awhost::FillResult::kPercentUntouched && r->percent != 100) {
                fault(where + ": the call that found the end reported " + std::to_string(r->percent) + " percent");
            }
            report_.mainFinished = true;
            break;
        }
    }
    // The document is exhausted: a further call writes nothing.
    awhost::Decoded decoded;
    if (std::optional<awhost::FillResult> r = fill("call after the end", 0, &decoded)) {
        if (r->size != 0) {
            fault("call after the end wrote " + std::to_string(r->size) + " bytes");
        }
        if (r->percent != awhost::FillResult::kPercentUntouched && r->percent != 100) {
            fault("call after the end reported " + std::to_string(r->percent) + " percent");
        }
    }
}

// Blocks come first because their fills pass through learn as well: pictures and links found
// inside a block widen what the next two steps request.
void Run::readAfterwards() {
    readBlocks();
    readObjects();
    activateLinks();
}

void Run::readBlocks() {
    // A copy is needed, since reading a block can insert into blockNumbers_ while this loop runs.
    // Numbers first announced by a block are not read in this pass.
    std::set<int32_t> numbers = blockNumbers_;
    // Numbers no block has: refused or ignored, never harmful.
    numbers.insert(-1);
    // With three known blocks this tries number 1003.
    numbers.insert(static_cast<int32_t>(blockNumbers_.size()) + 1000);
    for (int32_t number : numbers) {
        if (stopped_) {
            return;
        }
        readBlock(number);
    }
}

void Run::readBlock(int32_t number) {
    const std::string where = "block " + std::to_string(number) + " (kind " + std::to_string(plan_.streamKind) + ")";
    // Taken before the open, so that the check at the end covers open, fills and close together.
    const int64_t positionBefore = stream_.position();
    if (!mayCall()) {
        return;
    }
    int32_t opened = session_.openStream(plan_.streamKind, number);
    if (opened != AW_OK && opened != AW_FAILED) {
        fault(where + ": awOpenStream returned " + std::to_string(opened));
    }
    // Kinds 0 and 1 can be opened and read; for other values both the open and the close must
    // report AW_OK.
    bool kindServed = plan_.streamKind == 0 || plan_.streamKind == 1;
    if (!kindServed && opened != AW_OK) {
        fault(where + ": awOpenStream of an unserved kind returned " + std::to_string(opened));
    }
    bool readToEnd = true;
    if (opened == AW_OK && kindServed) {
        ++report_.blocksRead;
        const int bound = callBound(document_.size());
        int32_t lastPercent = awhost::FillResult::kPercentUntouched;
        for (int call = 0;; ++call) {
            if (call >= bound) {
                fault(where + ": did not end within " + std::to_string(bound) + " fill calls");
                readToEnd = false;
                break;
            }
            awhost::Decoded decoded;
            std::optional<awhost::FillResult> r = fill(where + " call " + std::to_string(call), 0, &decoded);
            if (!r) {
                return; // freed with the block open
            }
            if (r->percent != awhost::FillResult::kPercentUntouched) {
                lastPercent = r->percent;
            }
            if (r->result != AW_OK) {
                readToEnd = false;
                break;
            }
            // A block may end in two ways: by reporting 100 percent together with its last bytes,
            // or by a fill that writes nothing.
            if (r->percent == 100 || r->size == 0) {
                break;
            }
        }
        // Matters for the second way of ending: a block that did report progress must have reached
        // 100 by then. Planned failures excuse it, and so does a block that never wrote a
        // percentage.
        if (readToEnd && plan_.faultless() && lastPercent != 100 &&
            lastPercent != awhost::FillResult::kPercentUntouched) {
            fault(where + ": ended at " + std::to_string(lastPercent) + " percent");
        }
    }
    // The close is sent even when the open failed, as a host might do; its result code is checked
    // either way.
    if (!mayCall()) {
        return;
    }
    int32_t closed = session_.closeStream(plan_.streamKind);
    if (closed != AW_OK && closed != AW_FAILED) {
        fault(where + ": awCloseStream returned " + std::to_string(closed));
    }
    if (!kindServed && closed != AW_OK) {
        fault(where + ": awCloseStream of an unserved kind returned " + std::to_string(closed));
    }
    // The main flow reads from the same stream, so a block must leave the position where it found
    // it. This is only required when no failure was planned and both open and close succeeded.
    if (plan_.faultless() && opened == AW_OK && closed == AW_OK && stream_.position() != positionBefore) {
        fault(where + ": the stream stood at " + std::to_string(positionBefore) + " before the block and at " +
              std::to_string(stream_.position()) + " after it");
    }
}

void Run::readObjects() {
    std::set<std::string> names = objectNames_;
    ReaderContext *ctx = session_.context();
    int32_t count = ctx == nullptr ? 0 : std::min(ctx->objectCount, 64);
    // The upper end is included on purpose, to ask for one name past the counted ones: three
    // objects give 0, 1, 2 and 3. Without a context only 0 is added.
    for (int32_t i = 0; i <= count; ++i) {
        names.insert(std::to_string(i));
    }
    // One negative index and one name that is no number, to see how the open treats names that
    // cannot be an index.
    names.insert("-1");
    names.insert("x");
    for (const std::string &name : names) {
        if (stopped_) {
            return;
        }
        readObject(name);
    }
}

void Run::readObject(const std::string &name) {
    const std::string where = "object \"" + name + "\"";
    ReaderContext *ctx = session_.context();
    std::optional<GraphicsSubStream> made = session_.registry.makeSubStream(name.c_str(), ctx);
    if (!made) {
        return; // no template: the open never came so far
    }
    // Each callback receives the address of this one copy, so whatever state the callbacks keep in
    // it lasts from open to close.
    GraphicsSubStream object = *made;
    const int64_t positionBefore = stream_.position();
    if (!mayCall()) {
        return;
    }
    int32_t opened = object.open(&object);
    if (opened != 0 && opened != 1) {
        fault(where + ": open returned " + std::to_string(opened));
    }

    // The object's bytes as the document holds them, the start line made
    // that of a document of its own.
    const aw::EmbeddedObject *entry = nullptr;
    if (opened == 1) {
        char *end = nullptr;
        long index = std::strtol(name.c_str(), &end, 10);
        if (ctx->objects == nullptr || index < 0 || index >= ctx->objectCount) {
            fault(where + ": opened, but no such entry in the object list");
        } else {
            entry = &ctx->objects[index];
        }
    }
    std::string expected;
    if (entry != nullptr) {
        int64_t offset = entry->dataOffset;
        int64_t length = entry->dataLength;
        // Tested before the bytes are copied, because the offset and length come from the reader's
        // own list. Clearing the entry turns off the content comparisons below, while the return
        // codes are still checked.
        if (offset < 0 || length < 0 || offset + length > static_cast<int64_t>(document_.size())) {
            fault(where + ": data at " + std::to_string(offset) + ", " + std::to_string(length) +
                  " bytes, outside the document of " + std::to_string(document_.size()) + " bytes");
            entry = nullptr;
        } else {
            expected.assign(reinterpret_cast<const char *>(document_.data()) + offset, static_cast<size_t>(length));
            if (expected.size() >= kGraphicsStartLine.size() && expected.starts_with(kGraphicsStartLine)) {
                // Both keywords have six characters, so the length and all later offsets stay as
                // they were and the line becomes *BEGIN GRAPHICS VERSION.
                expected.replace(0, kBeginKeyword.size(), kBeginKeyword);
            }
        }
    }

    const int32_t chunk = plan_.subStreamChunk > 0 ? plan_.subStreamChunk : 1;
    // The buffer is 16 bytes longer than the size asked for, so a small overrun still lands inside
    // it.
    std::vector<char> buffer(static_cast<size_t>(chunk) + 16, '\0');
    if (opened == 1) {
        ++report_.objectsRead;
        size_t position = 0;
        // Full chunks need length divided by chunk calls: 1000 bytes in chunks of 100 allow 26.
        // When the stream delivers short reads, a call may bring as little as one byte, so the
        // limit then grows to one call per byte plus 16.
        size_t bound = expected.size() / static_cast<size_t>(chunk) + 16;
        if (plan_.maxBytesPerRead > 0) {
            bound = expected.size() + 16;
        }
        bool complete = false;
        for (size_t i = 0; i < bound; ++i) {
            if (!mayCall()) {
                return;
            }
            int32_t got = object.read(&object, buffer.data(), chunk);
            if (got < -1 || got > chunk) {
                fault(where + ": read of " + std::to_string(chunk) + " returned " + std::to_string(got));
                break;
            }
            if (got <= 0) {
                // Zero is the proper end and -1 an error, so only zero counts as complete. Running
                // into the call limit leaves it false too.
                complete = got == 0;
                break;
            }
            if (entry != nullptr) {
                // The length is tested first, so the comparison below never looks past the
                // expected bytes.
                if (position + static_cast<size_t>(got) > expected.size()) {
                    fault(where + ": delivered " + std::to_string(position + static_cast<size_t>(got)) +
                          " bytes of an object of " + std::to_string(expected.size()));
                    break;
                }
                if (std::string_view(buffer.data(), static_cast<size_t>(got)) !=
                    std::string_view(expected).substr(position, static_cast<size_t>(got))) {
                    fault(where + ": bytes at " + std::to_string(position) + " are not the object's");
                    break;
                }
            }
            position += static_cast<size_t>(got);
        }
        // Without planned failures the object must arrive whole and finish with a read of zero.
        if (entry != nullptr && plan_.faultless() && (!complete || position != expected.size())) {
            fault(where + ": delivered " + std::to_string(position) + " of " + std::to_string(expected.size()) +
                  " bytes");
        }

        // Seeks: from the end, then an origin that does not exist.
        if (!mayCall()) {
            return;
        }
        int32_t sought = object.seek(&object, -10, 2);
        if (sought != 1) {
            fault(where + ": seek from the end returned " + std::to_string(sought));
        }
        if (!mayCall()) {
            return;
        }
        int32_t got = object.read(&object, buffer.data(), chunk);
        if (got < -1 || got > chunk) {
            fault(where + ": read after the seek returned " + std::to_string(got));
        } else if (entry != nullptr && got > 0) {
            // An object shorter than 10 bytes is expected to be read from its start: 50 bytes give
            // offset 40, 6 bytes give offset 0.
            size_t from = expected.size() >= 10 ? expected.size() - 10 : 0;
            if (from + static_cast<size_t>(got) > expected.size() ||
                std::string_view(buffer.data(), static_cast<size_t>(got)) !=
                    std::string_view(expected).substr(from, static_cast<size_t>(got))) {
                fault(where + ": the read after a seek to 10 before the end delivered other bytes");
            }
        }
        if (!mayCall()) {
            return;
        }
        // An unknown origin must be refused with 0, where the valid seek above had to return 1.
        if (int32_t bad = object.seek(&object, 0, 3); bad != 0) {
            fault(where + ": seek with origin 3 returned " + std::to_string(bad));
        }
        if (!mayCall()) {
            return;
        }
        int32_t told = object.tell(&object);
        if (told < -1) {
            fault(where + ": tell returned " + std::to_string(told));
        }

        // The page-size line filter works in place and never lengthens the line.
        char line[64] = "AG_PAGESIZE 850 990";
        const size_t before = std::strlen(line);
        if (!mayCall()) {
            return;
        }
        object.filterLine(&object, line, 2);
        // The search for a terminator has to come first: only when one is found inside the array
        // may strlen be used on it.
        if (std::memchr(line, 0, sizeof line) == nullptr || std::strlen(line) > before) {
            fault(where + ": the filtered page-size line grew");
        }
    } else {
        if (!mayCall()) {
            return;
        }
        // An object that refused to open must still answer calls harmlessly: a read gives 0 and
        // tell gives -1.
        if (int32_t got = object.read(&object, buffer.data(), chunk); got != 0) {
            fault(where + ": read of an object that did not open returned " + std::to_string(got));
        }
        if (!mayCall()) {
            return;
        }
        if (int32_t told = object.tell(&object); told != -1) {
            fault(where + ": tell of an object that did not open returned " + std::to_string(told));
        }
    }
    if (!mayCall()) {
        return;
    }
    // Close is sent whether or not the open succeeded, and must return 1 in both cases.
    if (int32_t closed = object.close(&object); closed != 1) {
        fault(where + ": close returned " + std::to_string(closed));
    }
    if (plan_.faultless() && stream_.position() != positionBefore) {
        fault(where + ": the stream stood at " + std::to_string(positionBefore) + " before the object and at " +
              std::to_string(stream_.position()) + " after it");
    }
}

void Run::activateLinks() {
    ReaderContext *ctx = session_.context();
    // Takes the larger of the reader's own count and the link starts seen in the output, so links
    // missing from either one are still tried.
    int32_t count = std::max(ctx == nullptr ? 0 : ctx->linkCount, linkStarts_);
    count = std::min(count, kMaxLinksActivated);
    // Goes beyond both ends: a count of 3 tries -1 to 4. The numbers outside must return AW_OK as
    // well.
    for (int32_t number = -1; number <= count + 1; ++number) {
        if (!mayCall()) {
            return;
        }
        int32_t r = session_.hotspot(number);
        if (r != AW_OK) {
            fault("hotspot " + std::to_string(number) + " returned " + std::to_string(r));
        }
        ++report_.linksActivated;
    }
}

void Run::release() {
    // Does not ask mayCall, since the context has to be freed after a stop too; that is also why
    // this call is absent from moduleCalls.
    int32_t r = session_.close();
    if (r != AW_OK) {
        fault("awFreeContext returned " + std::to_string(r));
    }
    const awhost::TrackingAllocator &allocator = session_.allocator;
    // Only meaningful after the close, because until then the context rightly holds its blocks.
    if (allocator.liveBlocks() != 0) {
        fault("after awFreeContext " + std::to_string(allocator.liveBlocks()) + " blocks (" +
              std::to_string(allocator.liveBytes()) + " bytes) are still held");
    }
    for (const std::string &error : allocator.errors()) {
        fault("allocator: " + error);
    }
    for (const std::string &error : session_.registry.errors()) {
        fault("host request: " + error);
    }
    report_.allocationCalls = allocator.allocationCalls();
    report_.tellCalls = stream_.tellCalls();
    report_.seekCalls = stream_.seekCalls();
}

RunReport Run::go() {
    configure();
    open();
    if (!stopped_ && report_.openResult == AW_OK) {
        readMainFlow();
        // stopped_ is tested again because the budget may have run out during the main flow.
        if (!stopped_ && !interleaved_) {
            readAfterwards();
        }
    }
    release();
    return report_;
}

// The record of a transcript that holds byte `at`, with the call it came
// from, for a report.
std::string recordAt(const RunReport &report, size_t at) {
    const RunReport::CallStart *call = nullptr;
    size_t end = report.transcript.size();
    for (size_t i = 0; i < report.callStarts.size(); ++i) {
        // Offsets ascend, so the last start not beyond the byte wins. With starts at 0, 40 and 90,
        // byte 50 belongs to the second call, whose part ends at 90.
        if (report.callStarts[i].offset <= at) {
            call = &report.callStarts[i];
            end = i + 1 < report.callStarts.size() ? report.callStarts[i + 1].offset : report.transcript.size();
        }
    }
    if (call == nullptr) {
        return "(nothing)";
    }
    auto bytes = std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(report.transcript.data()) + call->offset,
                                          end - call->offset);
    awhost::Decoded decoded = awhost::decodeRecords(bytes);
    for (const awhost::Record &record : decoded.records) {
        // Record offsets count from the start of the call, hence the added call offset. The first
        // record ending after the byte is the one that holds it.
        if (call->offset + record.offset + record.length > at) {
            return call->where + ": " + awhost::toString(record);
        }
    }
    return call->where + ": (after its records)";
}

} // namespace

bool RunPlan::faultless() const {
    // Short reads, a wrong document size and null callbacks do not count as faults here, so the
    // strict checks stay on for them.
    return failReadAtByte < 0 && failTellCall == 0 && failSeekCall == 0 && failAllocation == 0 && !refuseFonts;
}

RunPlan planFromBytes(std::span<const uint8_t> bytes) {
    uint8_t b[kPlanBytes] = {};
    // Missing bytes stay zero and surplus ones are ignored, so an input of any length, even none,
    // gives a valid plan.
    std::copy_n(bytes.begin(), std::min(bytes.size(), kPlanBytes), b);
    RunPlan plan;

    if (b[0] != 0) {
        // Values 1 to 127 give tiny reads of 1 to 16 bytes, such as 5 giving 6; from 128 on they
        // give 17 to 4716, such as 200 giving 2681. Zero leaves the reads whole.
        plan.maxBytesPerRead = b[0] < 128 ? b[0] % 16 + 1 : (b[0] - 128) * 37 + 17;
    }
    // The low byte goes to the reader as it is (it heeds only the link
    // colour bits there); its two lowest bits, which it ignores, also ask for
    // the opt-in records, so that they are fuzzed with everything else.
    plan.openFlags = b[1];
    if ((b[1] & 0x01) != 0) {
        plan.openFlags |= AW_OPEN_NOTE_RECORDS;
    }
    if ((b[1] & 0x02) != 0) {
        plan.openFlags |= AW_OPEN_FIELD_TEXT;
    }
    // Low byte first: 0x2c followed by 0x01 makes 300.
    plan.failAllocation = static_cast<uint64_t>(b[2]) | static_cast<uint64_t>(b[3]) << 8;
    plan.failAllocationOnwards = (b[4] & 0x01) != 0;

    uint32_t parameter = static_cast<uint32_t>(b[5]) | static_cast<uint32_t>(b[6]) << 8;
    bool onwards = (b[4] & 0x08) != 0;
    // Byte 4 is split into bits, so at most one of read, tell and seek fails in a plan, though an
    // allocation failure may join it. For example, 0x1c selects case 2 with onwards set and
    // document size value 1.
    switch ((b[4] >> 1) & 0x03) {
    // The third byte lets the offset reach past 64 KiB. No 1 is added, as offset 0 is a valid
    // place to fail, unlike the call numbers below, where 0 means no failure.
    case 1: plan.failReadAtByte = parameter | static_cast<uint32_t>(b[11]) << 16; break;
    case 2:
        plan.failTellCall = parameter + 1;
        plan.failTellOnwards = onwards;
        break;
    case 3:
        plan.failSeekCall = parameter + 1;
        plan.failSeekOnwards = onwards;
        break;
    default: break;
    }
    plan.documentSize = static_cast<RunPlan::DocumentSize>((b[4] >> 4) & 0x03);
    plan.nullWindow = (b[4] & 0x40) != 0;
    plan.nullJump = (b[4] & 0x80) != 0;

    // Zero switches the feature off with -1, which no call number equals. Other values wrap: both
    // 1 and 17 choose call 0.
    plan.interleaveAfterCall = b[7] == 0 ? -1 : (b[7] - 1) % 16;
    plan.fullStartCall = b[8] == 0 ? -1 : (b[8] - 1) % 8;
    plan.freeAfterCalls = b[9];

    // The last two kinds are the ones readBlock expects to be turned down.
    static constexpr int32_t kKinds[] = {0, 1, 2, -1};
    static constexpr int32_t kChunks[] = {4096, 23, 22, 6, 5, 1, 100, 7};
    // A byte of 0x06 picks kind 2 and a chunk of 23.
    plan.streamKind = kKinds[b[10] & 0x03];
    plan.subStreamChunk = kChunks[(b[10] >> 2) & 0x07];
    plan.refuseFonts = (b[10] & 0x20) != 0;
    plan.goOnAfterFailure = (b[10] & 0x40) != 0;
    plan.compareWithWholeReads = (b[10] & 0x80) != 0;
    return plan;
}

std::string RunReport::describe() const {
    std::string out = "open " + std::to_string(openResult) + ", " + std::to_string(mainCalls) + " main calls" +
                      (mainFinished ? " (finished)" : "") + (mainFailed ? " (failed)" : "") + ", " +
                      std::to_string(blocksRead) + " blocks, " + std::to_string(objectsRead) + " objects, " +
                      std::to_string(linksActivated) + " hotspots, " + std::to_string(moduleCalls) + " module calls, " +
                      std::to_string(allocationCalls) + " allocations\n";
    for (const std::string &f : faults) {
        out += "  " + f + "\n";
    }
    return out;
}

RunReport runHostSequence(std::span<const uint8_t> document, const RunPlan &plan) {
    // Each Run owns its session, stream and report, so the two runs share nothing but the document
    // bytes and can be compared.
    RunReport report = Run(document, plan).go();
    // A host that gives up after so many calls gives up at another place
    // when short reads make the sub-streams take more calls: no comparison.
    if (plan.compareWithWholeReads && plan.maxBytesPerRead > 0 && plan.faultless() && plan.freeAfterCalls == 0) {
        RunPlan whole = plan;
        whole.maxBytesPerRead = 0;
        whole.compareWithWholeReads = false;
        RunReport reference = Run(document, whole).go();
        // A reference run with faults of its own is no yardstick, so the transcripts are compared
        // only when it came out clean.
        if (reference.ok() && reference.transcript != report.transcript) {
            size_t at = 0;
            // Finds the first differing byte. If one transcript is merely the beginning of the
            // other, this stops at the length of the shorter one.
            while (at < report.transcript.size() && at < reference.transcript.size() &&
                   report.transcript[at] == reference.transcript[at]) {
                ++at;
            }
            // Added directly, not through the capped list helper, so this finding is kept even
            // when 20 faults are already there.
            report.faults.push_back("reads of " + std::to_string(plan.maxBytesPerRead) +
                                    " bytes give other output than whole reads, from transcript byte " +
                                    std::to_string(at) + ": " + recordAt(report, at) +
                                    " / whole reads: " + recordAt(reference, at));
        }
    }
    return report;
}

} // namespace awrobust
