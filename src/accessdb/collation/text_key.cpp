#include "accessdb/collation/text_key.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "accessdb/collation/collation_tables.h"
#include "platform/unicode.h"

namespace vellutab::accessdb {

namespace {

constexpr std::size_t kMaxKeyUnits = 255;
constexpr std::uint8_t kEndOfWeights = 0x01;
constexpr std::uint8_t kEndOfKey = 0x00;
constexpr std::uint8_t kNoExtraWeight = 0x02;
constexpr std::uint8_t kFlagByte = 0x80;
constexpr std::uint8_t kFlagDroppedAtEnd = 3;
constexpr std::array<std::uint8_t, 5> kAfterFlags = {0xFF, 0x02, 0x80, 0xFF, 0x80};
constexpr std::uint8_t kFlagsBeforeUnprintables = 0xFF;
constexpr unsigned kUnprintableBase = 7;
constexpr unsigned kUnprintableStep = 4;
constexpr unsigned kUnprintableMark = 0x8000;
constexpr std::uint8_t kUnprintableSeparator = 0x06;

// The weights of one code unit, expanded from its run.
struct UnitCodes {
  CodeClass code_class = CodeClass::kIgnored;
  std::array<std::uint8_t, 16> main{};
  std::size_t main_length = 0;
  std::span<const std::uint8_t> extra;
  std::uint8_t flag = 0;
};

UnitCodes FromRuns(const CollationTable& table, char16_t unit) {
  std::size_t page = static_cast<std::size_t>(unit) >> 8;
  auto begin = table.runs.begin() + table.page_runs[page];
  // The run holding the page's last unit may start inside the page: it is the one after the run
  // that holds the next page's first unit, or the last run.
  auto end =
      table.runs.begin() + std::min<std::size_t>(table.page_runs[page + 1] + 1, table.runs.size());
  auto run = std::upper_bound(begin, end, unit,
                              [](char16_t u, const CollationRun& r) { return u < r.first; });
  const CollationRun& r = *(run - 1);
  UnitCodes codes;
  codes.code_class = r.code_class;
  codes.flag = r.flag;
  codes.extra = table.bytes.subspan(r.extra_at, r.extra_length);
  codes.main_length = r.main_length;
  std::copy_n(table.bytes.begin() + r.main_at, r.main_length, codes.main.begin());
  // Add step * distance to the big-endian number, carrying (or borrowing) towards the front.
  std::int64_t add = static_cast<std::int64_t>(r.step) * (unit - r.first);
  for (std::size_t i = r.main_length; i-- > 0 && add != 0;) {
    std::int64_t sum = codes.main[i] + (add % 256);
    add /= 256;
    if (sum < 0) {
      sum += 256;
      --add;
    } else if (sum > 255) {
      sum -= 256;
      ++add;
    }
    codes.main[i] = static_cast<std::uint8_t>(sum);
  }
  return codes;
}

// The run tables with the codes of the first 256 units expanded: most text stays there.
class Collation {
 public:
  explicit Collation(const CollationTable& table) : table_(table) {
    for (std::size_t unit = 0; unit < latin1_.size(); ++unit) {
      const UnitCodes& codes = latin1_[unit] = FromRuns(table, static_cast<char16_t>(unit));
      const bool plain = (codes.code_class == CodeClass::kSimple ||
                          codes.code_class == CodeClass::kInternational) &&
                         codes.main_length == 1 && codes.extra.empty();
      single_weight_[unit] = plain ? codes.main[0] : kNoSingleWeight;
    }
  }

  UnitCodes Lookup(char16_t unit) const {
    return unit < latin1_.size() ? latin1_[unit] : FromRuns(table_, unit);
  }

  // The one inline byte of a unit that has nothing else in the key (most letters and digits);
  // kNoSingleWeight for the others.
  int SingleWeight(char16_t unit) const {
    return unit < single_weight_.size() ? single_weight_[unit] : kNoSingleWeight;
  }
  static constexpr int kNoSingleWeight = -1;

 private:
  const CollationTable& table_;
  std::array<UnitCodes, 256> latin1_;
  std::array<std::int16_t, 256> single_weight_{};
};

const Collation& CollationOf(SortOrder order) {
  static const Collation general(GeneralTable());
  static const Collation general_legacy(GeneralLegacyTable());
  return order == SortOrder::kGeneral ? general : general_legacy;
}

// The parts of a key that follow the inline weights, gathered while the units are read.
class TrailingParts {
 public:
  // Accent bytes of the unit at inline position `position`.
  void AddExtra(std::size_t position, std::span<const std::uint8_t> bytes) {
    PadExtra(position);
    extra_.insert(extra_.end(), bytes.begin(), bytes.end());
    ++extra_positions_;
  }

  // A modifier raises the accent byte of the preceding position; with no accent byte yet it
  // stands alone at the front and is not counted as a position.
  void AddModifier(std::size_t position, std::uint8_t modifier) {
    PadExtra(position);
    if (extra_.empty()) {
      extra_.push_back(modifier);
      modifier_prefix_ = 1;
    } else {
      extra_.back() = static_cast<std::uint8_t>(extra_.back() + modifier);
    }
  }

  // An unprintable unit met at inline position `position`. Its record locates it by the byte
  // count the accent bytes would have up to there (positions not yet padded count one each).
  void AddUnprintable(std::size_t position, std::span<const std::uint8_t> bytes) {
    std::size_t at = position;
    if (has_extra_) {
      at = extra_.size() + (position - std::min(position, extra_positions_)) - modifier_prefix_;
    }
    unsigned mark =
        (kUnprintableBase + kUnprintableStep * static_cast<unsigned>(at)) | kUnprintableMark;
    unprintables_.push_back(static_cast<std::uint8_t>(mark >> 8));
    unprintables_.push_back(static_cast<std::uint8_t>(mark));
    unprintables_.push_back(kUnprintableSeparator);
    unprintables_.insert(unprintables_.end(), bytes.begin(), bytes.end());
    has_unprintables_ = true;
  }

  void AddFlag(std::uint8_t flag) { flags_.push_back(flag); }

  void AppendTo(std::vector<std::uint8_t>& out) {
    while (!extra_.empty() && (extra_.back() == kNoExtraWeight || extra_.back() == 0x00)) {
      extra_.pop_back();
    }
    out.insert(out.end(), extra_.begin(), extra_.end());
    if (flags_.empty() && !has_unprintables_) return;
    out.push_back(kEndOfWeights);
    out.push_back(kEndOfWeights);
    if (!flags_.empty()) {
      while (!flags_.empty() && flags_.back() == kFlagDroppedAtEnd)
        flags_.pop_back();
      for (std::size_t i = 0; i < flags_.size(); i += 3) {
        std::uint8_t packed = kFlagByte;
        for (std::size_t j = 0; j < 3 && i + j < flags_.size(); ++j) {
          packed = static_cast<std::uint8_t>(packed | (flags_[i + j] << (4 - 2 * j)));
        }
        out.push_back(packed);
      }
      out.insert(out.end(), kAfterFlags.begin(), kAfterFlags.end());
      if (has_unprintables_) out.push_back(kFlagsBeforeUnprintables);
    }
    if (has_unprintables_) {
      out.push_back(kEndOfWeights);
      out.insert(out.end(), unprintables_.begin(), unprintables_.end());
    }
  }

 private:
  // Fills the positions before `position` that have no accent byte.
  void PadExtra(std::size_t position) {
    has_extra_ = true;
    if (extra_positions_ < position) {
      extra_.insert(extra_.end(), position - extra_positions_, kNoExtraWeight);
      extra_positions_ = position;
    }
  }

  std::vector<std::uint8_t> extra_;
  std::size_t extra_positions_ = 0;
  std::size_t modifier_prefix_ = 0;
  bool has_extra_ = false;
  std::vector<std::uint8_t> unprintables_;
  bool has_unprintables_ = false;
  std::vector<std::uint8_t> flags_;
};

}  // namespace

SortOrder SortOrderFromVersion(std::uint8_t sort_version) {
  return sort_version == 1 ? SortOrder::kGeneral : SortOrder::kGeneralLegacy;
}

std::uint8_t SortVersionOf(SortOrder order) {
  return order == SortOrder::kGeneral ? 1 : 0;
}

void AppendTextKey(std::vector<std::uint8_t>& out, std::u16string_view text, SortOrder order,
                   bool descending) {
  text = text.substr(0, std::min(text.size(), kMaxKeyUnits));
  while (!text.empty() && text.back() == u' ')
    text.remove_suffix(1);

  const Collation& collation = CollationOf(order);
  const std::size_t begin = out.size();
  TrailingParts trailing;
  std::size_t position = 0;  // units with inline weights so far
  for (char16_t unit : text) {
    if (const int weight = collation.SingleWeight(unit); weight != Collation::kNoSingleWeight) {
      out.push_back(static_cast<std::uint8_t>(weight));
      ++position;
      continue;
    }
    UnitCodes codes = collation.Lookup(unit);
    const std::size_t at = position;
    switch (codes.code_class) {
      case CodeClass::kSimple:
      case CodeClass::kInternational:
      case CodeClass::kFlagged:
        out.insert(out.end(), codes.main.begin(), codes.main.begin() + codes.main_length);
        ++position;
        if (!codes.extra.empty()) trailing.AddExtra(at, codes.extra);
        if (codes.code_class == CodeClass::kFlagged) trailing.AddFlag(codes.flag);
        break;
      case CodeClass::kUnprintable:
        trailing.AddUnprintable(at, {codes.main.data(), codes.main_length});
        break;
      case CodeClass::kModifier:
        trailing.AddModifier(at, codes.main[0]);
        break;
      case CodeClass::kIgnored:
        break;
    }
  }
  out.push_back(kEndOfWeights);
  trailing.AppendTo(out);
  out.push_back(kEndOfKey);
  if (descending) {
    for (std::size_t i = begin; i < out.size(); ++i)
      out[i] = static_cast<std::uint8_t>(~out[i]);
    out.push_back(kEndOfKey);
  }
}

void AppendTextKeyUtf8(std::vector<std::uint8_t>& out, std::string_view utf8, SortOrder order,
                       bool descending) {
  // ASCII is its own UTF-16, and only the first kMaxKeyUnits units count.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; })) {
    std::array<char16_t, kMaxKeyUnits> units;
    const std::size_t count = std::min(utf8.size(), units.size());
    std::copy_n(utf8.begin(), count, units.begin());
    AppendTextKey(out, std::u16string_view(units.data(), count), order, descending);
    return;
  }
  std::string bytes = unicode::Utf8ToUtf16(utf8, false);
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                     (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
  }
  AppendTextKey(out, units, order, descending);
}

}  // namespace vellutab::accessdb
