/*
 * Downloads a body into a private temporary file beside the target through libcurl, then renames
 * it over the target only after a complete, flushed transfer. DownloadCallbacks carries the file
 * descriptor, the byte count and the downloader into curl's write and progress callbacks. Write
 * counts bytes, refuses anything past kMaxBytes and reports each chunk through OnChunk, which sets
 * the monitor's range on the first chunk. A stop seen by either callback aborts the transfer,
 * after which Download removes the temporary file and returns without raising.
 */
#include "periphery/file_downloader.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/ui_messages.h"
#include "periphery/curl_transfer.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/paths.h"

namespace vellutab {

struct DownloadCallbacks {
  TFileDownloader* downloader;
  int fd;
  CURL* curl = nullptr;
  std::int64_t received = 0;
  bool write_failed = false;

  static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<DownloadCallbacks*>(user);
    const std::size_t bytes = size * count;
    // Returning fewer bytes than given makes curl abort the transfer with a write error.
    if (self->received + static_cast<std::int64_t>(bytes) > TFileDownloader::kMaxBytes) return 0;
    std::size_t done = 0;
    while (done < bytes) {
      const ssize_t written = ::write(self->fd, data + done, bytes - done);
      if (written <= 0) {
        self->write_failed = true;
        return 0;
      }
      done += static_cast<std::size_t>(written);
    }
    self->received += static_cast<std::int64_t>(bytes);
    // The length is known only for a body that is not sent in chunks; curl reports -1 otherwise.
    curl_off_t announced = -1;
    curl_easy_getinfo(self->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    self->downloader->OnChunk(self->received, announced);
    return self->downloader->stopped_ ? 0 : bytes;
  }

  // Ends the transfer as soon as a stop was asked for, also while no data arrives.
  static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<DownloadCallbacks*>(user)->downloader->stopped_ ? 1 : 0;
  }
};

void TFileDownloader::OnChunk(std::int64_t received, std::int64_t announced) {
  if (!started_) {
    started_ = true;
    // The announced length is fixed on the first chunk; without one the monitor uses a 0 to 100
    // scale.
    size_ = announced > 0 ? announced : 0;
    if (monitor_ != nullptr) {
      monitor_->SetMax(size_ > 0 ? static_cast<int>(std::min<std::int64_t>(size_, INT32_MAX))
                                 : 100);
      monitor_->StartTick = TickMs();
    }
  }
  if (monitor_ != nullptr) {
    if (size_ > 0) {
      monitor_->Progress(static_cast<int>(std::min<std::int64_t>(received, INT32_MAX)));
    } else {
      // For an unknown size, step_ climbs 5, 10, ..., 95, then drops to 80 before adding 5, so it
      // cycles through 85, 90 and 95 and reaches 100 only at Finish.
      if (step_ > 90) step_ = 80;
      step_ += 5;
      monitor_->Progress(step_);
    }
  }
  ProcessPendingMessages();
}

void TFileDownloader::Download(const std::string& address, const std::string& file_name) {
  stopped_ = false;
  started_ = false;
  size_ = 0;
  step_ = 0;
  if (monitor_ != nullptr) monitor_->Reset();

  // mkstemp replaces the six X with a unique suffix, so the temporary file lands in the target's
  // directory.
  std::string temp = file_name + ".download-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) throw Error("Cannot create file \"" + file_name + "\"");
  DownloadCallbacks callbacks{this, fd};

  char error_text[CURL_ERROR_SIZE];
  const CurlHandle curl = OpenTransfer(address.c_str(), error_text);
  CURLcode code = CURLE_FAILED_INIT;
  if (curl) {
    CURL* c = curl.get();
    callbacks.curl = c;
    // An HTTP error status fails the transfer instead of saving the error page; MAXFILESIZE lets
    // curl refuse a body announced as too large before it arrives.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &DownloadCallbacks::Write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &callbacks);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &DownloadCallbacks::Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &callbacks);
    // Progress callbacks are off by default; turning them on lets a stop end a transfer that
    // receives no data.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    code = curl_easy_perform(c);
  }
  // mkstemp makes the file private; a downloaded workbook is an ordinary file.
  const bool flushed = ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  ::close(fd);

  // A stop is handled before any failure code, because the abort it causes is itself reported by
  // curl as an error.
  if (stopped_) {
    ::unlink(temp.c_str());
    if (monitor_ != nullptr) {
      monitor_->Progress(0);
      monitor_->SetStatusText("Download Stopped.");
    }
    return;
  }
  std::string failure;
  // Checked in this order: transfer failure, then a failed write or flush, then the rename; each
  // removes the temporary file before raising.
  if (code != CURLE_OK) {
    failure = TransferFailure(code, error_text);
    if (callbacks.received >= kMaxBytes) failure = "The file is larger than the download limit";
  } else if (!flushed || callbacks.write_failed) {
    failure = "Cannot write file \"" + file_name + "\"";
  } else if (std::rename(temp.c_str(), file_name.c_str()) != 0) {
    failure = "Cannot replace file \"" + file_name + "\"";
  }
  if (!failure.empty()) {
    ::unlink(temp.c_str());
    if (monitor_ != nullptr) {
      monitor_->Progress(0);
      monitor_->SetStatusText("Download Failed.");
    }
    throw Error(failure);
  }
  if (monitor_ != nullptr) {
    monitor_->Finish(size_ > 0 ? static_cast<int>(std::min<std::int64_t>(size_, INT32_MAX)) : 100);
    monitor_->SetStatusText("Download Complete.");
  }
}

}  // namespace vellutab
