// The input window: 4096 bytes of document text at the start of the
// context, filled line by line from the host's stream.
//
// A refill keeps everything from readPos on, moves it to the window start,
// reads in bulk up to inputWindowLimit (3072) and then one byte at a time to the
// end of the current line, so a tag line is normally whole in the window.
// A scan that runs out of data refills and resumes at readPos.
//
// Look-ahead: a part that must read beyond the window and come back saves
// the window (saveInputWindow), notes the stream's offset in lookAheadPos, reads
// chunks on its own, then restores the window and seeks back.  The helpers
// at the end of this header do the bookkeeping.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/context.h"

namespace aw {

// Empties the window (all positions at its start) and sets inputWindowLimit.
void resetInputWindow(ReaderContext *ctx);

// Whether a refill brought more data.  Failed says only that nothing more
// came: parseState tells the end of the input (0) from a read failure (-1).
enum class RefillResult : int32_t { Ok, Failed };

// Compacts, reads more input and completes the last line.  The data then
// starts at the window start; Failed when nothing more could be read
// (parseState 0 at the end of input, -1 on a read failure, also when the
// kept data already fills the window).
RefillResult refillInputWindow(ReaderContext *ctx);

// refillInputWindow for a scan that holds a window position p: p moves with the
// data the refill keeps, which moves even when nothing more comes.
inline RefillResult refillMoving(ReaderContext *ctx, int32_t &p) {
    int32_t before = ctx->readPos;
    RefillResult result = refillInputWindow(ctx);
    p -= before - ctx->readPos;
    return result;
}

// A refill for a scan that walks through a long stretch of data (a
// string's text, or the line that starts one): the same compaction, bulk
// read and window as refillInputWindow, but the line is completed by reading on in pieces
// as large as the window has room for instead of a byte at a time, and the
// stream is put back to the line's end by a seek.  The stream's offset is
// asked once and then followed from read to read.
struct InputWindowReadAhead {
    int32_t streamAt = -1; // the stream's offset, -1 while not known
};

// As refillInputWindow; Failed with parseState -1 also when the stream
// cannot be put back.  Where the kept data leaves no room for the bulk read
// (or the stream cannot seek), it is refillInputWindow.
RefillResult refillReadingAhead(ReaderContext *ctx, InputWindowReadAhead &ahead);

// The position just past the first line feed at or after p, or kNoPosition
// when the input ends first.  p may move with a refill: callers pass readPos
// or a position on readPos's line.
int32_t skipLine(ReaderContext *ctx, int32_t p);

// The line skip: moves readPos past the rest of its line and every further
// line that does not begin with "<".  True when a line was skipped and
// parseState is still 1; false otherwise (also when readPos is already on
// "<").
bool skipToTagLine(ReaderContext *ctx);

// The first character at or after p that is not a blank, refilling as the
// data runs out; kNoPosition when the input ends first.  Everything before p
// has been read, so readPos moves along with the scan.
int32_t passBlanks(ReaderContext *ctx, int32_t p);

// Zeroes the window and reads up to 4096 bytes from the stream's current
// offset, reading on while the stream hands out less than asked.  Returns
// the bytes read, or the stream's 0 or -1 (and sets parseState) when it gave
// nothing.  Does not touch the positions.
int32_t readChunk(ReaderContext *ctx);

// readChunk, then on success sets readPos and valuePos to 0 and dataEnd to
// the bytes read.  Returns the stream's result.
int32_t readChunkAndPosition(ReaderContext *ctx);

// Reads the next bytes of the stream after keeping the last `keep` bytes of
// the window's data at its start, so that a marker that straddles two
// chunks is found whole.  Positions: readPos and valuePos 0, dataEnd behind
// the data.  Returns the stream's result (parseState as readChunk).
int32_t readNextChunkKeeping(ReaderContext *ctx, int32_t keep);

// Gives up the window's data before `from`, moves the rest to the window
// start and reads on until the window is full or the input ends.  readPos
// and valuePos go to the window start; parseState is not touched.  Returns
// the bytes read, or the stream's last result (0 at the end, -1 on failure)
// when nothing came.
int32_t shiftAndTopUp(ReaderContext *ctx, int32_t from);

// The first of the markers at or after `from`, reading on past the window's
// end as far as needed.  Each time the window moves on it keeps the last
// bytes of what was searched, one fewer than the longest marker, so that a
// marker that straddles two reads is found whole.  At the end of the input
// (or on a read failure) parseState becomes 0 (or -1) and no position is
// returned.  Positions held before the call are lost when the window moves.
struct MarkerMatch {
    int32_t pos;   // window position, or kNoPosition
    int32_t which; // index of the marker found
};
MarkerMatch findAhead(ReaderContext *ctx, int32_t from, std::span<const std::string_view> markers);

void saveInputWindow(ReaderContext *ctx);
void restoreInputWindow(ReaderContext *ctx);

// Stream offset of window position p, given the stream's offset at dataEnd.
inline int32_t streamOffsetOf(const ReaderContext *ctx, int32_t p, int32_t streamAtDataEnd) {
    return streamAtDataEnd - (ctx->dataEnd - p);
}

// Look-ahead bookkeeping.  begin: saveInputWindow and tell into lookAheadPos
// (false when tell fails).  lookAheadFrom: seek to the stream offset of
// position p of the saved window (computed from lookAheadPos, so it may be
// called again after other chunks were read) and read a chunk there (false
// when the seek fails; a read of nothing is not a failure: check
// parseState).  end: restoreInputWindow and seek back to lookAheadPos (false when
// that fails).
bool beginLookAhead(ReaderContext *ctx);
bool lookAheadFrom(ReaderContext *ctx, int32_t p);
bool endLookAhead(ReaderContext *ctx);

// First occurrence of text in the window's data at or after `from`, or
// kNoPosition.  Never looks at or beyond dataEnd.
int32_t findInInputWindow(const ReaderContext *ctx, int32_t from, std::string_view text);

} // namespace aw
