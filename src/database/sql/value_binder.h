#pragma once

// The one place that decides what a cell text becomes in a destination field: no value, a whole
// number, a real, a Yes/No, a date and time, a text or bytes. The database writer sets its
// statement parameters from the result; the SQL file writer renders it as a literal.
//
// The two paths have always read some texts differently, and their results must stay as they
// are; each difference is a field of TBindRules, and kParameterRules / kLiteralRules hold the
// two sets:
//
//   difference                 parameters                         literals
//   field classes              the field's declared type          the creator's date and numeric
//                                                                 field lists; Yes/No by type
//   "null", "(null)"           no value, exactly so written       only through the rules below
//   the NULLIF text            no value                           the word "null", which then
//                                                                 follows the field's rules
//   literal clean-up           none                               "'&" -> "&", line breaks ->
//                                                                 blanks, quotes doubled outside
//                                                                 numeric fields
//   numbers                    trimmed, "DB" notation, read in    untrimmed, "SQL" notation, read
//                              the user's settings; whole-number  with "."; always a real; other
//                              fields take integers               refusal text
//   number texts of no value   "", "-", "--", "N/A"               also "null", "na", "nan"
//   Yes/No                     yes and no words ("", "N/A": no    the number parser's text
//                              value), anything else refused      ("": no value)
//   null dates and text nulls  the text as it is                  trimmed, any letter case
//   long texts and bytes       by the field type                  plain text

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contracts/field_type.h"
#include "valueparse/date_format_parser.h"

namespace vellutab {

class TSqlCreator;

// A cell text as the destination field receives it.
struct TBoundValue {
  enum class Kind : std::uint8_t {
    kNull,
    kInteger,     // integer
    kReal,        // real
    kBoolean,     // boolean
    kDateTime,    // date: the parts read; real: the OLE automation date Access stores
    kNumberText,  // text: a number the database reads as it is
    kText,        // text; for literals already cleaned, quotes doubled
    kBytes,       // text: the bytes
  };

  Kind kind = Kind::kNull;
  // The parameter type the value is set as (a null keeps the field's type).
  TFieldType type = TFieldType::ftUnknown;
  std::int64_t integer = 0;
  double real = 0;
  bool boolean = false;
  DateFields date;
  // Views the text given to Bind or the binder's own buffer.
  std::string_view text;
};

// Where one path reads cell texts differently from the other (see the table above).
struct TBindRules {
  bool by_declared_type;  // classes from the field type, not the creator's field lists
  bool exact_null_words;  // "null" and "(null)" are no value in every field
  bool null_if_as_word;   // the NULLIF text becomes "null" instead of no value
  bool literal_cleanup;   // "'&", line breaks and quotes made fit for a literal
  bool literal_numbers;   // "SQL" notation, ".", untrimmed, reals only
  bool yes_no_words;      // Yes/No from words (else the number parser's text)
  bool lenient_nulls;     // null dates and the text "null" trimmed, in any case
  std::vector<std::string_view> null_numbers;  // lower case
};

extern const TBindRules kParameterRules;
extern const TBindRules kLiteralRules;

class TValueBinder {
 public:
  // Reads values for `creator`'s fields (not owned; its number notations are detected at a
  // field's first value and kept for the run). `unicode`: texts and long texts go to wide
  // fields, else long texts keep only what the ANSI code page holds.
  TValueBinder(TSqlCreator& creator, const TBindRules& rules, bool unicode = false);

  // Takes the field classes from the creator's current structure; call after its Prepare.
  void Prepare();
  // The value of field `index` for `text`. Valid until the next Bind while `text` lives. Raises
  // Error with the reason when the text does not fit the field (a number field's "abc", a
  // Yes/No field's "maybe", month 25 under "dd/mm/yyyy").
  const TBoundValue& Bind(int index, const std::string& text);
  // Field `index` takes dates.
  bool IsDateField(int index) const;
  // `value` as it stands in a statement; for values bound by kLiteralRules.
  static std::string Literal(const TBoundValue& value);

 private:
  enum class FieldClass : std::uint8_t {
    kText,
    kLongText,
    kVarBytes,
    kLongBytes,
    kWhole,
    kReal,
    kYesNo,
    kDate
  };

  FieldClass ClassOf(int index) const;
  void BindNumber(int index, FieldClass field_class, std::string_view text,
                  const std::string& input);
  void BindYesNo(int index, std::string_view text);
  void BindDate(const std::string& field, std::string_view text);
  void BindText(std::string_view text, TFieldType type);
  void SetNull();

  TSqlCreator& creator_;
  const TBindRules& rules_;
  bool unicode_;
  std::vector<FieldClass> classes_;
  std::vector<TFieldType> types_;
  std::size_t longest_null_number_ = 0;  // the longest of the rules' number texts of no value
  TBoundValue value_;
  std::string buffer_;
};

}  // namespace vellutab
