// Fuzz target: arbitrary bytes as the reader's record stream, decoded by
// the host kit (FillArea, RecordDecoder) and handed to one of awconvert's
// output formats in the order a conversion hands them over.  A host of the
// library must survive a faulty record stream: whatever the bytes, the
// decoder and the renderers neither crash nor trip a sanitizer.
//
// The input:
//   byte 0      the output format (its value modulo the formats), and in
//               bit 7 the strict Latin-1 encoding
//   then        segments, each a tag byte, a length (u16, little-endian)
//               and that many bytes:
//     tag & 3 == 0  one fill call of the main flow; bit 7: it reports 100
//                   percent (the footnote appendix may begin)
//     tag & 3 == 1  header/footer block number (tag >> 2) & 15: its records,
//                   read to its end unless bit 6 is set
//     tag & 3 == 2  a font name (handles count from 0)
//     tag & 3 == 3  where links lead: the path a link's file names
// A segment cut by the input's end takes what is left.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "appendix_finder.h"
#include "byte_sink.h"
#include "converter.h"
#include "document_lookups.h"
#include "fill_area.h"
#include "flow_builder.h"

namespace {

using awconvert::FlowPart;
using awhost::RecordView;

constexpr awconvert::OutputFormat kFormats[] = {
    awconvert::OutputFormat::Text,     awconvert::OutputFormat::Html, awconvert::OutputFormat::Json,
    awconvert::OutputFormat::Records,  awconvert::OutputFormat::Odt,  awconvert::OutputFormat::Docx,
    awconvert::OutputFormat::Markdown,
};
constexpr size_t kBlockNumbers = 16;
constexpr int32_t kKnownLinks = 64;

struct Input {
    awconvert::OutputFormat format = awconvert::OutputFormat::Text;
    awconvert::Encoding encoding = awconvert::Encoding::Windows1252;
    struct Call {
        std::span<const uint8_t> bytes;
        bool lastPart = false;
    };
    std::vector<Call> calls;
    struct Block {
        std::span<const uint8_t> bytes;
        bool read = true;
    };
    std::map<int32_t, Block> blocks;
    std::vector<std::string> fonts;
    std::string linkPath = "linked.aw";
};

Input parse(std::span<const uint8_t> data) {
    Input input;
    if (data.empty()) {
        return input;
    }
    input.format = kFormats[(data[0] & 0x7F) % std::size(kFormats)];
    input.encoding = (data[0] & 0x80) != 0 ? awconvert::Encoding::Latin1 : awconvert::Encoding::Windows1252;
    data = data.subspan(1);
    while (!data.empty()) {
        uint8_t tag = data[0];
        size_t length = data.size() >= 3 ? static_cast<size_t>(data[1] | (data[2] << 8)) : 0;
        data = data.subspan(std::min<size_t>(3, data.size()));
        length = std::min({length, data.size(), static_cast<size_t>(AW_MAX_FILL_BYTES)});
        std::span<const uint8_t> bytes = data.first(length);
        data = data.subspan(length);
        std::string text(bytes.begin(), bytes.end());
        switch (tag & 3) {
        case 0: input.calls.push_back({bytes, (tag & 0x80) != 0}); break;
        case 1: input.blocks[(tag >> 2) & 15] = {bytes, (tag & 0x40) == 0}; break;
        case 2: input.fonts.push_back(std::move(text)); break;
        default: input.linkPath = std::move(text); break;
        }
    }
    return input;
}

// What a conversion's lookups would answer, made from the input.
class Lookups final : public awconvert::DocumentLookups {
public:
    explicit Lookups(const Input &input) : input_(input) {
        shadings_ = {{0, 0, 0, 0}, {1, 50, 0xFF0000, 0xFFFFFF}, {7, 100, 0x00FF00, 0}};
        borders_.resize(3);
        borders_[1].top = {0x0000FF, 1};
        borders_[2].left = borders_[2].bottom = {0, 3};
    }

    const std::vector<std::string> &fonts() const override { return input_.fonts; }
    const ShadingDescription *shading(int32_t handle) const override {
        return pick(shadings_, handle - kShadingHandleBase);
    }
    const BorderDescription *border(int32_t handle) const override {
        return pick(borders_, handle - kBorderHandleBase);
    }
    size_t shadingCount() const override { return shadings_.size(); }
    size_t borderCount() const override { return borders_.size(); }

    // Every third link jumps, every other one names a file (missing or not),
    // and some say something in a message box.
    awconvert::LinkTargets link(int32_t number) override {
        awconvert::LinkTargets targets;
        targets.number = number;
        if (number < 1 || number > kKnownLinks) {
            return targets; // as the reader answers for a link it does not have
        }
        uint32_t choice = static_cast<uint32_t>(number);
        if (choice % 3 == 0) {
            targets.jump = "Mark " + std::to_string(number);
        }
        if (choice % 2 == 0) {
            targets.file = input_.linkPath;
            targets.fileMissing = choice % 4 == 0;
            targets.fileChecked = choice % 8 != 2;
        }
        if (choice % 5 == 0) {
            targets.notes.push_back("No such <place> & \"" + input_.linkPath + "\"");
        }
        return targets;
    }

    std::optional<std::string> graphicLink(std::string_view name) const override {
        if (!saved_.contains(std::string(name))) {
            return std::nullopt;
        }
        return "graphics/doc-graphic-" + std::string(name) + ".graphics";
    }

    // A graphic's first sighting: every other one (by name length) was
    // written.
    std::optional<awconvert::GraphicInfo> sighted(std::string_view name) {
        std::string key(name);
        if (!seen_.insert(key).second) {
            return std::nullopt;
        }
        bool readable = name.size() % 2 == 0;
        awconvert::GraphicInfo info{key, readable, name.size() * 37, {}};
        if (readable) {
            saved_.insert(key);
            info.savedAs = "graphics/doc-graphic-" + key + ".graphics";
        }
        return info;
    }

private:
    template <typename T> static const T *pick(const std::vector<T> &all, int32_t index) {
        return index >= 0 && static_cast<size_t>(index) < all.size() ? &all[static_cast<size_t>(index)] : nullptr;
    }

    const Input &input_;
    std::vector<ShadingDescription> shadings_;
    std::vector<BorderDescription> borders_;
    std::set<std::string> seen_, saved_;
};

// Output goes nowhere, through a small room so that both ways of writing
// are taken.
class DiscardSink final : public awconvert::ByteSink {
public:
    DiscardSink() { offerRoom(); }

protected:
    void take(std::string_view) override { offerRoom(); }

private:
    void offerRoom() {
        room_ = room;
        roomEnd_ = room + sizeof room;
    }
    char room[61];
};

// One document's handing over, as the converter does it: a fault the
// format does not list ends the conversion before it finishes.
class Handover {
public:
    Handover(const Input &input, awconvert::DocumentFormat &format, Lookups &lookups)
        : input_(input), format_(format), lookups_(lookups) {}

    void run() {
        awhost::FillArea area(awhost::GuardWatch::Off);
        size_t callStart = 0;
        for (const Input::Call &call : input_.calls) {
            std::memcpy(area.prepare(), call.bytes.data(), call.bytes.size());
            awhost::CallBytes bytes = area.afterCall(static_cast<int32_t>(call.bytes.size()));
            takeMainCall(area.decode(bytes, awhost::Decoding::AcrossCalls), call.lastPart ? 100 : 50, callStart);
            callStart += call.bytes.size();
        }
        takeMainCall(area.finish(), -1, callStart);
        finder_.finish([this](const RecordView &record, FlowPart part) { format_.mainRecord(record, part); });
        format_.endOfMainFlow();
        if (!format_.readsBlocksInFlow()) {
            for (int32_t number : announced_) {
                readBlock(number);
            }
        }
        if (failed_) {
            return;
        }
        format_.finish({"a warning & <its> \"text\""});
        (void)format_.formatWarnings();
    }

private:
    template <typename Fault> bool takeFaults(const awhost::RecordDecoder &decoded, Fault &&listFault) {
        for (const awhost::Problem &problem : decoded.problems()) {
            if (format_.listsFaults()) {
                listFault(problem);
            } else {
                failed_ = true;
            }
        }
        return !failed_;
    }

    void takeMainCall(const awhost::RecordDecoder &decoded, int32_t percent, size_t firstByte) {
        if (!takeFaults(decoded, [this](const awhost::Problem &p) { format_.mainFault(p); })) {
            return;
        }
        const std::vector<RecordView> &records = decoded.records();
        const awconvert::ParaFormat *inForce = format_.paragraphState();
        inherited_ = inForce != nullptr ? *inForce : awconvert::ParaFormat{};
        for (const RecordView &record : records) {
            awconvert::applyParagraphFormat(inherited_, record);
        }
        for (const RecordView &record : records) {
            if (const auto *hf = record.get<awhost::HeaderFooter>()) {
                announce(hf->headerBlock);
                announce(hf->footerBlock);
            } else if (const auto *picture = record.get<awhost::PictureView>(); picture && picture->flag == 2) {
                sighted(picture->name);
            }
        }
        finder_.feedRuns(records, percent, firstByte,
                         [this](std::span<const RecordView> run, FlowPart part) { format_.mainRecords(run, part); });
    }

    void announce(int32_t number) {
        if (number < 0) {
            return;
        }
        if (!format_.readsBlocksInFlow()) {
            announced_.insert(number);
        } else if (format_.needsBlock(number)) {
            readBlock(number);
        }
    }

    void readBlock(int32_t number) {
        format_.beginBlock(number, inherited_);
        auto found = input_.blocks.find(number % static_cast<int32_t>(kBlockNumbers));
        if (found == input_.blocks.end()) {
            format_.endBlock(number, true);
            return;
        }
        awhost::FillArea area(awhost::GuardWatch::Off);
        std::span<const uint8_t> bytes = found->second.bytes;
        std::memcpy(area.prepare(), bytes.data(), bytes.size());
        awhost::CallBytes call = area.afterCall(static_cast<int32_t>(bytes.size()));
        takeBlockCall(area.decode(call, awhost::Decoding::AcrossCalls));
        takeBlockCall(area.finish());
        format_.endBlock(number, found->second.read);
    }

    void takeBlockCall(const awhost::RecordDecoder &decoded) {
        for (const awhost::Problem &problem : decoded.problems()) {
            if (format_.listsFaults()) {
                format_.blockFault(problem);
            } else {
                failed_ = true; // the conversion fails once every block is read
            }
        }
        for (const RecordView &record : decoded.records()) {
            if (const auto *picture = record.get<awhost::PictureView>(); picture && picture->flag == 2) {
                sighted(picture->name);
            }
        }
        for (const RecordView &record : decoded.records()) {
            format_.blockRecord(record);
        }
    }

    void sighted(std::string_view name) {
        if (std::optional<awconvert::GraphicInfo> info = lookups_.sighted(name)) {
            format_.graphic(*info);
        }
    }

    const Input &input_;
    awconvert::DocumentFormat &format_;
    Lookups &lookups_;
    awconvert::AppendixFinder finder_;
    awconvert::ParaFormat inherited_;
    std::set<int32_t> announced_;
    bool failed_ = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input input = parse(std::span<const uint8_t>(data, size));
    Lookups lookups(input);
    DiscardSink sink;
    awconvert::DocumentName name{"fuzz <input>.aw", "fuzz", static_cast<int64_t>(size), "/nonexistent/fuzz"};
    awconvert::RenderOptions options;
    options.encoding = input.encoding;
    options.date = awconvert::CivilDate{2026, 12, 31};
    options.version = "fuzz";
    try {
        std::unique_ptr<awconvert::DocumentFormat> format =
            awconvert::makeFormat(input.format, sink, name, lookups, options);
        Handover(input, *format, lookups).run();
    } catch (const awconvert::WriteFailure &) {
        // A sink that cannot take the bytes ends the conversion; ours always can.
        std::abort();
    }
    return 0;
}
