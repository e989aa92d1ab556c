// Every code unit alone, in both sort orders, against the index code tables the run tables were
// generated from: a check of the generated runs and of their lookup, page edges included.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "accessdb/collation/text_key.h"

namespace vellutab::accessdb {
namespace {

// Parses a hex field two digits a byte; an odd length gets a leading '0', so "abc" gives 0A BC.
// stoul throws on a non-hex pair.
std::vector<std::uint8_t> HexBytes(std::string hex) {
  if (hex.size() % 2 != 0) hex.insert(hex.begin(), '0');
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Splits at every comma and keeps empty fields: "" gives one empty field, "a,,b" three.
std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The expected key is built without trailing 0x02 or 0x00 bytes from a table's extra field.
void DropTrailingNoWeight(std::vector<std::uint8_t>& extra) {
  while (!extra.empty() && (extra.back() == 0x02 || extra.back() == 0x00))
    extra.pop_back();
}

void Append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The key of a text made of this one unit, from its table line.
std::vector<std::uint8_t> ExpectedKey(const std::string& line) {
  // A table line is one class letter followed by comma-separated hex fields; the class picks the
  // key layout below.
  const char code_class = line.at(0);
  const auto fields = Fields(line.substr(1));
  std::vector<std::uint8_t> key;
  switch (code_class) {
    case 'S':
      Append(key, HexBytes(fields[0]));
      key.push_back(0x01);
      break;
    case 'I': {
      Append(key, HexBytes(fields[0]));
      key.push_back(0x01);
      auto extra = HexBytes(fields.at(1));
      DropTrailingNoWeight(extra);
      Append(key, extra);
      break;
    }
    // The field's bytes follow a fixed seven-byte prefix instead of coming before a 0x01 as in S
    // and I.
    case 'U':
      Append(key, {0x01, 0x01, 0x01, 0x01, 0x80, 0x07, 0x06});
      Append(key, HexBytes(fields[0]));
      break;
    case 'P': {
      key.push_back(0x01);
      auto modifier = HexBytes(fields[0]);
      DropTrailingNoWeight(modifier);
      Append(key, modifier);
      break;
    }
    case 'Z': {
      Append(key, HexBytes(fields[0]));
      key.push_back(0x01);
      auto extra = fields.size() > 1 ? HexBytes(fields[1]) : std::vector<std::uint8_t>{};
      DropTrailingNoWeight(extra);
      Append(key, extra);
      Append(key, {0x01, 0x01});
      if (fields.size() > 2 && fields[2] == "1") key.push_back(0xA0);  // flag 2; flag 3 drops
      Append(key, {0xFF, 0x02, 0x80, 0xFF, 0x80});
      break;
    }
    default:  // X, G
      key.push_back(0x01);
      break;
  }
  // Every expected key, whatever its class, ends in 0x00.
  key.push_back(0x00);
  return key;
}

struct OrderFiles {
  SortOrder order;
  const char* small;
  const char* ext;
};

TEST(CodeTables, EveryUnitAloneGivesTheKeyItsTableLineDescribes) {
  const std::filesystem::path folder =
      std::filesystem::path(VELLUTAB_SHARED_DIR) / "formats" / "collation";
  const OrderFiles orders[] = {
      {SortOrder::kGeneralLegacy, "index_codes_genleg.txt", "index_codes_ext_genleg.txt"},
      {SortOrder::kGeneral, "index_codes_gen.txt", "index_codes_ext_gen.txt"},
  };
  for (const auto& files : orders) {
    std::ifstream small(folder / files.small);
    std::ifstream ext(folder / files.ext);
    // GTEST_SKIP returns from the test, so one missing file skips every order not yet checked.
    if (!small || !ext) GTEST_SKIP() << "no index code tables";
    std::size_t differing = 0;
    std::vector<std::uint8_t> previous_surrogate;
    // A 32-bit counter, so the loop can end after 0xFFFF without wrapping.
    for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
      std::vector<std::uint8_t> expected;
      if (unit >= 0xD800 && unit <= 0xDFFF) {
        // Not in the tables: two inline bytes whose second is never 00 or 01, the accent byte
        // 3F, and each unit above the one before.
        std::vector<std::uint8_t> key;
        AppendTextKey(key, std::u16string(1, static_cast<char16_t>(unit)), files.order, false);
        ASSERT_EQ(key.size(), 5u) << std::hex << unit;
        EXPECT_GE(key[1], 0x02) << std::hex << unit;
        EXPECT_EQ(std::vector<std::uint8_t>(key.begin() + 2, key.end()),
                  (std::vector<std::uint8_t>{0x01, 0x3F, 0x00}))
            << std::hex << unit;
        // Vectors compare byte by byte; the empty start value is less than any key, so the first
        // surrogate passes.
        EXPECT_LT(previous_surrogate, key) << std::hex << unit;
        previous_surrogate = key;
        continue;
      }
      std::string line;
      // Each non-surrogate unit takes the next line of its file: units below 0x100 read the small
      // table, the rest the extended one, so both files must list units in order with surrogates
      // left out.
      ASSERT_TRUE(std::getline(unit < 0x100 ? small : ext, line)) << unit;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      expected = ExpectedKey(line);
      std::vector<std::uint8_t> key;
      AppendTextKey(key, std::u16string(1, static_cast<char16_t>(unit)), files.order, false);
      if (unit == 0x20) expected = {0x01, 0x00};  // a lone space is a trailing one
      // Every difference is counted, but only the first five of each order are reported one by
      // one.
      if (key != expected && ++differing <= 5) {
        ADD_FAILURE() << "unit " << std::hex << unit;
      }
    }
    EXPECT_EQ(differing, 0u);
  }
}

}  // namespace
}  // namespace vellutab::accessdb
