// docgen.cpp - the public face of awdocgen: shapes, options, sizes, and the
// three places a document can be written to.
#include "docgen.h"

#include <algorithm>
#include <array>
#include <limits>

#include "docgen_document.h"

namespace awdocgen {

namespace {

// Implements the entry points of awdocgen: shape names are looked up in a small table, options are
// checked or clamped, and detail::buildDocument is run against a string, a C file or a stream. The
// three writers clamp through inRange and never refuse, so a caller who wants an error message
// calls checkOptions first. parseSize reads the size syntax without applying those limits.
struct ShapeName {
    Shape shape;
    std::string_view name;
};

// Read in both directions, by shapeName and parseShape. The length is fixed, so a missing row
// would leave a blank entry whose empty name parseShape would accept.
constexpr std::array<ShapeName, 9> kShapeNames = {{
    {Shape::Prose, "prose"},
    {Shape::ShortParagraphs, "short-paragraphs"},
    {Shape::LongRuns, "long-runs"},
    {Shape::Tables, "tables"},
    {Shape::Fields, "fields"},
    {Shape::Footnotes, "footnotes"},
    {Shape::Sections, "sections"},
    {Shape::Objects, "objects"},
    {Shape::Mixed, "mixed"},
}};

// This order is the one allShapes gives its callers; a new shape has to be entered here as well as
// in the name table.
constexpr std::array<Shape, 9> kShapes = {Shape::Prose,    Shape::ShortParagraphs, Shape::LongRuns,
                                          Shape::Tables,   Shape::Fields,          Shape::Footnotes,
                                          Shape::Sections, Shape::Objects,         Shape::Mixed};

DocgenOptions inRange(const DocgenOptions &options) {
    DocgenOptions o = options;
    o.targetBytes = std::clamp(o.targetBytes, kMinTargetBytes, kMaxTargetBytes);
    o.lineWidth = std::clamp(o.lineWidth, kMinLineWidth, kMaxLineWidth);
    return o;
}

} // namespace

std::span<const Shape> allShapes() { return kShapes; }

std::string_view shapeName(Shape shape) {
    for (const ShapeName &entry : kShapeNames) {
        if (entry.shape == shape)
            return entry.name;
    }
    // Reached only for a value that has no row in the table.
    return "mixed";
}

std::optional<Shape> parseShape(std::string_view name) {
    for (const ShapeName &entry : kShapeNames) {
        if (entry.name == name)
            return entry.shape;
    }
    return std::nullopt;
}

std::string checkOptions(const DocgenOptions &options) {
    if (options.targetBytes < kMinTargetBytes || options.targetBytes > kMaxTargetBytes) {
        return "the size must be between " + std::to_string(kMinTargetBytes) + " bytes (4K) and " +
               std::to_string(kMaxTargetBytes) + " bytes (200M)";
    }
    if (options.lineWidth < kMinLineWidth || options.lineWidth > kMaxLineWidth) {
        return "the line width must be between " + std::to_string(kMinLineWidth) + " and " +
               std::to_string(kMaxLineWidth);
    }
    return {};
}

std::string generateDocument(const DocgenOptions &options) {
    const DocgenOptions o = inRange(options);
    std::string text;
    // Leaves 2 percent and 4096 bytes of headroom to avoid regrowth: for 1048576 bytes it reserves
    // 1048576 + 20971 + 4096 = 1073643.
    text.reserve(o.targetBytes + o.targetBytes / 50 + 4096);
    detail::StringOutput out(text);
    detail::buildDocument(o, out);
    return text;
}

bool writeDocument(const DocgenOptions &options, std::FILE *file) {
    detail::FileOutput out(file);
    detail::buildDocument(inRange(options), out);
    // Flushing brings out errors that buffering would hide until later. The file stays open and
    // belongs to the caller.
    return out.ok() && std::fflush(file) == 0;
}

// Returns nothing, so a caller learns of a failure from the state of the stream.
void writeDocument(const DocgenOptions &options, std::ostream &stream) {
    detail::StreamOutput out(stream);
    detail::buildDocument(inRange(options), out);
    stream.flush();
}

std::optional<std::uint64_t> parseSize(std::string_view text) {
    std::uint64_t value = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
        // Tests before multiplying, so the sum cannot wrap. With 1844674407370955161 read so far,
        // a final 5 still fits, while a final 6 is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (i == 0)
        return std::nullopt;
    if (i == text.size())
        return value;
    // At most one character may follow the digits: "10M" passes, "10MB" does not.
    if (i + 1 != text.size())
        return std::nullopt;
    int shift = 0;
    switch (text[i]) {
    case 'k':
    case 'K': shift = 10; break;
    case 'm':
    case 'M': shift = 20; break;
    case 'g':
    case 'G': shift = 30; break;
    default: return std::nullopt;
    }
    // Refuses a value whose top bits the shift would lose: with G the largest accepted number is
    // 17179869183.
    if (value > (std::numeric_limits<std::uint64_t>::max() >> shift))
        return std::nullopt;
    return value << shift;
}

} // namespace awdocgen
