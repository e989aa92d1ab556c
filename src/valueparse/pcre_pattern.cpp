#include "valueparse/pcre_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <cstdint>
#include <memory>
#include <string>

#include <pcre2.h>

#include "platform/error.h"

namespace vellutab {

namespace {

struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// One block of match data per thread, big enough for every pattern of the program: creating it per
// match would cost an allocation per value.
pcre2_match_data* ThreadMatchData() {
  thread_local std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
      pcre2_match_data_create(TRegexMatch::kMaxGroups, nullptr));
  return data.get();
}

}  // namespace

bool TRegexMatch::Has(int index) const {
  return index >= 0 && index < count_ &&
         spans_[static_cast<std::size_t>(index)].first != PCRE2_UNSET;
}

std::string_view TRegexMatch::Group(int index) const {
  if (!Has(index)) return {};
  const auto& span = spans_[static_cast<std::size_t>(index)];
  return subject_.substr(span.first, span.second - span.first);
}

TPcrePattern::TPcrePattern(std::string_view pattern) {
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0,
                        &error_code, &error_offset, nullptr);
  if (code_ == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error_code, message, sizeof message);
    throw Error("Invalid regular expression " + std::string(pattern) + ": " +
                reinterpret_cast<const char*>(message));
  }
  jit_ = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
}

TPcrePattern::~TPcrePattern() {
  pcre2_code_free(code_);
}

TPcrePattern::TPcrePattern(TPcrePattern&& other) noexcept : code_(other.code_), jit_(other.jit_) {
  other.code_ = nullptr;
}

int TPcrePattern::Run(std::string_view subject) const {
  // An empty view may carry a null pointer, which the library rejects even for length 0.
  const auto* data = reinterpret_cast<PCRE2_SPTR>(subject.empty() ? "" : subject.data());
  if (jit_) return pcre2_jit_match(code_, data, subject.size(), 0, 0, ThreadMatchData(), nullptr);
  return pcre2_match(code_, data, subject.size(), 0, 0, ThreadMatchData(), nullptr);
}

std::size_t TPcrePattern::MinLength() const {
  std::uint32_t length = 0;
  if (pcre2_pattern_info(code_, PCRE2_INFO_MINLENGTH, &length) != 0) return 0;
  return length;
}

std::bitset<256> TPcrePattern::FirstBytes() const {
  std::bitset<256> bytes;
  std::uint32_t type = 0;
  pcre2_pattern_info(code_, PCRE2_INFO_FIRSTCODETYPE, &type);
  if (type == 1) {
    std::uint32_t unit = 0;
    pcre2_pattern_info(code_, PCRE2_INFO_FIRSTCODEUNIT, &unit);
    bytes.set(unit & 0xFF);
    std::uint32_t caseless = 0;
    // A caseless first unit is reported once; both cases may start a match then.
    if (pcre2_pattern_info(code_, PCRE2_INFO_ALLOPTIONS, &caseless) == 0 &&
        (caseless & PCRE2_CASELESS) != 0) {
      bytes.set();
    }
    return bytes;
  }
  const std::uint8_t* bitmap = nullptr;
  if (type == 0 && pcre2_pattern_info(code_, PCRE2_INFO_FIRSTBITMAP, &bitmap) == 0 &&
      bitmap != nullptr) {
    for (std::size_t i = 0; i < 256; ++i)
      bytes[i] = (bitmap[i / 8] >> (i % 8)) & 1;
    return bytes;
  }
  bytes.set();
  return bytes;
}

bool TPcrePattern::Matches(std::string_view subject) const {
  return Run(subject) >= 0;
}

bool TPcrePattern::Search(std::string_view subject, TRegexMatch& match) const {
  int rc = Run(subject);
  match.count_ = 0;
  match.subject_ = subject;
  if (rc < 0) return false;
  // rc 0 means the vector was too small; every slot it has is filled then.
  if (rc == 0 || rc > TRegexMatch::kMaxGroups) rc = TRegexMatch::kMaxGroups;
  const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(ThreadMatchData());
  for (std::size_t i = 0; i < static_cast<std::size_t>(rc); ++i) {
    match.spans_[i] = {vector[2 * i], vector[2 * i + 1]};
  }
  match.count_ = rc;
  return true;
}

}  // namespace vellutab
