/*
 * Keeps a destination's field mapping and drives its writer. AddField fills the name list and the
 * format, NULLIF and flag lists, which FieldFormat and FieldNullIf search by name.
 * AfterConstruction creates the writers, and PrepareConvert runs Loaded before PrepareWriter
 * chooses DataWriter.
 */
#include "model/dest_options.h"

#include <algorithm>

#include "valueparse/date_format_matcher.h"

namespace vellutab {
namespace {

std::string Joined(const NameValueList& list) {
  // Pairs are rendered in order as "name=value\r\n" lines, so two lists compare equal only when
  // they hold the same entries in the same order.
  std::string out;
  for (const auto& [name, value] : list)
    out += name + "=" + value + "\r\n";
  return out;
}

std::string Lookup(const NameValueList& list, const std::string& name) {
  // The match is exact and case-sensitive, and the first entry wins, so a later duplicate name is
  // never returned.
  const auto it = std::find_if(list.begin(), list.end(),
                               [&](const auto& entry) { return entry.first == name; });
  return it == list.end() ? std::string() : it->second;
}

}  // namespace

TDestOptions::TDestOptions() = default;
TDestOptions::~TDestOptions() = default;

void TDestOptions::AfterConstruction() {
  CreateWriters();
}

bool TDestOptions::SameAs(const TDataConvertModel& other) const {
  const auto* o = dynamic_cast<const TDestOptions*>(&other);
  // FlaggedFields, the item flags and the writer are not compared.
  return o != nullptr && o->ClassName() == ClassName() && DestFields == o->DestFields &&
         Joined(FieldFormats) == Joined(o->FieldFormats) &&
         Joined(FieldNullIfs) == Joined(o->FieldNullIfs);
}

void TDestOptions::FreeWriters() {
  DataWriter = nullptr;
}

bool TDestOptions::ShouldConvertData() {
  return true;
}

void TDestOptions::PrepareConvert() {
  // Loaded runs before PrepareWriter, so the writer is chosen from state that Loaded has already
  // set.
  Loaded();
  PrepareWriter();
}

void TDestOptions::AddField(const std::string& name, const std::string& format,
                            const std::string& null_if, bool flag, bool keep_every_format) {
  // Names are appended even when already present.
  DestFields.push_back(name);
  // With no DateMatcher, formats are dropped unless keep_every_format is set; AddField("Born",
  // "yyyy-mm-dd", "", false, false) keeps the format only if the matcher applies to "Born".
  if (!format.empty() && (keep_every_format || (DateMatcher && DateMatcher->AppliesTo(name)))) {
    FieldFormats.emplace_back(name, format);
  }
  if (!null_if.empty()) FieldNullIfs.emplace_back(name, null_if);
  if (flag) FlaggedFields.push_back(name);
}

void TDestOptions::ClearFields() {
  DestFields.clear();
  FieldFormats.clear();
  FieldNullIfs.clear();
  FlaggedFields.clear();
}

std::string TDestOptions::FieldFormat(const std::string& name) const {
  return Lookup(FieldFormats, name);
}

std::string TDestOptions::FieldNullIf(const std::string& name) const {
  return Lookup(FieldNullIfs, name);
}

}  // namespace vellutab
