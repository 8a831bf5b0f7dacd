// docgen_fields.h - the markup of fields: dates, page numbers, hyperlinks,
// footnote references, pictures, and fields that come out as their shown
// value.  Each function appends complete tag lines, from the start-of-field
// tag to the end-of-field tag, for use inside a paragraph (before its
// paragraph tag).
#ifndef AWDOCGEN_DOCGEN_FIELDS_H
#define AWDOCGEN_DOCGEN_FIELDS_H

#include <string>
#include <string_view>

namespace awdocgen::detail {

// <S_F outdated >, the instruction "date N", <FV>, the shown date, <E_F>.
void appendDateField(std::string &out, int format, std::string_view shown, int width);

// The attribute-less form: <S_F>, <T "page_number">, <FV>, the shown number, <E_F>.
void appendPageNumberField(std::string &out, std::string_view shown, int width);
// The typed form: <S_F fieldtype:19 >, an instruction, <FV>, the shown number, <E_F>.
void appendTypedPageNumberField(std::string &out, std::string_view shown, int width);

// <S_F fieldtype:16 >, the macro instruction with its two -pass arguments,
// <FV>, the shown text (with the given text attributes), <E_F>.  Either
// target may be empty.  Targets hold neither quotes, "-" nor ">".
void appendHyperlink(std::string &out, std::string_view jumpTarget, std::string_view fileTarget, std::string_view shown,
                     std::string_view shownAttributes, int width);

// A field the reader does not recognise, shown as its value: a typed field
// (fieldtype:5 and the like) or an "outdated" field whose instruction is not
// a date.
void appendShownField(std::string &out, std::string_view startAttributes, std::string_view instruction,
                      std::string_view shown, int width);

// <S_F footnote "name">, <FV>, the raised mark, <E_F>.
void appendFootnoteReference(std::string &out, std::string_view name, std::string_view mark, int width);

// <S_F doctype:N >, <FV>, <picture "name" attributes >, <E_F>.  name is the
// picture's name as the reader should get it; a backslash in it is doubled.
void appendPictureField(std::string &out, int doctype, std::string_view name, std::string_view attributes);

} // namespace awdocgen::detail

#endif
