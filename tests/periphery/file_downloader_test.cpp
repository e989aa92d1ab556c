/*
 * Tests for TFileDownloader against a loopback HTTP server. Each case builds a fresh temporary
 * folder whose target file already holds "previous", so a test can tell whether a download
 * replaced it. RecordingMonitor captures every progress report and status text. Its on_progress
 * hook lets a test act in the middle of a transfer. The tests cover a known-length body reached
 * through a redirect, a chunked body of unknown length, failing addresses, and a stop issued from
 * inside a progress callback.
 */
#include "periphery/file_downloader.h"

#include <functional>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::LoopbackServer;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Records what the downloader tells it.
class RecordingMonitor : public TProgressMonitor {
 public:
  void SetMax(int total) override { max = total; }
  // Each report is appended in order before the hook runs, so the hook fires once per report, from
  // within Download itself.
  void Progress(int count) override {
    progress.push_back(count);
    if (on_progress) on_progress();
  }
  void Finish(int count) override { finished = count; }
  // Clears only the recorded history, so progress holds the reports made after the latest reset.
  void Reset() override { progress.clear(); }
  void SetMessage(const std::string&) override {}
  void SetStatusText(const std::string& text) override { status = text; }

  int max = 0;
  // -1 marks that Finish was never called, which differs from a real final count of zero.
  int finished = -1;
  std::vector<int> progress;
  std::string status;
  std::function<void()> on_progress;
};

struct DownloadCase {
  TempDir dir;
  RecordingMonitor monitor;
  TFileDownloader downloader;
  // Members are built in declaration order, so dir exists before this body writes the baseline
  // file that the failure and stop tests compare against.
  DownloadCase() {
    downloader.SetMonitor(&monitor);
    WriteFile(dir.File("book.xlsx"), "previous");
  }
  std::string Target() const { return dir.File("book.xlsx"); }
};

TEST(FileDownloader, KnownSizeBodyReplacesTheFile) {
  LoopbackServer server;
  DownloadCase c;
  // /ok answers with the five-byte body "hello", so the total, the last report and the final count
  // all read 5.
  c.downloader.Download(server.Url("/redirect"), c.Target());  // redirects to /ok
  EXPECT_EQ(ReadFile(c.Target()), "hello");
  EXPECT_EQ(c.monitor.max, 5);
  EXPECT_EQ(c.monitor.progress.back(), 5);
  EXPECT_EQ(c.monitor.finished, 5);
  EXPECT_EQ(c.monitor.status, "Download Complete.");
}

TEST(FileDownloader, UnknownSizeStepsUpByFiveAndCyclesBelowOneHundred) {
  LoopbackServer server;
  DownloadCase c;
  c.downloader.Download(server.Url("/chunked"), c.Target());
  EXPECT_EQ(ReadFile(c.Target()), std::string(30, 'x'));
  EXPECT_EQ(c.monitor.max, 100);
  int expected = 0;
  for (const int value : c.monitor.progress) {
    // The expected run is 5, 10, …, 95, then 85, 90, 95 repeating: once the value passes 90 it
    // drops to 80 before the next step, so a report never reaches 100 and only Finish does.
    if (expected > 90) expected = 80;
    expected += 5;
    EXPECT_EQ(value, expected);
  }
  EXPECT_EQ(c.monitor.finished, 100);
}

TEST(FileDownloader, FailuresLeaveTheFileAsItWas) {
  LoopbackServer server;
  // Both paths must raise Error, keep the old contents and report failure in the status text.
  for (const char* path : {"/missing", "/to-file"}) {
    SCOPED_TRACE(path);
    DownloadCase c;
    EXPECT_THROW(c.downloader.Download(server.Url(path), c.Target()), Error);
    EXPECT_EQ(ReadFile(c.Target()), "previous");
    EXPECT_EQ(c.monitor.status, "Download Failed.");
  }
  DownloadCase c;
  // A file: address is refused as well; only the file contents are checked here, not the status.
  EXPECT_THROW(c.downloader.Download("file:///etc/hostname", c.Target()), Error);
  EXPECT_EQ(ReadFile(c.Target()), "previous");
}

TEST(FileDownloader, StopEndsTheTransferAndKeepsTheOldFile) {
  LoopbackServer server;
  DownloadCase c;
  // Stop is called from the first progress report. Download then returns without throwing, and the
  // partial body never replaces the target.
  c.monitor.on_progress = [&] { c.downloader.Stop(); };
  EXPECT_NO_THROW(c.downloader.Download(server.Url("/slow"), c.Target()));
  EXPECT_TRUE(c.downloader.Stopped());
  EXPECT_EQ(c.monitor.status, "Download Stopped.");
  EXPECT_EQ(ReadFile(c.Target()), "previous");
}

}  // namespace
}  // namespace vellutab
