// docgen_blocks.h - the blocks that stand after the main flow: header and
// footer blocks, footnote bodies and embedded graphics objects.
//
// The body names these blocks long before they are written, and a document
// may have many thousands of them, so each is described by a few values and
// a seed of its own: it is made once to learn its size while the body is
// written, and once more, byte for byte the same, at the end.
#ifndef AWDOCGEN_DOCGEN_BLOCKS_H
#define AWDOCGEN_DOCGEN_BLOCKS_H

#include <cstdint>
#include <string>

#include "docgen_vocabulary.h"

namespace awdocgen::detail {

struct BlockSettings {
    const Palette *palette;
    int lineWidth;
};

enum class BlockKind { Header, Footer, FootnoteBody, Object };

struct DeferredBlock {
    BlockKind kind;
    std::string name;   // the block's quoted name
    int number;         // section number for headers and footers, footnote mark, object number
    std::uint64_t seed; // the block's own random sequence
};

// Appends the block's lines, from its opening tag to its closing tag.
void appendBlock(std::string &out, const DeferredBlock &block, const BlockSettings &settings);

// The first lines of every embedded graphics object.
inline constexpr const char *kGraphicsStartLine = "*START GRAPHICS VERSION=430/320 ENCODING=7BIT";
inline constexpr const char *kGraphicsPageSizeLine = "AG_PAGESIZE 850 990";

} // namespace awdocgen::detail

#endif
