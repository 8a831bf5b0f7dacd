/*
 * Runs a document through a session and checks the run as a whole. The bytes read are decoded into
 * records, the session is closed, and each broken rule is added as a non-fatal test failure, so
 * the caller still gets the output. The overload without a session makes one for the call.
 */
#include "read_document.h"

#include <gtest/gtest.h>

namespace awtest {

std::vector<std::string> recordLines(const std::vector<awhost::Record> &records) {
    std::vector<std::string> lines;
    lines.reserve(records.size());
    for (const awhost::Record &r : records) {
        lines.push_back(awhost::toString(r));
    }
    return lines;
}

std::vector<std::string> DocumentOutput::lines() const { return recordLines(decoded.records); }

DocumentOutput readDocument(awhost::TestSession &session, std::string_view document, uint32_t openFlags) {
    DocumentOutput out;
    out.openResult = session.open(document, openFlags);
    // If the open left no context there is nothing to read, and the empty result goes through the
    // same checks.
    if (session.context() != nullptr) {
        out.read = session.readAll();
    }
    out.decoded = awhost::decodeRecords(out.read.bytes);
    // Closing has to come before the count of live blocks, or the context's own blocks would be
    // reported as leaks.
    session.close();

    for (size_t i = 0; i < out.read.calls.size(); ++i) {
        EXPECT_TRUE(out.read.calls[i].clean) << "fill call " << i + 1 << " wrote beyond the size it reported";
    }
    for (const awhost::Problem &p : out.decoded.problems) {
        ADD_FAILURE() << "output record stream: " << awhost::toString(p);
    }
    EXPECT_EQ(session.allocator.liveBlocks(), 0u) << "blocks left after the context was freed";
    for (const std::string &e : session.allocator.errors()) {
        ADD_FAILURE() << "allocator: " << e;
    }
    for (const std::string &e : session.registry.errors()) {
        ADD_FAILURE() << "host request: " << e;
    }
    return out;
}

DocumentOutput readDocument(std::string_view document, uint32_t openFlags) {
    awhost::TestSession session;
    return readDocument(session, document, openFlags);
}

} // namespace awtest
