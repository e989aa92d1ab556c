/*
 * Builds an .xlsx workbook as XML text in memory and writes it as a zip archive through libzip.
 * WriteXlsx walks every sheet once and emits its worksheet XML. Along the way it gathers the
 * distinct cell texts into a shared-string table and the extra number formats into a style list,
 * so each distinct text or format gets one stable index. After the loop it builds the
 * content-types, workbook, relationship, shared-string and style parts from what was gathered,
 * hands them to the Archive and closes it. Escaped, ColumnName and Number format values for the
 * XML, and ExcelSerial turns a calendar date into Excel's day count.
 */
#include "xlsx_writer.h"

#include <cstdio>
#include <list>
#include <map>

#include <zip.h>

#include "platform/error.h"

namespace vellutab::workbook {

namespace {

constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kDocRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Ends in a slash so that a relationship kind such as "worksheet" or "styles" can be appended
// directly.
constexpr const char* kDocRelTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// True when `text` at `at` spells an escape of Excel's: "_x", four hex digits, "_".
bool LooksLikeEscape(const std::string& text, std::size_t at) {
  // Checks that all seven characters of "_xHHHH_" fit before indexing. For example, "_x0041_" at
  // position 0 of a 7-character string passes, because 0 + 7 is not above 7.
  if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') {
    return false;
  }
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    if (!IsHex(text[i])) return false;
  }
  return true;
}

// Text as Excel writes it into XML: control characters other than tab and line feed (a carriage
// return above all) and the non-characters U+FFFE and U+FFFF as "_xHHHH_", an underscore that
// would be read as the start of such an escape as "_x005F_", then the XML markup characters as
// entities.
std::string Escaped(const std::string& text) {
  std::string out;
  char escape[8];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    // An underscore that starts such a pattern is a byte of 0x5F, so it becomes "_x005F_" and the
    // rest passes through as is: "_x0041_" is written as "_x005F_x0041_", which reads back as the
    // literal text. A carriage return (0x0D) becomes "_x000D_".
    if ((byte < 0x20 && c != '\t' && c != '\n') || LooksLikeEscape(text, i)) {
      std::snprintf(escape, sizeof escape, "_x%04X_", static_cast<unsigned>(byte));
      out += escape;
      continue;
    }
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF in UTF-8. Masking the third byte with 0xFE
    // matches both.
    if (byte == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
      out += (static_cast<unsigned char>(text[i + 2]) == 0xBE) ? "_xFFFE_" : "_xFFFF_";
      // Skips the two continuation bytes; the loop's own increment passes the first byte.
      i += 2;
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Letters in bijective base 26, with column 0-based: 0 gives "A" and 25 gives "Z". For 26, n is
// 27, which adds 'A' and leaves n at 1, which adds another 'A', giving "AA". For 701 the result is
// "ZZ".
std::string ColumnName(std::size_t column) {
  std::string name;
  for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
    name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  return name;
}

std::string Number(double value) {
  char text[32];
  // Seventeen significant digits are enough for a double to read back as the same value.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Owns the libzip handle for one output file. Parts are added with Add and written only by Close.
class Archive {
 public:
  explicit Archive(const std::string& path) : path_(path) {
    int error = 0;
    // ZIP_TRUNCATE replaces any file already at the path.
    zip_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip_ == nullptr) throw Error("Cannot create the workbook \"" + path + "\".");
  }
  ~Archive() {
    // Reached with a live handle only when Close did not succeed, such as after an exception from
    // Add. In that case the pending archive is discarded rather than written.
    if (zip_ != nullptr) zip_discard(zip_);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  void Add(const std::string& name, std::string content) {
    // A list keeps each stored string at a fixed address as more are added. The zip buffer source
    // does not take ownership (freep 0) and refers to this memory until zip_close reads it.
    parts_.push_back(std::move(content));
    const std::string& kept = parts_.back();
    zip_source_t* source = zip_source_buffer(zip_, kept.data(), kept.size(), 0);
    if (source == nullptr || zip_file_add(zip_, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      // The caller must free a source that zip_file_add did not accept.
      if (source != nullptr) zip_source_free(source);
      throw Error("Cannot write the workbook \"" + path_ + "\".");
    }
  }
  void Close() {
    if (zip_close(zip_) != 0) throw Error("Cannot write the workbook \"" + path_ + "\".");
    // Clearing the handle stops the destructor from discarding an archive that zip_close has
    // already finished.
    zip_ = nullptr;
  }

 private:
  std::string path_;
  zip_t* zip_ = nullptr;
  std::list<std::string> parts_;  // kept in place until the archive is written
};

}  // namespace

double ExcelSerial(int year, int month, int day) {
  // Days from 1899-12-30, the day Excel's serial numbers count from after its 1900 leap day.
  auto days_from_civil = [](int y, int m, int d) {
    // Counts Jan and Feb as months of the previous year, so a leap day falls at the end of the
    // counted year.
    y -= m <= 2;
    // Floors the era for negative years, which plain integer division would round toward zero.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Day of a March-based year: March gives 0 and January gives (153 * 10 + 2) / 5 = 306.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The shift makes 1970-01-01 day 0.
    return era * 146097 + doe - 719468;
  };
  // 1970-01-01 gives 0 - (-25569) = 25569, and 1900-03-01 gives 61, both matching Excel's serials.
  return static_cast<double>(days_from_civil(year, month, day) - days_from_civil(1899, 12, 30));
}

void WriteXlsx(const std::string& path, const std::vector<Sheet>& sheets) {
  // Text to its position in strings. The vector keeps first-use order for the shared-string part.
  std::map<std::string, std::size_t> string_index;
  std::vector<std::string> strings;
  std::map<std::string, std::size_t> format_index;  // number format text -> cell format
  std::vector<std::string> formats;
  // Opened first, so a path that cannot be created fails before any XML is built.
  Archive archive(path);

  std::string types = std::string(kXmlHead) +
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                      "content-types\"><Default Extension=\"rels\" ContentType=\"application/"
                      "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                      "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
                      "sheet.main+xml\"/><Override PartName=\"/xl/styles.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
                      "styles+xml\"/><Override PartName=\"/xl/sharedStrings.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
                      "sharedStrings+xml\"/>";
  std::string workbook = std::string(kXmlHead) + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" +
                         kDocRelNs + "\"><sheets>";
  std::string workbook_rels = std::string(kXmlHead) + "<Relationships xmlns=\"" + kRelNs + "\">";
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    // The same 1-based number names the part, the sheetId and the rId, which keeps the three parts
    // in agreement.
    const std::string number = std::to_string(s + 1);
    types += "<Override PartName=\"/xl/worksheets/sheet" + number +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
             "worksheet+xml\"/>";
    workbook += "<sheet name=\"" + Escaped(sheets[s].name) + "\" sheetId=\"" + number +
                "\" r:id=\"rId" + number + "\"/>";
    workbook_rels += "<Relationship Id=\"rId" + number + "\" Type=\"" + kDocRelTypes +
                     "worksheet\" Target=\"worksheets/sheet" + number + ".xml\"/>";

    std::string sheet = std::string(kXmlHead) + "<worksheet xmlns=\"" + kMainNs + "\"><sheetData>";
    for (std::size_t r = 0; r < sheets[s].rows.size(); ++r) {
      sheet += "<row r=\"" + std::to_string(r + 1) + "\">";
      const auto& row = sheets[s].rows[r];
      for (std::size_t c = 0; c < row.size(); ++c) {
        // For example, c = 27 and r = 4 give "AB5".
        const std::string ref = ColumnName(c) + std::to_string(r + 1);
        if (const auto* text = std::get_if<std::string>(&row[c])) {
          // An existing text keeps its first index, so repeated texts share one table entry.
          auto [it, added] = string_index.emplace(*text, strings.size());
          if (added) strings.push_back(*text);
          sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(it->second) + "</v></c>";
        } else if (const auto* value = std::get_if<double>(&row[c])) {
          sheet += "<c r=\"" + ref + "\"><v>" + Number(*value) + "</v></c>";
        } else if (const auto* date = std::get_if<DateCell>(&row[c])) {
          // Style 1 is the second xf in cell_formats, the yyyy-mm-dd date format.
          sheet += "<c r=\"" + ref + "\" s=\"1\"><v>" + Number(date->serial) + "</v></c>";
        } else if (const auto* xml = std::get_if<XmlCell>(&row[c])) {
          sheet += "<c r=\"" + ref + "\"";
          if (!xml->format.empty()) {
            // Cell formats 0 and 1 are General and the date; each further format text adds one.
            auto [it, added] = format_index.emplace(xml->format, formats.size() + 2);
            if (added) formats.push_back(xml->format);
            sheet += " s=\"" + std::to_string(it->second) + "\"";
          }
          if (!xml->type.empty()) sheet += " t=\"" + xml->type + "\"";
          sheet += ">";
          if (!xml->formula.empty()) sheet += "<f>" + Escaped(xml->formula) + "</f>";
          // inlineStr holds the text inside the cell. "s" shares the string table the same way
          // text cells do. Any other type puts the escaped value directly in <v>.
          if (xml->type == "inlineStr") {
            sheet += "<is><t>" + Escaped(xml->value) + "</t></is>";
          } else if (xml->type == "s") {
            auto [it, added] = string_index.emplace(xml->value, strings.size());
            if (added) strings.push_back(xml->value);
            sheet += "<v>" + std::to_string(it->second) + "</v>";
          } else {
            sheet += "<v>" + Escaped(xml->value) + "</v>";
          }
          sheet += "</c>";
        }
      }
      sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    archive.Add("xl/worksheets/sheet" + number + ".xml", std::move(sheet));
  }
  types += "</Types>";
  workbook += "</sheets></workbook>";
  // Uses fixed Ids that cannot clash with the numbered rIdN of the sheets.
  workbook_rels += "<Relationship Id=\"rIdStyles\" Type=\"" + std::string(kDocRelTypes) +
                   "styles\" Target=\"styles.xml\"/><Relationship Id=\"rIdStrings\" Type=\"" +
                   kDocRelTypes + "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";

  // Holds each distinct text once, in first-use order, so its position equals the index written in
  // the sheets.
  std::string shared = std::string(kXmlHead) + "<sst xmlns=\"" + kMainNs + "\" count=\"" +
                       std::to_string(strings.size()) + "\" uniqueCount=\"" +
                       std::to_string(strings.size()) + "\">";
  for (const auto& text : strings)
    shared += "<si><t xml:space=\"preserve\">" + Escaped(text) + "</t></si>";
  shared += "</sst>";
  // Number format 164 is the date's; the formats of XML-level cells follow from 165.
  std::string number_formats = "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>";
  // This order is fixed: index 0 is General and index 1 is the date, matching the s="1" above and
  // the +2 offset of the extra formats.
  std::string cell_formats = "<xf/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/>";
  for (std::size_t f = 0; f < formats.size(); ++f) {
    // f = 0 gives numFmt 165 for cell format 2.
    const std::string id = std::to_string(165 + f);
    number_formats +=
        "<numFmt numFmtId=\"" + id + "\" formatCode=\"" + Escaped(formats[f]) + "\"/>";
    cell_formats += "<xf numFmtId=\"" + id + "\" applyNumberFormat=\"1\"/>";
  }
  // The numFmts count covers the date format plus each extra format, and cellXfs adds General on
  // top of that.
  std::string styles =
      std::string(kXmlHead) + "<styleSheet xmlns=\"" + kMainNs + "\"><numFmts count=\"" +
      std::to_string(formats.size() + 1) + "\">" + number_formats +
      "</numFmts><fonts count=\"1\"><font/></fonts>"
      "<fills count=\"1\"><fill/></fills><borders count=\"1\"><border/></borders>"
      "<cellStyleXfs count=\"1\"><xf/></cellStyleXfs><cellXfs count=\"" +
      std::to_string(formats.size() + 2) + "\">" + cell_formats + "</cellXfs></styleSheet>";

  archive.Add("[Content_Types].xml", std::move(types));
  archive.Add("_rels/.rels", std::string(kXmlHead) + "<Relationships xmlns=\"" + kRelNs +
                                 "\"><Relationship Id=\"rId1\" Type=\"" + kDocRelTypes +
                                 "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  archive.Add("xl/workbook.xml", std::move(workbook));
  archive.Add("xl/_rels/workbook.xml.rels", std::move(workbook_rels));
  archive.Add("xl/sharedStrings.xml", std::move(shared));
  archive.Add("xl/styles.xml", std::move(styles));
  // Every part is read and written here. A failure raises Error, and the handle is then discarded
  // by the destructor.
  archive.Close();
}

}  // namespace vellutab::workbook
