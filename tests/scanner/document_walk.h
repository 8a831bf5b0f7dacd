// Walks a document with the scanner the way the module's tag loops do: match
// the tag at readPos, read what follows the keyword (the words of a start
// line, a quoted block name up to ">", quoted strings, blank-separated
// attributes), go on to the next tag line.  Every step is logged in document
// offsets, so walks over one text with different read sizes can be compared
// line by line.
#pragma once

#include <cstdint>
#include <string>

#include "scanner/tags.h"
#include "scanner/value_reader.h"
#include "scanner/window.h"
#include "string_stream.h"

namespace awtest {

struct Walk {
    std::string log;
    bool finished = false; // reading stopped within the step bound
    bool intact = true;    // the window's positions and its neighbour held after every step
    int32_t parseState = aw::kRunning;
};

class DocumentWalker {
public:
    DocumentWalker(StringStream &stream, int32_t maxSteps) : s_(stream), ctx_(stream), maxSteps_(maxSteps) {}

    Walk run() {
        Walk walk;
        for (int32_t step = 0; step < maxSteps_; ++step) {
            if (ctx_->reading.parseState != aw::kRunning) {
                walk.finished = true;
                break;
            }
            oneTag();
            if (!ctx_.intact()) {
                walk.intact = false;
                break;
            }
        }
        walk.log = log_;
        walk.parseState = ctx_->reading.parseState;
        return walk;
    }

private:
    StringStream &s_;
    ScanContext ctx_;
    int32_t maxSteps_;
    std::string log_;

    int32_t offset(int32_t p) const { return offsetOf(ctx_, s_, p); }

    // readPos on a byte of data, refilling when it has run out.
    bool haveByte() {
        if (ctx_->readPos < ctx_->dataEnd) {
            return true;
        }
        return aw::refillInputWindow(ctx_) != aw::RefillResult::Failed;
    }

    int32_t value(char terminator, int32_t keepGreater) {
        char text[aw::kValueCapacity] = {};
        int32_t result = aw::readValue(ctx_, text, terminator, keepGreater != 0) == aw::ReadResult::Ok ? 1 : 0;
        log_ += " [" + std::to_string(result) + ":" + text;
        if (result == 1) {
            log_ += "@" + std::to_string(offset(ctx_->readPos));
        }
        log_ += "]";
        return result;
    }

    void oneTag() {
        int32_t out = 0;
        int32_t tag = aw::matchTag(ctx_, &out);
        log_ += "tag " + std::to_string(tag);
        if (ctx_->reading.parseState != aw::kRunning) {
            log_ += " end\n";
            return;
        }
        if (tag < 0) {
            int32_t next = aw::skipLine(ctx_, ctx_->readPos);
            log_ += next == aw::kNoPosition ? " no-line\n" : " line->" + std::to_string(offset(next)) + "\n";
            if (next != aw::kNoPosition) {
                ctx_->readPos = next;
            }
            return;
        }
        log_ += " " + std::to_string(offset(ctx_->valuePos)) + "-" + std::to_string(offset(out));
        if (tag == aw::kTagBegin || tag == aw::kTagStart) {
            startLine(out);
        } else {
            ctx_->readPos = out;
            if (tag == aw::kTagStartHdrFtr) {
                blockName();
            } else {
                attributes();
            }
        }
        int32_t skipped = aw::skipToTagLine(ctx_);
        log_ += " skip " + std::to_string(skipped);
        if (ctx_->reading.parseState == aw::kRunning) {
            log_ += "->" + std::to_string(offset(ctx_->readPos));
        }
        log_ += "\n";
    }

    // Three words from the keyword on, one character past each blank.
    void startLine(int32_t out) {
        ctx_->readPos = out;
        for (int i = 0; i < 3; ++i) {
            if (i > 0) {
                ctx_->valuePos += 1;
            }
            if (value(' ', 0) == 0) {
                return;
            }
        }
    }

    // <start_hdrftr "name">: the name up to ">", its closing quote dropped.
    void blockName() {
        for (;;) {
            if (!haveByte()) {
                return;
            }
            char c = ctx_->inputWindow[ctx_->readPos];
            if (c == '\n') {
                return;
            }
            ctx_->readPos += 1;
            if (c == '"') {
                break;
            }
        }
        ctx_->valuePos = ctx_->readPos;
        value('>', 0);
    }

    // Blank-separated items up to ">": a quoted string read to its closing
    // quote, anything else as one attribute.
    void attributes() {
        for (int n = 0; n < 1000; ++n) {
            if (!haveByte()) {
                return;
            }
            char c = ctx_->inputWindow[ctx_->readPos];
            if (c == '>' || c == '\n') {
                return;
            }
            if (c == ' ') {
                ctx_->readPos += 1;
                if (!haveByte()) {
                    return;
                }
                c = ctx_->inputWindow[ctx_->readPos];
            }
            if (c == '"') {
                ctx_->readPos += 1;
                ctx_->valuePos = ctx_->readPos;
                if (value('"', 0) == 0) {
                    return;
                }
                if (ctx_->inputWindow[ctx_->readPos] != '>') {
                    ctx_->readPos += 1; // past the closing quote
                }
                continue;
            }
            ctx_->valuePos = ctx_->readPos;
            if (value(' ', 0) == 0) {
                return;
            }
            char stop = ctx_->inputWindow[ctx_->readPos];
            if (stop != '>' && stop != ' ') {
                ctx_->readPos += 1; // the reader stopped one before the ">"
            }
        }
        log_ += " too-many-items";
    }
};

inline Walk walkDocument(StringStream &s, int32_t maxSteps = 100000) { return DocumentWalker(s, maxSteps).run(); }

} // namespace awtest
