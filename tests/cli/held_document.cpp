/*
 * Runs a document held in memory through an output format and answers the look-ups that format may
 * make on the way. convertHeld turns the stored records into views, passes them through an
 * AppendixFinder, which hands each on with its flow part, and collects the output in a string. The
 * format is given the document itself for look-ups, so its tables must be filled before the call.
 */
#include "held_document.h"

#include <memory>

#include "appendix_finder.h"
#include "document_format.h"
#include "flow_builder.h"
#include "record_view.h"

namespace clitest {

using namespace awconvert;

namespace {

// Counts up from base to the first missing handle, so entries past a gap are left out: base, base
// + 1 and base + 3 give 2.
template <typename Description> size_t contiguous(const std::map<int32_t, Description> &byHandle, int32_t base) {
    size_t n = 0;
    while (byHandle.count(base + static_cast<int32_t>(n)) != 0) {
        ++n;
    }
    return n;
}

// Blocks go out in ascending number, each starting from the same inherited formatting; a block's
// problems follow all its records.
void handBlocks(HeldDocument &document, DocumentFormat &format, const ParaFormat &inherited) {
    for (const auto &[number, block] : document.blocks) {
        format.beginBlock(number, inherited);
        for (const awhost::Record &record : block.records) {
            format.blockRecord(viewOf(record));
        }
        for (const awhost::Problem &problem : block.problems) {
            format.blockFault(problem);
        }
        format.endBlock(number, true);
    }
}

} // namespace

const ShadingDescription *HeldDocument::shading(int32_t handle) const {
    auto found = shadings.find(handle);
    return found == shadings.end() ? nullptr : &found->second;
}

const BorderDescription *HeldDocument::border(int32_t handle) const {
    auto found = borders.find(handle);
    return found == borders.end() ? nullptr : &found->second;
}

size_t HeldDocument::shadingCount() const { return contiguous(shadings, kShadingHandleBase); }

size_t HeldDocument::borderCount() const { return contiguous(borders, kBorderHandleBase); }

// Numbers start at 1, so link 1 is links[0]; zero, a negative number or one past the end gives a
// result with only its number set.
LinkTargets HeldDocument::link(int32_t number) {
    if (number >= 1 && static_cast<size_t>(number) <= links.size()) {
        return links[static_cast<size_t>(number - 1)];
    }
    LinkTargets none;
    none.number = number;
    return none;
}

std::optional<std::string> HeldDocument::graphicLink(std::string_view graphic) const {
    auto found = graphicLinks.find(std::string(graphic));
    return found == graphicLinks.end() ? std::nullopt : std::optional<std::string>(found->second);
}

std::string convertHeld(HeldDocument &document, OutputFormat format, const RenderOptions &options) {
    StringSink out;
    std::unique_ptr<DocumentFormat> target = makeFormat(format, out, document.name, document, options);
    std::vector<RecordView> views;
    ParaFormat inherited;
    // This loop must end before handBlocks runs, since inherited is complete only after the last
    // main record.
    for (const awhost::Record &record : document.main.records) {
        views.push_back(viewOf(record));
        applyParagraphFormat(inherited, views.back());
    }
    if (target->readsBlocksInFlow()) {
        handBlocks(document, *target, inherited);
    }
    AppendixFinder finder;
    auto deliver = [&](const RecordView &record, FlowPart part) { target->mainRecord(record, part); };
    finder.feed(views, 100, 0, deliver);
    // Comes before the faults and endOfMainFlow, as the finder may still deliver records here.
    finder.finish(deliver);
    for (const awhost::Problem &problem : document.main.problems) {
        target->mainFault(problem);
    }
    target->endOfMainFlow();
    if (!target->readsBlocksInFlow()) {
        handBlocks(document, *target, inherited);
    }
    target->finish({});
    return out.text;
}

} // namespace clitest
