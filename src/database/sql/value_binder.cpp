/*
 * Decides, field by field, what a cell text becomes, under one of two rule sets. Prepare fixes the
 * field classes from declared types for the parameter rules; the literal rules leave them empty
 * and read the creator's field lists on each call. Bind handles null words and the NULLIF text,
 * applies the literal clean-up when the rules ask for it, then passes the text to the number,
 * Yes/No, date or text step. Each step fills the single value_, whose text views either the
 * caller's input or buffer_, so the next Bind overwrites it. Literal then renders a value bound by
 * the literal rules as statement text.
 */
#include "database/sql/value_binder.h"

#include <algorithm>
#include <cassert>
#include <charconv>

#include "database/db_helper.h"
#include "database/sql/sql_creator.h"
#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/number_text.h"
#include "platform/text.h"
#include "valueparse/value_utils.h"

namespace vellutab {

// Parameter values are number texts of no value only when they match one of these words after
// trimming, in any letter case.
const TBindRules kParameterRules = {.by_declared_type = true,
                                    .exact_null_words = true,
                                    .null_if_as_word = false,
                                    .literal_cleanup = false,
                                    .literal_numbers = false,
                                    .yes_no_words = true,
                                    .lenient_nulls = false,
                                    .null_numbers = {"", "-", "--", "n/a"}};

// These words are also matched against the trimmed text, even though the literal path parses its
// numbers untrimmed.
const TBindRules kLiteralRules = {.by_declared_type = false,
                                  .exact_null_words = false,
                                  .null_if_as_word = true,
                                  .literal_cleanup = true,
                                  .literal_numbers = true,
                                  .yes_no_words = false,
                                  .lenient_nulls = true,
                                  .null_numbers = {"null", "n/a", "na", "nan", "-", "--", ""}};

namespace {

// A sign counts toward the limit: "-123456789" has ten characters, so it goes as text even though
// it would fit an integer.
constexpr std::size_t kLongestInteger = 9;  // longer number texts go to the database as text
// Access stores dates from the year 100 on; earlier ones stay text for the database to refuse
// with its own message naming the value.
constexpr int kFirstStoredYear = 100;

// Fields of these types take bound integers on the parameter path.
bool IsWholeType(TFieldType type) {
  return type == TFieldType::ftSmallint || type == TFieldType::ftInteger ||
         type == TFieldType::ftWord || type == TFieldType::ftAutoInc;
}

// ftLargeint is in this group, so its values are read as reals and not as integers.
bool IsRealType(TFieldType type) {
  return type == TFieldType::ftFloat || type == TFieldType::ftCurrency ||
         type == TFieldType::ftBCD || type == TFieldType::ftLargeint;
}

// The text between the first "(" and the next ")" when the text has a "(" ("(12)" -> "12").
std::string_view InsideParentheses(std::string_view text) {
  // Without a ")" the rest of the text is taken: "(12" gives "12".
  const std::size_t open = text.find('(');
  if (open == std::string_view::npos) return text;
  const std::size_t close = text.find(')', open + 1);
  return text.substr(open + 1,
                     close == std::string_view::npos ? std::string_view::npos : close - open - 1);
}

// Yes/No words: the booleans of the number parser and the numbers Access writes for them.
// Anything else is refused rather than stored as No.
bool BooleanOf(std::string_view trimmed) {
  for (const char* yes : {"true", "y", "yes", "1", "-1", "\xE6\x98\xAF"}) {
    if (text::SameText(trimmed, yes)) return true;
  }
  for (const char* no : {"false", "n", "no", "0", "\xE5\x90\xA6"}) {
    if (text::SameText(trimmed, no)) return false;
  }
  // Any other word raises; "maybe" names itself in the message.
  throw Error("\"" + std::string(trimmed) + "\" is not a Yes/No value.");
}

// The notation of numbers in statements.
const LocaleSettings& LiteralLocale() {
  // Built on first use and kept, so statement numbers always use "." as the decimal separator,
  // whatever the user's settings are.
  static const LocaleSettings kUs = *BuiltInLocale("en-US");
  return kUs;
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  // The position moves past the inserted text, so a replacement is never scanned again: "'&'&"
  // becomes "&&".
  for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) {
    s.replace(pos, from.size(), to);
  }
}

// The OLE automation date of matched fields: the date alone at midnight, a time alone on
// 1899-12-30, milliseconds dropped, as their ISO text reads.
double OleDateOf(const DateFields& fields) {
  // A time alone of 08:30 becomes 1899-12-30 08:30, which is serial 0.354166… (8.5 / 24), because
  // day 0 of OLE dates is 1899-12-30.
  DateTimeParts parts = fields.parts;
  parts.millisecond = 0;
  if (!fields.has_time) parts.hour = parts.minute = parts.second = 0;
  if (!fields.has_date) {
    parts.year = 1899;
    parts.month = 12;
    parts.day = 30;
  }
  return DateTimeToSerial(parts);
}

}  // namespace

// This length is 3 for the parameter words ("n/a") and 4 for the literal words ("null").
// BindNumber uses it to skip the word comparisons.
TValueBinder::TValueBinder(TSqlCreator& creator, const TBindRules& rules, bool unicode)
    : creator_(creator), rules_(rules), unicode_(unicode) {
  for (const std::string_view word : rules_.null_numbers)
    longest_null_number_ = std::max(longest_null_number_, word.size());
}

// This must run again after each Prepare of the creator: classes_ and types_ are read with at(),
// so an index beyond them raises. On the literal path both stay empty.
void TValueBinder::Prepare() {
  classes_.clear();
  types_.clear();
  if (!rules_.by_declared_type) return;
  for (std::size_t i = 0; i < creator_.FieldCount(); ++i) {
    const TFieldType type = creator_.FieldType(static_cast<int>(i));
    types_.push_back(type);
    // Text LOBs are tested before LOBs in general, and ftVarBytes before IsLobType. That order
    // keeps a long text from being read as bytes.
    if (IsTextLobType(type)) {
      classes_.push_back(FieldClass::kLongText);
    } else if (type == TFieldType::ftVarBytes) {
      classes_.push_back(FieldClass::kVarBytes);
    } else if (IsLobType(type)) {
      classes_.push_back(FieldClass::kLongBytes);
    } else if (IsWholeType(type)) {
      classes_.push_back(FieldClass::kWhole);
    } else if (IsRealType(type)) {
      classes_.push_back(FieldClass::kReal);
    } else if (type == TFieldType::ftBoolean) {
      classes_.push_back(FieldClass::kYesNo);
    } else if (IsDateTimeType(type)) {
      classes_.push_back(FieldClass::kDate);
    } else {
      classes_.push_back(FieldClass::kText);
    }
  }
}

TValueBinder::FieldClass TValueBinder::ClassOf(int index) const {
  if (rules_.by_declared_type) return classes_.at(static_cast<std::size_t>(index));
  // The creator's lists may change with a sample read after it was prepared.
  const std::string& field = creator_.FieldName(index);
  // The date list is checked first. A field that is on both the date and the numeric lists is
  // therefore read as a date.
  if (creator_.IsDateField(field)) return FieldClass::kDate;
  if (creator_.FieldType(index) == TFieldType::ftBoolean) return FieldClass::kYesNo;
  if (creator_.IsNumericField(field)) return FieldClass::kReal;
  return FieldClass::kText;
}

bool TValueBinder::IsDateField(int index) const {
  return ClassOf(index) == FieldClass::kDate;
}

const TBoundValue& TValueBinder::Bind(int index, const std::string& input) {
  const std::string& field = creator_.FieldName(index);
  // On the literal path every value, null or not, starts as ftUnknown.
  const TFieldType type =
      rules_.by_declared_type ? types_.at(static_cast<std::size_t>(index)) : TFieldType::ftUnknown;
  value_.type = type;  // a null keeps the field's type
  // Clearing the text stops a view into an earlier buffer_ from outliving its Bind.
  value_.text = {};
  std::string_view text = input;
  const bool null_if = creator_.IsNullText(field, input);
  // On the parameter path, "null", "(null)" and the NULLIF text are no value in every field. On
  // the literal path the NULLIF text becomes "null" at the next step, and the field's own rules
  // then decide: the text "null" in a text field, a number word, or a null date.
  if ((rules_.exact_null_words && IsNullWord(input)) || (null_if && !rules_.null_if_as_word)) {
    SetNull();
    return value_;
  }
  if (null_if) text = "null";
  const FieldClass field_class = ClassOf(index);
  // The clean-up runs before the class is chosen, so date and Yes/No texts reach their steps
  // already cleaned and, outside numeric fields, passed through QuoteString.
  if (rules_.literal_cleanup) {
    buffer_.assign(text);
    ReplaceAll(buffer_, "'&", "&");
    std::replace(buffer_.begin(), buffer_.end(), '\r', ' ');
    std::replace(buffer_.begin(), buffer_.end(), '\n', ' ');
    // The check uses the creator's numeric list, not the field class.
    if (!creator_.IsNumericField(field)) buffer_ = creator_.Helper().QuoteString(buffer_);
    text = buffer_;
  }
  switch (field_class) {
    case FieldClass::kLongText:
      // An empty long text is bound with the plain string type, not with the field's LOB type.
      if (text.empty()) {
        BindText(text, TFieldType::ftString);
      } else if (unicode_) {
        BindText(text, type);
      } else {
        // Without unicode, the text goes through the ANSI code page and back, so characters that
        // code page lacks are lost before binding.
        buffer_ = codepage::FromAnsi(codepage::ToAnsi(text));
        BindText(buffer_, type);
      }
      break;
    case FieldClass::kVarBytes:
      value_.kind = TBoundValue::Kind::kBytes;
      value_.type = type;
      value_.text = text;
      break;
    case FieldClass::kLongBytes:
      // Long byte fields get the text converted to ANSI. VarBytes fields get the text unchanged.
      buffer_ = codepage::ToAnsi(text);
      value_.kind = TBoundValue::Kind::kBytes;
      value_.type = type;
      value_.text = buffer_;
      break;
    case FieldClass::kWhole:
    case FieldClass::kReal:
      // The text is what gets parsed; the untouched input is kept only for error messages.
      BindNumber(index, field_class, text, input);
      break;
    case FieldClass::kYesNo:
      BindYesNo(index, text);
      break;
    case FieldClass::kDate:
      BindDate(field, text);
      break;
    case FieldClass::kText:
      // With lenient nulls, " NULL " is no value. On the parameter path the same text is stored as
      // text.
      if (rules_.lenient_nulls && text::SameText(text::Trim(text), "null")) {
        SetNull();
      } else {
        BindText(text, unicode_ ? TFieldType::ftWideString : TFieldType::ftString);
      }
      break;
  }
  return value_;
}

void TValueBinder::BindNumber(int index, FieldClass field_class, std::string_view text,
                              const std::string& input) {
  const std::string_view trimmed = text::Trim(text);
  // Most texts are longer than any of the words: they are not compared with them.
  const bool no_value =
      trimmed.size() <= longest_null_number_ &&
      std::any_of(rules_.null_numbers.begin(), rules_.null_numbers.end(),
                  [&](std::string_view word) { return text::SameText(trimmed, word); });
  if (no_value) {
    SetNull();
    return;
  }
  // "(12)" and "12" give the same number. The literal path keeps surrounding blanks for
  // ParseNumber to handle.
  const std::string_view number_text = InsideParentheses(rules_.literal_numbers ? text : trimmed);
  buffer_ = creator_.ParseNumber(index, number_text, rules_.literal_numbers ? "SQL" : "DB");
  if (rules_.literal_numbers) {
    // Only a real number may stand unquoted in a statement.
    const std::optional<double> number = StrToFloat(buffer_, LiteralLocale());
    if (!number) throw Error("Not a number: " + input);
    value_.kind = TBoundValue::Kind::kReal;
    value_.real = *number;
    return;
  }
  if (field_class == FieldClass::kWhole) {
    long long whole = 0;
    const char* end = buffer_.data() + buffer_.size();
    auto [stop, error] = std::from_chars(buffer_.data(), end, whole);
    // "12.5" stops at the "." and "1234567890" is over nine characters. Both go as number text,
    // for the database to read and range-check.
    if (buffer_.size() > kLongestInteger || error != std::errc() || stop != end) {
      value_.kind = TBoundValue::Kind::kNumberText;  // the database reads it and checks the range
      value_.type = TFieldType::ftString;
      value_.text = buffer_;
      return;
    }
    value_.kind = TBoundValue::Kind::kInteger;
    value_.type = TFieldType::ftInteger;
    value_.integer = whole;
    return;
  }
  // Parameter reals are read with the user's locale settings, matching the "DB" notation that
  // ParseNumber produced.
  const std::optional<double> real = StrToFloat(buffer_, CurrentLocale());
  if (!real) throw Error("\"" + input + "\" is not a number.");
  value_.kind = TBoundValue::Kind::kReal;
  value_.type = TFieldType::ftFloat;
  value_.real = *real;
}

void TValueBinder::BindYesNo(int index, std::string_view text) {
  // On the literal path a Yes/No value is the number parser's text, written unquoted. Only an
  // empty text is no value.
  if (!rules_.yes_no_words) {
    if (text.empty()) {
      SetNull();
      return;
    }
    buffer_ = creator_.ParseNumber(index, text, "SQL");
    value_.kind = TBoundValue::Kind::kNumberText;
    value_.type = TFieldType::ftString;
    value_.text = buffer_;
    return;
  }
  const std::string_view trimmed = text::Trim(text);
  // "N/A" matches in any letter case. Anything else that is not a Yes/No word raises in BooleanOf.
  if (trimmed.empty() || text::SameText(trimmed, "N/A")) {
    SetNull();
    return;
  }
  value_.kind = TBoundValue::Kind::kBoolean;
  value_.type = TFieldType::ftBoolean;
  value_.boolean = BooleanOf(trimmed);
}

void TValueBinder::BindDate(const std::string& field, std::string_view text) {
  // The literal path trims and lower-cases first, so "  " and " NULL " are null dates. The
  // parameter path passes the text as it stands.
  const bool no_date = rules_.lenient_nulls
                           ? TSqlCreator::IsNullDate(text::LowerCase(text::Trim(text)))
                           : TSqlCreator::IsNullDate(text);
  if (no_date) {
    SetNull();
    return;
  }
  // When no fields are found, the creator's converted text is copied into buffer_, because
  // ConvertDate's result lasts only until its next call. The copy is bound as a string.
  const std::optional<DateFields> fields = creator_.DateFieldsOf(field, text);
  if (!fields) {
    buffer_ = creator_.ConvertDate(field, text);
    BindText(buffer_, TFieldType::ftString);
    return;
  }
  // The check applies only to values with a date part: "0050-01-01" goes as ISO text, while a time
  // alone is placed on 1899-12-30 by OleDateOf.
  if (fields->has_date && fields->parts.year < kFirstStoredYear) {
    buffer_ = IsoDateTimeText(*fields);
    BindText(buffer_, TFieldType::ftString);
    return;
  }
  value_.kind = TBoundValue::Kind::kDateTime;
  value_.type = TFieldType::ftDateTime;
  // Both forms are kept: the parts feed the ISO text of Literal, and the serial is the parameter
  // value.
  value_.date = *fields;
  value_.real = OleDateOf(*fields);
}

void TValueBinder::BindText(std::string_view text, TFieldType type) {
  value_.kind = TBoundValue::Kind::kText;
  value_.type = type;
  value_.text = text;
}

void TValueBinder::SetNull() {
  value_.kind = TBoundValue::Kind::kNull;
}

// The literal rules never produce kInteger (those need unquoted reals), kBoolean (those need
// Yes/No words) or kBytes (those need declared types), which is why the default case is
// unreachable for them.
std::string TValueBinder::Literal(const TBoundValue& value) {
  switch (value.kind) {
    case TBoundValue::Kind::kNull:
      return "null";
    case TBoundValue::Kind::kReal:
      // 1.5 is written as "1.5", in the same notation LiteralLocale read it with.
      return FloatToStr(value.real, LiteralLocale());
    case TBoundValue::Kind::kDateTime:
      return "'" + IsoDateTimeText(value.date) + "'";
    case TBoundValue::Kind::kNumberText:
      return std::string(value.text);
    case TBoundValue::Kind::kText:
      return "'" + std::string(value.text) + "'";
    default:
      assert(false && "no literal path binds this kind");
      return {};
  }
}

}  // namespace vellutab
