// Opening a generated .xlsx of 1,000,000 rows x 10 columns (numbers, shared-string texts and dates)
// and reading every display text or every value text (through the view call, as the record reader
// does), measured against merely inflating its worksheet part with zlib in the same process, each
// the best of three runs. The counters report the inflate time, the ratios to it (CPU and
// wall-clock seconds) and the process's peak resident memory.
//
// The workbook is written once into the temporary folder and reused by later runs.
// VELLUTAB_BENCH_ROWS sets another row count (a smaller workbook suits a profiler run).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zip.h>
#include <zlib.h>

#include "excel/native/native_excel_object.h"
#include "excel/native/values_excel_object.h"
#include "platform/files.h"

namespace {

int RowCount() {
  const char* rows = std::getenv("VELLUTAB_BENCH_ROWS");
  const int count = rows != nullptr ? std::atoi(rows) : 0;
  return count > 0 ? count : 1'000'000;
}
const int kRows = RowCount();
constexpr int kStrings = 10'000;
constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The worksheet XML, produced row by row while libzip compresses it.
class SheetGenerator {
 public:
  void Reset() {
    row_ = 0;
    pending_ = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
               "<worksheet xmlns=\"" + kMainNs + "\"><dimension ref=\"A1:J" +
               std::to_string(kRows) + "\"/><sheetData>";
    at_ = 0;
  }

  std::size_t Read(char* out, std::size_t capacity) {
    std::size_t written = 0;
    while (written < capacity) {
      if (at_ == pending_.size()) {
        if (row_ > kRows) break;
        NextRow();
      }
      const std::size_t size = std::min(capacity - written, pending_.size() - at_);
      std::memcpy(out + written, pending_.data() + at_, size);
      written += size;
      at_ += size;
    }
    return written;
  }

  zip_error_t error{};

 private:
  void NextRow() {
    pending_.clear();
    at_ = 0;
    if (row_ == kRows) {
      pending_ = "</sheetData></worksheet>";
      ++row_;
      return;
    }
    const int r = ++row_;
    const std::string n = std::to_string(r);
    char line[640];
    std::snprintf(line, sizeof line,
                  "<row r=\"%d\" spans=\"1:10\">"
                  "<c r=\"A%s\"><v>%d</v></c>"
                  "<c r=\"B%s\"><v>%.2f</v></c>"
                  "<c r=\"C%s\" t=\"s\"><v>%d</v></c>"
                  "<c r=\"D%s\" s=\"1\"><v>%d</v></c>"
                  "<c r=\"E%s\" s=\"2\"><v>%.4f</v></c>"
                  "<c r=\"F%s\" t=\"s\"><v>%d</v></c>"
                  "<c r=\"G%s\"><v>%d</v></c>"
                  "<c r=\"H%s\" s=\"3\"><v>%.6f</v></c>"
                  "<c r=\"I%s\"><v>%.15g</v></c>"
                  "<c r=\"J%s\" t=\"s\"><v>%d</v></c></row>",
                  r, n.c_str(), r, n.c_str(), r * 1.25, n.c_str(), r % kStrings, n.c_str(),
                  36526 + r % 9000, n.c_str(), (r % 100000) / 7.0, n.c_str(), (r * 7) % kStrings,
                  n.c_str(), r % 1000, n.c_str(), 40000 + (r % 5000) + (r % 1440) / 1440.0,
                  n.c_str(), r / 3.0, n.c_str(), (r * 13) % kStrings);
    pending_ = line;
  }

  int row_ = 0;
  std::string pending_;
  std::size_t at_ = 0;
};

zip_int64_t GenerateSheet(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* generator = static_cast<SheetGenerator*>(user);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      generator->Reset();
      return 0;
    case ZIP_SOURCE_READ:
      return static_cast<zip_int64_t>(generator->Read(static_cast<char*>(data), length));
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&generator->error, data, length);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return -1;
  }
}

void AddText(zip_t* archive, const char* name, const std::string& content) {
  // libzip copies nothing: the texts stay in place (a deque never moves them) until zip_close.
  static std::deque<std::string> keep;
  keep.push_back(content);
  zip_file_add(archive, name, zip_source_buffer(archive, keep.back().data(), keep.back().size(), 0),
               ZIP_FL_OVERWRITE);
}

std::string Relationships(const std::string& body) {
  return "<?xml version=\"1.0\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         body + "</Relationships>";
}

std::string Relationship(const char* id, const char* kind, const char* target) {
  return std::string("<Relationship Id=\"") + id + "\" Type=\"" + kRelType + kind + "\" Target=\"" +
         target + "\"/>";
}

const std::string& BigWorkbook() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    const std::string file = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") +
                             "/vellutab_bench_" + std::to_string(kRows) + "x10.xlsx";
    if (vellutab::files::FileExists(file)) return file;
    const std::string partial = file + ".part";
    int error = 0;
    zip_t* archive = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) std::abort();
    AddText(archive, "[Content_Types].xml",
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    AddText(archive, "_rels/.rels",
            Relationships(Relationship("rId1", "officeDocument", "xl/workbook.xml")));
    AddText(archive, "xl/_rels/workbook.xml.rels",
            Relationships(Relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                          Relationship("rId2", "styles", "styles.xml") +
                          Relationship("rId3", "sharedStrings", "sharedStrings.xml")));
    AddText(archive, "xl/workbook.xml",
            std::string("<workbook xmlns=\"") + kMainNs +
                "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>"
                "</sheets></workbook>");
    AddText(archive, "xl/styles.xml",
            std::string("<styleSheet xmlns=\"") + kMainNs +
                "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" "
                "formatCode=\"yyyy\\-mm\\-dd\\ hh:mm\"/></numFmts><cellXfs count=\"4\">"
                "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"4\"/>"
                "<xf numFmtId=\"164\"/></cellXfs></styleSheet>");
    std::string strings = std::string("<sst xmlns=\"") + kMainNs + "\" uniqueCount=\"" +
                          std::to_string(kStrings) + "\">";
    for (int i = 0; i < kStrings; ++i)
      strings += "<si><t>customer " + std::to_string(i) + " &amp; sons</t></si>";
    AddText(archive, "xl/sharedStrings.xml", strings + "</sst>");
    static SheetGenerator generator;
    zip_source_t* sheet = zip_source_function(archive, GenerateSheet, &generator);
    zip_file_add(archive, "xl/worksheets/sheet1.xml", sheet, ZIP_FL_OVERWRITE);
    if (zip_close(archive) != 0) std::abort();
    std::rename(partial.c_str(), file.c_str());
    return file;
  }();
  return path;
}

double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Process CPU seconds (all threads): what a shared machine disturbs least. The reader inflates
// on a second thread while it parses, so its wall time is the figure a user sees; both are
// reported, both against the single-threaded inflate time.
double CpuSeconds() {
  return Seconds(CLOCK_PROCESS_CPUTIME_ID);
}
double WallSeconds() {
  return Seconds(CLOCK_MONOTONIC);
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Seconds to inflate the worksheet part alone (raw deflate through zlib, output discarded).
double InflateSeconds() {
  const std::string content = vellutab::files::ReadWholeFile(BigWorkbook());
  const double start = CpuSeconds();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(content.data(), content.size(), 0, &error);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  const zip_int64_t index = zip_name_locate(archive, "xl/worksheets/sheet1.xml", 0);
  zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), ZIP_FL_COMPRESSED);
  z_stream stream{};
  inflateInit2(&stream, -MAX_WBITS);
  std::vector<Bytef> input(64 << 10);
  std::vector<Bytef> output(256 << 10);
  std::uint64_t total = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    const zip_int64_t got = zip_fread(file, input.data(), input.size());
    if (got <= 0) break;
    stream.next_in = input.data();
    stream.avail_in = static_cast<uInt>(got);
    while (stream.avail_in > 0 && status != Z_STREAM_END) {
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(output.size());
      status = inflate(&stream, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END) std::abort();
      total += output.size() - stream.avail_out;
    }
  }
  inflateEnd(&stream);
  zip_fclose(file);
  zip_discard(archive);
  zip_error_fini(&error);
  benchmark::DoNotOptimize(total);
  return CpuSeconds() - start;
}

void BM_InflateWorksheetOnly(benchmark::State& state) {
  double seconds = 0;
  for (auto _ : state)
    seconds = InflateSeconds();
  state.counters["inflate_s"] = seconds;
}
BENCHMARK(BM_InflateWorksheetOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenXlsx(benchmark::State& state) {
  static const vellutab::LocaleSettings locale = *vellutab::BuiltInLocale("en-US");
  const std::string& path = BigWorkbook();
  for (auto _ : state) {
    vellutab::TNativeExcelObject book(locale);
    book.Load(path);
    benchmark::DoNotOptimize(book.TotalRowCount());
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_OpenXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

// Opens the workbook with `Book` and reads every cell's text as the record reader does.
template <typename Book>
void OpenXlsxAndReadTexts(benchmark::State& state) {
  static const vellutab::LocaleSettings locale = *vellutab::BuiltInLocale("en-US");
  const std::string& path = BigWorkbook();
  double inflate = 1e300;
  for (int i = 0; i < 3; ++i)
    inflate = std::min(inflate, InflateSeconds());
  // The best of the iterations, as for the inflate time: a shared machine only ever adds time.
  double open_seconds = 1e300;
  double total_seconds = 1e300;
  double open_wall = 1e300;
  double total_wall = 1e300;
  for (auto _ : state) {
    const double start = CpuSeconds();
    const double start_wall = WallSeconds();
    Book book(locale);
    book.Load(path);
    book.SelectSheet(0);
    open_seconds = std::min(open_seconds, CpuSeconds() - start);
    open_wall = std::min(open_wall, WallSeconds() - start_wall);
    std::size_t bytes = 0;
    const int rows = book.CurrentRowCount();  // a lookup by sheet name: once, not per row
    for (int row = 1; row <= rows; ++row) {
      for (int col = 1; col <= 10; ++col)
        bytes += book.CellDisplayTextView(row, col).size();
    }
    benchmark::DoNotOptimize(bytes);
    total_seconds = std::min(total_seconds, CpuSeconds() - start);
    total_wall = std::min(total_wall, WallSeconds() - start_wall);
  }
  state.counters["open_s"] = open_seconds;
  state.counters["open_and_read_s"] = total_seconds;
  state.counters["inflate_s"] = inflate;
  state.counters["open_ratio"] = open_seconds / inflate;
  state.counters["open_and_read_ratio"] = total_seconds / inflate;
  state.counters["open_wall_ratio"] = open_wall / inflate;
  state.counters["open_and_read_wall_ratio"] = total_wall / inflate;
  state.counters["peak_MB"] = PeakMegabytes();
}
// The display texts, and the value texts the program reads first.
void BM_OpenXlsxAndReadDisplayTexts(benchmark::State& state) {
  OpenXlsxAndReadTexts<vellutab::TNativeExcelObject>(state);
}
void BM_OpenXlsxAndReadValueTexts(benchmark::State& state) {
  OpenXlsxAndReadTexts<vellutab::TValuesExcelObject>(state);
}
BENCHMARK(BM_OpenXlsxAndReadDisplayTexts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenXlsxAndReadValueTexts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
