#pragma once

#include <cstdint>
#include <string>

#include "engine/progress_monitor.h"

namespace vellutab {

// Fetches a file from an http or https address (following redirects to http or https only, with
// certificates verified and time-outs), reporting progress to a monitor.
//
// The body goes to a temporary file beside the target, which replaces the target only when the
// whole body arrived: a failed or stopped transfer leaves the target as it was.
class TFileDownloader {
 public:
  // Largest body accepted.
  static constexpr std::int64_t kMaxBytes = std::int64_t{2} << 30;

  // The monitor is not owned.
  void SetMonitor(TProgressMonitor* monitor) { monitor_ = monitor; }
  // Raises Error with the transfer's message when the transfer fails (also for an HTTP error
  // status or an address of another scheme). A stopped transfer raises nothing.
  void Download(const std::string& address, const std::string& file_name);
  // Ends the running transfer; it then counts as stopped.
  void Stop() { stopped_ = true; }
  bool Stopped() const { return stopped_; }

 private:
  friend struct DownloadCallbacks;

  void OnChunk(std::int64_t received, std::int64_t announced);

  TProgressMonitor* monitor_ = nullptr;
  bool stopped_ = false;
  bool started_ = false;
  std::int64_t size_ = 0;  // announced body size; 0 when unknown
  int step_ = 0;           // progress of a body of unknown size
};

}  // namespace vellutab
