// Comparison of what the engine reads with what mdb-reader (npm) reads from the same file. The
// script dump.mjs prints each row in a canonical text that this file reproduces from our values.

#include "mdb_reader_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "accessdb/storage/database.h"
#include "sample_files.h"

namespace vellutab::accessdb::testing {
namespace {

// Backslash is doubled first so that "\N", the null marker, cannot be produced by a text. The text
// \N becomes \\N. Tab and line breaks are escaped because fields are split on tabs and lines on
// '\n'.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char pair[3];
  for (char c : bytes) {
    // Going through unsigned char keeps a byte such as 0xFF as "ff" rather than a sign-extended
    // value. The 3-byte buffer holds two hex digits and the terminator.
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    out += pair;
  }
  return out;
}

// JavaScript numbers: integers below 2^53 in decimal, anything else as its IEEE bits.
std::string Number(double value) {
  // 9007199254740992 is 2^53. Below it, whole numbers print as decimal, so 3.0 gives "3". Anything
  // else prints as its 64-bit pattern, so 0.5 gives "3fe0000000000000".
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9007199254740992.0) {
    return std::to_string(static_cast<long long>(value));
  }
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
  return text;
}

std::string Currency(std::int64_t ten_thousandths) {
  bool negative = ten_thousandths < 0;
  // The magnitude is formed by unsigned negation, so the most negative int64 does not overflow.
  // For example, -12345 gives "-1.2345" and 5 gives "0.0005".
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(ten_thousandths)
                                     : static_cast<std::uint64_t>(ten_thousandths);
  char text[40];
  std::snprintf(text, sizeof text, "%s%llu.%04llu", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / 10000),
                static_cast<unsigned long long>(magnitude % 10000));
  return text;
}

std::string Canonical(const Value& value) {
  switch (value.kind) {
    case ValueKind::kNull:
      return "\\N";
    case ValueKind::kBoolean:
      return value.integer ? "1" : "0";
    case ValueKind::kInteger:
      return std::to_string(value.integer);
    case ValueKind::kCurrency:
      return Currency(value.integer);
    case ValueKind::kSingle:
    case ValueKind::kDouble:
      return Number(value.real);
    case ValueKind::kDateTime:
      // JavaScript's Math.round: halves go up.
      return "d:" + Number(std::floor((value.real - 25569.0) * 86400000.0 + 0.5));
    case ValueKind::kText:
      return Escaped(value.bytes);
    case ValueKind::kGuid: {
      // Drops the first and last characters of GuidToText's form and lowercases the rest.
      std::string text = GuidToText(value.bytes);
      text = text.substr(1, text.size() - 2);
      std::transform(text.begin(), text.end(), text.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      return text;
    }
    case ValueKind::kDecimal:
      return DecimalToText(value.decimal);
    default:
      // Any other kind is compared as raw bytes, in hex with an "x:" prefix.
      return "x:" + Hex(value.bytes);
  }
}

// Tables are listed in name order. Each table gives a "#name" line followed by its column names,
// then one line per row with the table name and each value's canonical text, all tab-separated.
std::vector<std::string> OurLines(const std::string& path, const std::string& password) {
  OpenOptions options;
  options.password = password;
  auto database = Database::Open(path, options);
  std::vector<std::string> names = database->UserTableNames();
  std::sort(names.begin(), names.end());
  std::vector<std::string> lines;
  for (const auto& name : names) {
    auto table = database->OpenTable(name);
    std::string header = "#" + name;
    for (const auto& column : table->Definition().columns)
      header += "\t" + column.name;
    lines.push_back(header);
    for (TableCursor cursor = table->Scan(); cursor.Next();) {
      std::string line = name;
      for (const Value& value : cursor.Row())
        line += "\t" + Canonical(value);
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

// Splits on '\n'. A final newline yields no empty last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

}  // namespace

void ExpectAgreesWithMdbReader(const std::string& path, const std::string& password) {
  const std::string folder = VELLUTAB_MDB_READER_DIR;
  // Skips the test when the mdb-reader package or node is absent, rather than failing it.
  if (!std::filesystem::exists(folder + "/node_modules/mdb-reader") ||
      !RunCommand("node --version >/dev/null 2>&1 && echo yes")) {
    GTEST_SKIP() << "mdb-reader not installed (scripts/setup installs it when npm is present)";
  }
  std::string command = "node " + ShellQuote(folder + "/dump.mjs") + " " + ShellQuote(path);
  // The password argument is left out when it is empty.
  if (!password.empty()) command += " " + ShellQuote(password);
  auto printed = RunCommand(command + " 2>/dev/null");
  ASSERT_TRUE(printed.has_value()) << "mdb-reader failed on " << path;
  std::vector<std::string> theirs = Lines(*printed);
  std::vector<std::string> ours = OurLines(path, password);
  // Rows as multisets: a moved row is listed where its bytes lie by one reader, where it was
  // made by the other.
  std::sort(theirs.begin(), theirs.end());
  std::sort(ours.begin(), ours.end());
  EXPECT_EQ(ours, theirs);
}

}  // namespace vellutab::accessdb::testing
