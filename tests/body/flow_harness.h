// A body ready to be read: the reader harness with a current section, a
// current style and a paragraph already started, as the document open and
// the first paragraph tag would leave them, and fill calls through the
// exported entry point.
#pragma once

#include <gtest/gtest.h>

#include "../text_runs/reader_harness.h"
#include "body/header_footer_announcement.h"

namespace flow_harness {

using Records = std::vector<std::string>;

inline aw::SectionRecord section(int32_t columns) {
    aw::SectionRecord s{};
    s.pageWidth = 12240;
    s.pageHeight = 15840;
    s.leftMargin = s.rightMargin = 1800;
    s.topMargin = s.bottomMargin = 1440;
    s.firstFooterBlock = s.firstHeaderBlock = s.evenFooterBlock = s.evenHeaderBlock = -1;
    s.oddFooterBlock = s.oddHeaderBlock = -1;
    s.columnCount = columns;
    s.columnSpacing = columns > 1 ? 720 : 0;
    return s;
}

// The records one header/footer announcement writes for a section.
inline Records announced(const aw::SectionRecord &s, aw::Announcement mode) {
    harness::Reader twin("");
    twin.ctx->currentSection = s;
    aw::announceHeaderFooter(twin.ctx, mode);
    return twin.records();
}

struct Call {
    int32_t result = -1;
    int32_t size = -1;
    int32_t percent = -1;
    Records records;
};

struct Flow : harness::Reader {
    explicit Flow(std::string document, int32_t chunk = INT32_MAX, int32_t columns = 1)
        : harness::Reader(std::move(document), chunk) {
        ctx->currentSection = section(columns);
        ctx->reading.paragraphStarted = true;
        giveCurrentStyle();
    }

    Call fill(int32_t startSize = 0) {
        Call c;
        std::fill(buffer.begin(), buffer.end(), harness::kGuardByte);
        c.size = startSize;
        c.percent = -7;
        c.result = awFillBuffer(ctx, buffer.data(), &c.size, &c.percent, nullptr);
        EXPECT_GE(c.size, 0);
        EXPECT_LE(c.size, AW_MAX_FILL_BYTES);
        checkGuard();
        if (c.size >= 0 && c.size <= AW_MAX_FILL_BYTES) {
            c.records = harness::decode(buffer.data(), static_cast<size_t>(c.size));
        }
        return c;
    }

    // Fill calls until the document is exhausted (a call that writes
    // nothing), at most `limit` of them.
    std::vector<Call> fillToEnd(int limit = 2000) {
        std::vector<Call> calls;
        for (int i = 0; i < limit; ++i) {
            Call c = fill();
            bool done = c.size == 0 || c.result != AW_OK;
            calls.push_back(std::move(c));
            if (done) {
                break;
            }
        }
        return calls;
    }
};

inline Records joined(const std::vector<Call> &calls) {
    Records all;
    for (const Call &c : calls) {
        all.insert(all.end(), c.records.begin(), c.records.end());
    }
    return all;
}

inline Records concat(std::initializer_list<Records> parts) {
    Records all;
    for (const Records &p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

} // namespace flow_harness
