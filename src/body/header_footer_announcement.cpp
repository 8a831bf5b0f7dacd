#include "body/header_footer_announcement.h"

#include "core/output.h"

namespace aw {

namespace {

// The mode byte of a HeaderFooter record.
constexpr uint8_t kFirstOrOddPair = 1; // first-page pair, or the odd pair of a section with even pages
constexpr uint8_t kEvenPair = 0;
constexpr uint8_t kAllPagesPair = 2; // the odd pair serving every page

} // namespace

void announceHeaderFooter(ReaderContext *ctx, Announcement mode) {
    const SectionRecord &s = ctx->currentSection;
    switch (mode) {
    case Announcement::Opening:
        if (s.firstPage) {
            writeHeaderFooter(ctx, kFirstOrOddPair, s, s.firstHeaderBlock, s.firstFooterBlock);
            ctx->reading.oddAnnouncementPending = true;
            return;
        }
        [[fallthrough]];
    case Announcement::NewSection:
        if (s.evenPages) {
            ctx->reading.evenAnnouncementPending = true;
            writeHeaderFooter(ctx, kFirstOrOddPair, s, s.oddHeaderBlock, s.oddFooterBlock);
            return;
        }
        [[fallthrough]];
    case Announcement::AllPages: writeHeaderFooter(ctx, kAllPagesPair, s, s.oddHeaderBlock, s.oddFooterBlock); return;
    case Announcement::EvenPair: writeHeaderFooter(ctx, kEvenPair, s, s.evenHeaderBlock, s.evenFooterBlock); return;
    default: return;
    }
}

} // namespace aw
