// Pictures.  A "picture" tag inside an object field names a picture and
// gives its displayed size and scale.  It either passes its own name on to
// the host or refers to one of the document's embedded objects; then the
// record names the object by its index, and the object's entry learns the
// picture's source size for its graphics sub-stream.
#include "body/pictures.h"

#include <cstring>
#include <limits>
#include <string_view>

#include "core/name_index.h"
#include "core/output.h"
#include "header/objects.h"
#include "header/styles.h"
#include "scanner/attributes.h"
#include "scanner/window.h"

namespace aw {

namespace {

constexpr int32_t kObjectPictureFlag = 2;
constexpr int32_t kFilePictureFlag = 0;

// The character at readPos, refilling the window when readPos has reached
// the end of its data; -1 when the input ended.
int32_t characterAtReadPos(ReaderContext *ctx) {
    if (ctx->readPos >= ctx->dataEnd && refillInputWindow(ctx) == RefillResult::Failed) {
        return -1;
    }
    return static_cast<unsigned char>(ctx->inputWindow[ctx->readPos]);
}

// ---- The scale attributes ----------------------------------------------------

// Reads a decimal floating-point number at the start of text, as a "%f"
// conversion does: blanks, an optional sign, digits with an optional point
// (at least one digit), an optional exponent.  False when there is none.
bool parseDecimalFloat(const char *text, float *value) {
    const char *p = text;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }

    // Up to 19 significant digits in an integer; further digits only move
    // the decimal exponent.
    uint64_t mantissa = 0;
    int32_t digits = 0;
    int32_t exponent = 0;
    bool any = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        any = true;
        if (digits < 19) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
            digits += mantissa != 0 ? 1 : 0;
        } else {
            exponent += 1;
        }
    }
    if (*p == '.') {
        ++p;
        for (; *p >= '0' && *p <= '9'; ++p) {
            any = true;
            if (digits < 19) {
                mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
                digits += mantissa != 0 ? 1 : 0;
                exponent -= 1;
            }
        }
    }
    if (!any) {
        return false;
    }
    if (*p == 'e' || *p == 'E') {
        const char *q = p + 1;
        bool negativeExponent = false;
        if (*q == '+' || *q == '-') {
            negativeExponent = *q == '-';
            ++q;
        }
        if (*q >= '0' && *q <= '9') {
            int32_t written = 0;
            for (; *q >= '0' && *q <= '9'; ++q) {
                if (written < 100000) {
                    written = written * 10 + (*q - '0');
                }
            }
            exponent += negativeExponent ? -written : written;
        }
    }

    // Far beyond the range of a float either way.
    if (exponent > 400) {
        exponent = 400;
    } else if (exponent < -400) {
        exponent = -400;
    }
    double result = static_cast<double>(mantissa);
    if (mantissa != 0) {
        constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        int32_t left = exponent < 0 ? -exponent : exponent;
        while (left > 0) {
            int32_t step = left > 22 ? 22 : left;
            result = exponent < 0 ? result / kPowers[step] : result * kPowers[step];
            left -= step;
        }
    }
    if (result > static_cast<double>(std::numeric_limits<float>::max())) {
        return false; // not a number a float can hold
    }
    *value = static_cast<float>(negative ? -result : result);
    return true;
}

// The factor of a "xScale:" or "yScale:" attribute: 1 / the scale that
// follows the prefix in the attribute's text as written.  A scale that is
// missing, unreadable or 0 gives the factor 1.
float scaleFactor(const char *text, std::string_view prefix) {
    if (std::strncmp(text, prefix.data(), prefix.size()) != 0) {
        return 1.0f;
    }
    float scale = 0.0f;
    if (!parseDecimalFloat(text + prefix.size(), &scale) || scale == 0.0f) {
        return 1.0f;
    }
    return 1.0f / scale;
}

// A size times a factor, truncated toward zero and held to the i32 range.
int32_t scaledSize(int32_t size, float factor) {
    float product = static_cast<float>(size) * factor;
    if (product != product) {
        return 0; // 0 times an endless factor
    }
    if (product >= 2147483648.0f) {
        return std::numeric_limits<int32_t>::max();
    }
    if (product <= -2147483648.0f) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(product);
}

// ---- Reading the tag -----------------------------------------------------------

// Reads the quoted name that follows the keyword: a doubled backslash
// stands for one, any other character is taken as it is.  The name ends at
// its closing quote (readPos then one past it) or at the line end; it keeps
// at most 255 characters, the rest is passed over.  Without an opening quote
// the name is empty.  1, or 0 when the input ended inside the name.
int32_t readPictureName(ReaderContext *ctx, char (&name)[kValueCapacity]) {
    std::memset(name, 0, sizeof name);
    int32_t c = characterAtReadPos(ctx);
    while (c == ' ') {
        ctx->readPos += 1;
        c = characterAtReadPos(ctx);
    }
    if (c != '"') {
        return c < 0 ? 0 : 1;
    }
    ctx->readPos += 1;

    size_t n = 0;
    for (;;) {
        c = characterAtReadPos(ctx);
        if (c < 0) {
            return 0;
        }
        if (c == '"') {
            ctx->readPos += 1;
            return 1;
        }
        if (c == '\n') {
            return 1;
        }
        ctx->readPos += 1;
        if (c == '\\') {
            int32_t d = characterAtReadPos(ctx);
            if (d < 0) {
                return 0;
            }
            if (d == '\\') {
                ctx->readPos += 1;
            }
        }
        if (n + 1 < sizeof name) {
            name[n++] = static_cast<char>(c);
        }
    }
}

// The picture attributes that matter for the record and the object entry.
struct PictureAttributes {
    float xFactor;
    float yFactor;
    int32_t clipNumber;
};

// Reads the attributes from readPos up to the tag's ">" (or its line end),
// updating pictureWidth and pictureHeight.  readPos is left on the ">".
// 1, or 0 when the input ended inside the tag: the attribute that was cut
// off is not applied.
int32_t readPictureAttributes(ReaderContext *ctx, PictureAttributes *attributes) {
    AttributeReader reader(ctx, ctx->readPos, kPictureKeywords, {.lineEndsTag = true, .deliverCutValue = false});
    while (const Attribute *a = reader.next()) {
        switch (a->code) {
        case kPictureHeight: ctx->reading.pictureHeight = a->parts.number; break;
        case kPictureWidth: ctx->reading.pictureWidth = a->parts.number; break;
        case kPictureXScale: attributes->xFactor = scaleFactor(a->text, "xScale:"); break;
        case kPictureYScale: attributes->yFactor = scaleFactor(a->text, "yScale:"); break;
        case kPictureClipMode: attributes->clipNumber = a->parts.number; break;
        default: break; // ignored
        }
    }
    if (reader.end() != AttributeEnd::TagEnd) {
        return 0;
    }
    ctx->readPos = reader.position();
    return 1;
}

// The decimal text of a non-negative index.
std::string_view decimalName(int32_t index, char (&buffer)[12]) {
    char digits[12];
    int32_t n = 0;
    uint32_t v = index < 0 ? 0u : static_cast<uint32_t>(index);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int32_t i = 0; i < n; ++i) {
        buffer[i] = digits[n - 1 - i];
    }
    buffer[n] = 0;
    return std::string_view(buffer, static_cast<size_t>(n));
}

} // namespace

TagResult handlePicture(ReaderContext *ctx) {
    PictureAttributes attributes{0.0f, 0.0f, 0};

    char name[kValueCapacity];
    bool ok = readPictureName(ctx, name) != 0;

    int32_t object = -1;
    if (ctx->reading.pictureIsObject && ctx->objectCount > 0) {
        object = findEmbeddedObject(ctx, name);
    }
    if (object < 0 && namesMatch(name, "object", true)) {
        return TagResult::Failed; // an object picture whose object the document lacks
    }

    if (ok) {
        ok = readPictureAttributes(ctx, &attributes) != 0;
    }
    if (attributes.xFactor == 0.0f) {
        attributes.xFactor = 1.0f;
    }
    if (attributes.yFactor == 0.0f) {
        attributes.yFactor = 1.0f;
    }

    if (object >= 0) {
        EmbeddedObject &entry = ctx->objects[object];
        entry.sourceHeight = scaledSize(ctx->reading.pictureHeight, attributes.yFactor);
        entry.sourceWidth = scaledSize(ctx->reading.pictureWidth, attributes.xFactor);
        entry.pageSizeFix = ctx->formatVersion == 400 || ctx->formatVersion == 430 ? 1 : attributes.clipNumber;
        ctx->reading.pictureHeight = twips(ctx->reading.pictureHeight);
        ctx->reading.pictureWidth = twips(ctx->reading.pictureWidth);
        char index[12];
        writePicture(ctx, decimalName(object, index), ctx->reading.pictureWidth, ctx->reading.pictureHeight,
                     kObjectPictureFlag);
    } else {
        writePicture(ctx, name, ctx->reading.pictureWidth, ctx->reading.pictureHeight, kFilePictureFlag);
    }
    return ok ? TagResult::Handled : TagResult::Failed;
}

} // namespace aw
