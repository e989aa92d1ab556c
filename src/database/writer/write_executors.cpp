#include "database/writer/write_executors.h"

#include <charconv>

#include "dac/uni_connection.h"
#include "dac/uni_param.h"
#include "dac/uni_query.h"
#include "database/db_helper.h"
#include "database/sql/sql_creator.h"
#include "log/log.h"
#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/number_text.h"
#include "platform/text.h"
#include "platform/unicode.h"
#include "valueparse/table_struct.h"
#include "valueparse/value_utils.h"

namespace vellutab {

namespace {

constexpr const char* kLineBreak = "\r\n";
constexpr std::size_t kLongestInteger = 9;  // longer number texts are bound as text

bool IsIntegerGroup(TFieldType type) {
  return type == TFieldType::ftSmallint || type == TFieldType::ftInteger ||
         type == TFieldType::ftWord || type == TFieldType::ftAutoInc;
}

bool IsFloatGroup(TFieldType type) {
  return type == TFieldType::ftFloat || type == TFieldType::ftCurrency ||
         type == TFieldType::ftBCD || type == TFieldType::ftLargeint;
}

bool IsDateGroup(TFieldType type) {
  return type == TFieldType::ftDate || type == TFieldType::ftTime ||
         type == TFieldType::ftDateTime || type == TFieldType::ftTimeStamp ||
         type == TFieldType::ftTimeStampOffset;
}

// Number texts that stand for no value.
bool IsNullNumber(std::string_view trimmed) {
  return trimmed.empty() || trimmed == "-" || trimmed == "--" || text::SameText(trimmed, "N/A");
}

// The text between the first "(" and the next ")" when the value has a "(" ("(12)" → "12").
std::string InsideParentheses(const std::string& value) {
  std::size_t open = value.find('(');
  if (open == std::string::npos) return value;
  std::size_t close = value.find(')', open + 1);
  return value.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// Yes/No words: the booleans of the number parser and the numbers Access writes for them.
// Anything else is refused rather than stored as No.
bool BooleanOf(const std::string& trimmed) {
  std::string lowered = text::LowerCase(trimmed);
  for (const char* yes : {"true", "y", "yes", "1", "-1", "\xE6\x98\xAF"}) {
    if (lowered == yes) return true;
  }
  for (const char* no : {"false", "n", "no", "0", "\xE5\x90\xA6"}) {
    if (lowered == no) return false;
  }
  throw Error("\"" + trimmed + "\" is not a Yes/No value.");
}

}  // namespace

TDBWriteExecutor::~TDBWriteExecutor() = default;

void TDBWriteExecutor::SetQuery(TUniQuery* query) {
  query_ = query;
  helper_ = CreateByRole<TDBHelper>(query->Connection()->ProviderName(), "DBHelper", "TDBHelper");
}

const std::string& TDBWriteExecutor::FieldName(int index) const {
  return field_names_->at(static_cast<std::size_t>(index));
}

void TDBWriteExecutor::BindValue(TUniParam& param, int index, const std::string& value) {
  const std::string& field = FieldName(index);
  const TFieldType type = field_types_.at(static_cast<std::size_t>(index));
  try {
    param.Clear();
    if (value == "null" || value == "(null)" || creator_->IsNullText(field, value)) {
      param.SetNull(type);
      if (IsLobType(type)) param.SetParamType(TParamType::ptInput);
    } else if (IsTextLobType(type) && value.empty()) {
      param.SetAsString("");
    } else if (IsTextLobType(type) && unicode_) {
      param.LoadFromBytes(unicode::Utf8ToUtf16(value, false),
                          type == TFieldType::ftOraClob ? TFieldType::ftWideMemo : type);
    } else if (type == TFieldType::ftVarBytes) {
      param.SetAsBytes(value);
    } else if (IsLobType(type)) {
      param.LoadFromBytes(codepage::ToAnsi(value), type);
    } else if (IsIntegerGroup(type) || IsFloatGroup(type)) {
      std::string trimmed(text::Trim(value));
      if (IsNullNumber(trimmed)) {
        param.SetNull(type);
        return;
      }
      std::string number = creator_->ParseNumber(index, InsideParentheses(trimmed), "DB");
      if (IsIntegerGroup(type)) {
        long long whole = 0;
        auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), whole);
        if (number.size() > kLongestInteger || error != std::errc() ||
            end != number.data() + number.size()) {
          param.SetAsString(number);  // the engine reads it and checks the range
        } else {
          param.SetAsInteger(whole);
        }
      } else {
        std::optional<double> real = StrToFloat(number, CurrentLocale());
        if (!real) throw Error("\"" + value + "\" is not a number.");
        param.SetAsFloat(*real);
      }
    } else if (type == TFieldType::ftBoolean) {
      std::string trimmed(text::Trim(value));
      if (trimmed.empty() || text::SameText(trimmed, "N/A")) {
        param.SetNull(type);
      } else {
        param.SetAsBoolean(BooleanOf(trimmed));
      }
    } else if (IsDateGroup(type)) {
      date_trace_.append(field).append("=>\"").append(value).append("\"    ");
      if (TSqlCreator::IsNullDate(value)) {
        param.SetNull(type);
      } else {
        param.SetAsString(creator_->BindableDate(field, value));
      }
    } else if (unicode_) {
      param.SetAsWideString(value);
    } else {
      param.SetAsString(value);
    }
  } catch (const std::exception& error) {
    throw Error("TOneByOneExecutor.SetValue " + field + kLineBreak + error.what());
  }
}

void TDBWriteExecutor::BeginGroups() {
  TUniConnection& connection = *query_->Connection();
  group_size_ = Helper().CommitInterval();
  if (Helper().UseTransaction() && connection.InTransaction() && !keep_transaction_) {
    connection.Rollback();
  }
}

void TDBWriteExecutor::StartGroup() {
  TUniConnection& connection = *query_->Connection();
  if (Helper().UseTransaction() && !connection.InTransaction()) connection.StartTransaction();
}

void TDBWriteExecutor::RowDone(int row) {
  ++rows_written_;
  if (!Helper().UseTransaction() || (row + 1) % group_size_ != 0) return;
  TUniConnection& connection = *query_->Connection();
  connection.Commit();
  connection.StartTransaction();
}

void TDBWriteExecutor::EndGroups() {
  TUniConnection& connection = *query_->Connection();
  if (!Helper().UseTransaction() || !connection.InTransaction()) return;
  // A table cleared for this load keeps its rows when not one new row arrived.
  if (keep_transaction_ && rows_written_ == 0) {
    connection.Rollback();
  } else {
    connection.Commit();
  }
}

void TOneByOneExecutor::Prepare() {
  date_trace_.clear();
  TUniConnection& connection = *query_->Connection();
  unicode_ = connection.UseUnicode();
  BeginGroups();
  if (query_->Prepared()) query_->Unprepare();
  query_->SetAutoPrepare(false);
  query_->SetSQL(creator_->BuildSql());
  try {
    if (!creator_->HasLobFields()) query_->Prepare();
    StartGroup();
    params_.clear();
    field_types_.clear();
    for (std::size_t i = 0; i < field_names_->size(); ++i) {
      params_.push_back(&query_->ParamByName(creator_->ParamName(static_cast<int>(i))));
      field_types_.push_back(creator_->FieldType(static_cast<int>(i)));
    }
  } catch (const std::exception& error) {
    throw Error(query_->SQL() + kLineBreak + error.what());
  }
}

void TOneByOneExecutor::SetValue(int /*row*/, int index, const std::string& value) {
  BindValue(*params_.at(static_cast<std::size_t>(index)), index, value);
}

void TOneByOneExecutor::Execute(int row) {
  try {
    query_->ExecSQL();
  } catch (const std::exception& error) {
    if (row <= 20 && !date_trace_.empty()) {
      GetLogger().Error("In TUniDBWriter.Write, All Date: " + date_trace_);
    }
    date_trace_.clear();
    throw Error(query_->SQL() + kLineBreak + error.what());
  }
  date_trace_.clear();
  RowDone(row);
}

void TOneByOneExecutor::Finish() {
  EndGroups();
  if (!creator_->HasLobFields()) query_->Unprepare();
  date_trace_.clear();
}

TSimpleUpsertExecutor::~TSimpleUpsertExecutor() = default;

void TSimpleUpsertExecutor::Prepare() {
  creator_->Prepare();
  TUniConnection* connection = query_->Connection();
  unicode_ = connection->UseUnicode();
  update_ = std::make_unique<TUniQuery>(connection);
  insert_ = std::make_unique<TUniQuery>(connection);
  update_->SetSQL(creator_->BuildUpdate());
  insert_->SetSQL(creator_->BuildInsert());
  for (TUniQuery* query : {update_.get(), insert_.get()}) {
    try {
      query->Prepare();
    } catch (const std::exception& error) {
      throw Error(query->SQL() + kLineBreak + error.what());
    }
  }
  BeginGroups();
  StartGroup();
  field_types_.clear();
  update_params_.clear();
  insert_params_.clear();
  for (std::size_t i = 0; i < field_names_->size(); ++i) {
    const std::string& name = creator_->ParamName(static_cast<int>(i));
    field_types_.push_back(creator_->FieldType(static_cast<int>(i)));
    update_params_.push_back(update_->FindParam(name));
    insert_params_.push_back(insert_->FindParam(name));
  }
}

void TSimpleUpsertExecutor::SetValue(int /*row*/, int index, const std::string& value) {
  const auto at = static_cast<std::size_t>(index);
  for (TUniParam* param : {update_params_.at(at), insert_params_.at(at)}) {
    if (param != nullptr) BindValue(*param, index, value);
  }
}

void TSimpleUpsertExecutor::Execute(int row) {
  TUniQuery* running = update_.get();
  try {
    update_->ExecSQL();
    if (update_->RowsAffected() == 0) {
      running = insert_.get();
      insert_->ExecSQL();
    }
  } catch (const std::exception& error) {
    date_trace_.clear();
    throw Error(running->SQL() + kLineBreak + error.what());
  }
  date_trace_.clear();
  RowDone(row);
}

void TSimpleUpsertExecutor::Finish() {
  EndGroups();
  update_.reset();
  insert_.reset();
}

std::unique_ptr<TDBWriteExecutor> CreateWriteExecutor(const std::string& name) {
  if (name == "simple_upsert") return std::make_unique<TSimpleUpsertExecutor>();
  return std::make_unique<TOneByOneExecutor>();
}

}  // namespace vellutab
