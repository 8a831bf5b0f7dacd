#include "scanner/keywords.h"

namespace aw {
const KeywordTable kSectionKeywords{nullptr, 0, 0};
const KeywordTable kStyleKeywords{nullptr, 0, 0};
const KeywordTable kGlobalsKeywords{nullptr, 0, 0};
const KeywordTable kCellKeywords{nullptr, 0, 0};
const KeywordTable kFieldKeywords{nullptr, 0, 0};
const KeywordTable kPictureKeywords{nullptr, 0, 0};
const uint8_t kCharClass[128] = {};
const KeywordEntry *lookupKeyword(const KeywordTable &, std::string_view) { return nullptr; }
int32_t lookupCode(const KeywordTable &, std::string_view) { return -1; }
void splitAttribute(const char *, AttributeParts *) {}
} // namespace aw
