#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <string_view>

struct pcre2_real_code_8;

namespace vellutab {

// Capture groups of one successful match, as offsets into the subject that was matched. The
// subject must outlive the views that Group returns.
class TRegexMatch {
 public:
  static constexpr int kMaxGroups = 16;

  // Number of group slots the match reported (group 0 is the whole match); groups beyond the
  // last one that took part are absent.
  int Count() const { return count_; }
  // True when group `index` took part in the match.
  bool Has(int index) const;
  // The text of group `index`; empty when the group is absent.
  std::string_view Group(int index) const;
  std::size_t Start(int index) const { return spans_[static_cast<std::size_t>(index)].first; }

 private:
  friend class TPcrePattern;
  std::string_view subject_;
  std::array<std::pair<std::size_t, std::size_t>, kMaxGroups> spans_{};
  int count_ = 0;
};

// One Perl-compatible regular expression, compiled once with default options (case-sensitive,
// ASCII classes, no UTF mode) and with the JIT when the library offers it. Matching is safe from
// several threads at once. Raises Error when the pattern does not compile.
class TPcrePattern {
 public:
  explicit TPcrePattern(std::string_view pattern);
  ~TPcrePattern();
  TPcrePattern(TPcrePattern&& other) noexcept;
  TPcrePattern& operator=(TPcrePattern&&) = delete;
  TPcrePattern(const TPcrePattern&) = delete;
  TPcrePattern& operator=(const TPcrePattern&) = delete;

  // True when the pattern matches somewhere in `subject` (anchors in the pattern decide where).
  bool Matches(std::string_view subject) const;
  // Like Matches, and fills `match` with the first match's groups.
  bool Search(std::string_view subject, TRegexMatch& match) const;

  // The shortest subject a match can need, as the library works it out.
  std::size_t MinLength() const;
  // Bytes a match can start with; every byte when the library cannot tell.
  std::bitset<256> FirstBytes() const;

 private:
  int Run(std::string_view subject) const;

  pcre2_real_code_8* code_ = nullptr;
  bool jit_ = false;
};

}  // namespace vellutab
