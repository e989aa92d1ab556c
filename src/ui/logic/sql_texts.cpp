#include "ui/logic/sql_texts.h"

#include <algorithm>

#include "platform/text.h"

namespace vellutab {
namespace {

bool IsPlainIdentifier(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z') || byte == '_';
  });
}

}  // namespace

std::string EditorSelectSql(std::string_view db_type, std::string_view statement) {
  constexpr std::string_view kPrefix = "select * from [";
  if (!text::SameText(db_type, "Access") || !statement.starts_with(kPrefix)) {
    return std::string(statement);
  }
  const std::size_t close = statement.find(']', kPrefix.size());
  if (close == std::string_view::npos) return std::string(statement);
  const std::string_view name = statement.substr(kPrefix.size(), close - kPrefix.size());
  if (!IsPlainIdentifier(name)) return std::string(statement);
  return "select * from " + std::string(name) + std::string(statement.substr(close + 1));
}

bool IsQueryText(std::string_view sql) {
  const std::string lower = text::LowerCase(text::Trim(sql));
  return lower.starts_with("select") || lower.starts_with("pragma");
}

}  // namespace vellutab
