// Fuzz target: arbitrary bytes as a document, read through the host's whole
// calling order with every host rule checked (host_sequence.h).
//
// An input that begins with the byte 0xFF carries a plan in its next
// kPlanBytes bytes (short reads, open flags, an allocation or stream
// operation that fails, the order of the calls); the document is the rest.
// Any other input is a document read with the plain plan, so the seed
// corpus holds documents as they stand.
//
// The plan's open-flags byte also picks the opt-in records (bit 0x80 the
// Note records, bit 0x01 the FieldText records).  The host kit's checks
// know the default record kinds only, so the document is then read twice
// more here, with and without them: the calls must end alike, and each
// call's records must be the same but for well-formed opt-in records.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "awreader.h"
#include "host_sequence.h"
#include "test_session.h"

namespace {

constexpr uint8_t kPlanMarker = 0xFF;
constexpr uint8_t kNoteRecordsBit = 0x80;
constexpr uint8_t kFieldTextBit = 0x01;

[[noreturn]] void broken(const std::string &what) {
    std::fprintf(stderr, "awreader: opt-in records: %s\n", what.c_str());
    std::abort();
}

uint32_t u32At(const std::vector<uint8_t> &bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

struct Reading {
    int32_t open = 0;
    bool failed = false;
    std::vector<std::vector<uint8_t>> calls;
};

Reading readWhole(std::span<const uint8_t> document, uint32_t flags) {
    Reading reading;
    awhost::TestSession session;
    reading.open =
        session.open(std::string_view(reinterpret_cast<const char *>(document.data()), document.size()), flags);
    if (reading.open != AW_OK) {
        return reading;
    }
    awhost::ReadResult read = session.readAll();
    reading.failed = read.failed();
    size_t at = 0;
    for (const auto &call : read.calls) {
        if (call.size < 0 || call.size > AW_MAX_FILL_BYTES || at + static_cast<size_t>(call.size) > read.bytes.size()) {
            broken("a call reported " + std::to_string(call.size) + " bytes");
        }
        auto from = read.bytes.begin() + static_cast<std::ptrdiff_t>(at);
        reading.calls.emplace_back(from, from + call.size);
        at += static_cast<size_t>(call.size);
    }
    return reading;
}

// Which Note records are open, so that every end closes what began.
struct NotePairs {
    int32_t mark = 0;
    int32_t body = 0;

    void take(uint8_t kind, int32_t number) {
        if (number <= 0) {
            broken("a Note record numbered " + std::to_string(number));
        }
        int32_t &open = kind <= AW_NOTE_MARK_END ? mark : body;
        bool begins = kind == AW_NOTE_MARK_BEGIN || kind == AW_NOTE_BODY_BEGIN;
        if (kind > AW_NOTE_BODY_END || (begins && open != 0) || (!begins && open != number)) {
            broken("Note kind " + std::to_string(kind) + " number " + std::to_string(number) + " out of turn");
        }
        open = begins ? number : 0;
    }
};

// The call's bytes without its opt-in records, each of which must be
// well-formed and asked for.
std::vector<uint8_t> withoutOptIns(const std::vector<uint8_t> &bytes, uint32_t flags, NotePairs &notes) {
    std::vector<uint8_t> kept;
    size_t p = 0;
    while (p < bytes.size()) {
        if (bytes[p] == AW_RECORD_FILLER || p + 5 > bytes.size()) {
            kept.push_back(bytes[p++]);
            continue;
        }
        uint8_t opcode = bytes[p];
        size_t length = u32At(bytes, p + 1);
        if (length < 5 || p + length > bytes.size()) {
            kept.insert(kept.end(), bytes.begin() + static_cast<std::ptrdiff_t>(p), bytes.end());
            break;
        }
        if (opcode == AW_RECORD_NOTE) {
            if ((flags & AW_OPEN_NOTE_RECORDS) == 0 || length != AW_LENGTH_NOTE) {
                broken("a Note record of " + std::to_string(length) + " bytes");
            }
            notes.take(bytes[p + 5], static_cast<int32_t>(u32At(bytes, p + 6)));
        } else if (opcode == AW_RECORD_FIELD_TEXT) {
            uint32_t n = length >= 9 ? u32At(bytes, p + 5) : 0;
            if ((flags & AW_OPEN_FIELD_TEXT) == 0 || length < 9 || n > 255 || n + 9 != length) {
                broken("a FieldText record of " + std::to_string(length) + " bytes");
            }
        } else {
            kept.insert(kept.end(), bytes.begin() + static_cast<std::ptrdiff_t>(p),
                        bytes.begin() + static_cast<std::ptrdiff_t>(p + length));
        }
        p += length;
    }
    return kept;
}

constexpr uint32_t kOptInBits = AW_OPEN_NOTE_RECORDS | AW_OPEN_FIELD_TEXT;

// flags may ask for opt-ins already (the host plan sets them too): the
// plain reading is without any, the opted one with all that were asked.
void compareOptIns(std::span<const uint8_t> document, uint32_t flags, uint32_t optIns) {
    uint32_t base = flags & ~kOptInBits;
    optIns |= flags & kOptInBits;
    flags = base;
    Reading plain = readWhole(document, flags);
    Reading opted = readWhole(document, flags | optIns);
    if (plain.open != opted.open || plain.failed != opted.failed || plain.calls.size() != opted.calls.size()) {
        broken("the reading ends differently: " + std::to_string(plain.calls.size()) + " calls without, " +
               std::to_string(opted.calls.size()) + " with");
    }
    NotePairs notes;
    for (size_t i = 0; i < plain.calls.size(); ++i) {
        if (withoutOptIns(opted.calls[i], flags | optIns, notes) != plain.calls[i]) {
            broken("call " + std::to_string(i) + " differs beyond its opt-in records");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::span<const uint8_t> input(data, size);
    awrobust::RunPlan plan;
    uint32_t optIns = 0;
    if (!input.empty() && input[0] == kPlanMarker) {
        std::span<const uint8_t> planBytes = input.subspan(1, std::min(input.size() - 1, awrobust::kPlanBytes));
        plan = awrobust::planFromBytes(planBytes);
        input = input.subspan(1 + planBytes.size());
        if (planBytes.size() > 1) {
            optIns |= (planBytes[1] & kNoteRecordsBit) != 0 ? AW_OPEN_NOTE_RECORDS : 0u;
            optIns |= (planBytes[1] & kFieldTextBit) != 0 ? AW_OPEN_FIELD_TEXT : 0u;
        }
    }
    awrobust::RunReport report = awrobust::runHostSequence(input, plan);
    if (!report.ok()) {
        std::fprintf(stderr, "awreader: a host rule was broken\n%s", report.describe().c_str());
        std::abort();
    }
    if ((optIns | (plan.openFlags & kOptInBits)) != 0) {
        compareOptIns(input, plan.openFlags, optIns);
    }
    return 0;
}
