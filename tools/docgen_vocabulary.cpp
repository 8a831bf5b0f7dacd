// docgen_vocabulary.cpp - the fixed lists the generator draws from.  Bytes
// above 0x7F are Latin-1 and written as octal escapes, which always take
// exactly three digits.
#include "docgen_vocabulary.h"

namespace awdocgen::detail {

namespace {

constexpr std::string_view kCommonWords[] = {
    "the",     "harbour", "boat",    "morning", "light",   "water",     "market",  "street",  "window",  "garden",
    "letter",  "report",  "table",   "number",  "river",   "bridge",    "station", "train",   "evening", "island",
    "coast",   "north",   "south",   "east",    "west",    "tide",      "wind",    "rain",    "summer",  "winter",
    "spring",  "autumn",  "year",    "week",    "day",     "hour",      "minute",  "plan",    "budget",  "office",
    "meeting", "member",  "council", "school",  "library", "museum",    "theatre", "square",  "tower",   "clock",
    "bell",    "road",    "path",    "field",   "forest",  "hill",      "valley",  "lake",    "shore",   "lighthouse",
    "ferry",   "cargo",   "crew",    "captain", "sailor",  "net",       "fish",    "bread",   "cheese",  "apple",
    "pear",    "honey",   "salt",    "stone",   "wood",    "iron",      "paper",   "ink",     "book",    "page",
    "chapter", "story",   "song",    "voice",   "friend",  "neighbour", "family",  "child",   "teacher", "doctor",
    "baker",   "keeper",  "visitor", "guest",   "host",    "owner",     "worker",  "and",     "or",      "but",
    "with",    "without", "before",  "after",   "during",  "under",     "over",    "between", "across",  "along",
    "near",    "far",     "quiet",   "busy",    "old",     "new",       "small",   "large",   "long",    "short",
    "bright",  "dark",    "warm",    "cold",    "early",   "late",      "slow",    "quick",   "careful", "simple",
    "useful",  "honest",  "patient", "gentle",  "open",    "closed",    "full",    "empty",   "green",   "blue",
    "grey",    "white",   "red",     "golden",  "silver",  "wooden",    "narrow",  "wide",    "is",      "was",
    "will",    "can",     "may",     "must",    "brings",  "carries",   "opens",   "closes",  "waits",   "turns",
    "holds",   "keeps",   "shows",   "writes",  "reads",   "counts",    "finds",   "leaves",  "arrives", "returns",
    "follows", "changes", "begins",  "ends",    "rests",   "every",     "each",    "some",    "many",    "few",
    "all",     "most",    "this",    "that",    "these",   "those",     "our",     "their",   "its",     "a",
    "an",      "of",      "in",
};

constexpr std::string_view kAccentedWords[] = {
    "caf\351",        "na\357ve",         "fa\347ade",    "r\351sum\351",  "Z\374rich",    "S\343o Paulo",  "M\374ller",
    "\305ngstr\366m", "sm\370rrebr\370d", "jalape\361o",  "cr\350me",      "br\373l\351e", "d\351j\340 vu", "\374ber",
    "Stra\337e",      "fianc\351e",       "se\361or",     "M\341laga",     "Krak\363w",    "\330resund",    "\351t\351",
    "gar\347on",      "No\353l",          "co\366perate", "\340 la carte", "pi\361ata",    "r\364le",       "\311cole",
    "\243 12",        "\251 1998",        "21\260C",      "\275 mile",
};

// Words that need escapes: quotes, backslashes, carets, and a tab.
constexpr std::string_view kAwkwardWords[] = {
    "\"quoted\"", "C:\\harbour\\log", "x^2",        "a\\b",    "say \"yes\"",
    "^^caret",    "10\tbags",         "\\\\server", "50% off", "#7 & #8",
};

constexpr std::string_view kProperNames[] = {
    "Amelie Laurent", "Jerome Duval", "Harbour Board", "North Quay",     "Saint-Malo",  "Bergen",
    "Valletta",       "Kiel",         "Porto",         "Galway",         "Marta Ruiz",  "Tomas Berg",
    "Ines Costa",     "Olaf Nystrom", "Clara Weiss",   "Old Town",       "West Pier",   "Fish Market",
    "Customs House",  "Ropewalk",     "Lantern Hill",  "Harbour Office", "Tide Tables", "Pilot Station",
};

constexpr std::string_view kTextFaces[] = {
    "Times New Roman", "Helvetica", "Courier New",      "Arial",         "Palatino",
    "Garamond",        "Bookman",   "Helvetica Narrow", "LotusLineDraw",
};

constexpr ColourDefinition kDefinedColours[] = {
    {"Black", 0, 0, 0, 255},    {"White", 0, 0, 0, 0},          {"Red", 0, 255, 255, 0},
    {"Blue", 255, 255, 0, 0},   {"Green 50", 127, 0, 127, 128}, {"Grey 50", 0, 0, 0, 128},
    {"Grey 87", 0, 0, 0, 33},   {"Ocean", 220, 100, 0, 20},     {"Sunset", 0, 120, 200, 10},
    {"Moss", 120, 40, 200, 60}, {"Ink", 200, 180, 60, 40},      {"Slate 20", 60, 40, 20, 120},
    {"Sand", 0, 30, 90, 20},    {"Brick", 40, 200, 220, 30},
};

// Each name must also stand in kDefinedColours; the compiler won't notice a misspelling. The five
// colours left out serve as border, shade, paper and highlight below.
constexpr std::string_view kDefinedTextColours[] = {
    "Red", "Blue", "Green 50", "Ocean", "Sunset", "Moss", "Ink", "Slate 20", "Brick",
};

constexpr std::string_view kBuiltInTextColours[] = {
    "Red", "Blue", "Blue 75", "Green 50", "Dark Orange", "Magenta 75", "Cyan 50", "Brown", "Olive", "Purple",
};

// Filled by position: border, lightBorder, shade, paper, highlight, link. All six are strings, so
// swapping two still compiles and silently changes their roles.
const Palette kDefinedPalette = {
    kDefinedColours, kDefinedTextColours, "Black", "Grey 50", "Grey 87", "White", "Sand", "Ocean",
};

// The empty first member marks a document without definitions. "Yellow 95" is possible here but
// could not be found under the other palette.
const Palette kBuiltInPalette = {
    {}, kBuiltInTextColours, "Black", "Grey 50", "Grey 87", "White", "Yellow 95", "Blue",
};

} // namespace

std::span<const std::string_view> commonWords() { return kCommonWords; }
std::span<const std::string_view> accentedWords() { return kAccentedWords; }
std::span<const std::string_view> awkwardWords() { return kAwkwardWords; }
std::span<const std::string_view> properNames() { return kProperNames; }
std::span<const std::string_view> textFaces() { return kTextFaces; }
const Palette &definedPalette() { return kDefinedPalette; }
const Palette &builtInPalette() { return kBuiltInPalette; }

} // namespace awdocgen::detail
