/*
 * Makes and caches the workbook the load benchmarks share by running a Python writer script as a
 * child process, and times the yardstick by reading the worksheet's deflate data straight out of
 * the zip package and inflating it with zlib. LoadWorkbook writes to a side file and renames it
 * only after the writer succeeds, so a half-written workbook never counts as cached.
 * InflateSeconds times with CpuSeconds, and the clock and peak-memory helpers below are the ones
 * the benchmarks themselves call.
 */
#include "load_workbook.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <zip.h>
#include <zlib.h>

namespace vellutab::bench {
namespace {

namespace fs = std::filesystem;

double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// True only when the spawn succeeds and the script exits with status 0; the script gets the output
// path and the row count as arguments.
bool RunWriter(const std::string& path, int rows) {
  std::string python = "/usr/bin/python3";
  std::string script = VELLUTAB_WORKBOOK_SCRIPT;
  std::string count = std::to_string(rows);
  std::string out = path;
  char* argv[] = {python.data(), script.data(), out.data(), count.data(), nullptr};
  pid_t child = 0;
  int status = 0;
  return ::posix_spawn(&child, python.c_str(), nullptr, nullptr, argv, environ) == 0 &&
         ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string LoadWorkbook(int rows) {
  const fs::path path =
      fs::path(VELLUTAB_BENCH_DATA) / ("workbook-" + std::to_string(rows) + ".xlsx");
  // A workbook already at the final path is reused as it is.
  if (fs::exists(path)) return path.string();
  fs::create_directories(path.parent_path());
  const std::string partial = path.string() + ".part.xlsx";
  if (!RunWriter(partial, rows)) return {};
  fs::rename(partial, path);
  return path.string();
}

double InflateSeconds(const std::string& path, const char* part, int runs) {
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) return 0;
    const zip_int64_t index = zip_name_locate(archive, part, 0);
    zip_file_t* file =
        index < 0 ? nullptr
                  : zip_fopen_index(archive, static_cast<zip_uint64_t>(index), ZIP_FL_COMPRESSED);
    if (file == nullptr) {
      zip_discard(archive);
      return 0;
    }
    // Starts after the archive and entry are open, so reading the zip directory is not timed.
    const double start = CpuSeconds();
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
        if (status != Z_OK && status != Z_STREAM_END) break;
        total += output.size() - stream.avail_out;
      }
      if (status != Z_OK && status != Z_STREAM_END) break;
    }
    inflateEnd(&stream);
    best = std::min(best, CpuSeconds() - start);
    zip_fclose(file);
    zip_discard(archive);
    // A run that inflates nothing returns 0, the same value an unopenable package or a missing
    // part gives.
    if (total == 0) return 0;
  }
  return best;
}

// CLOCK_PROCESS_CPUTIME_ID counts the CPU time of every thread of this process, not time spent
// waiting.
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

}  // namespace vellutab::bench
