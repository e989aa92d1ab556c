#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace vellutab {

class SettingsStore;

// "major.minor.release.build" of the running program.
std::string FullVersionText();
// The first two dot-separated parts of a full version joined by "." ("3.2.0.1" gives "3.2").
std::string CurrentVersionText(std::string_view full_version);

// Addresses below the configured update server (an address ending in the folder that holds the
// endpoints; empty: no check is ever made, and both are empty).
std::string VersionCheckAddress(const std::string& server, const std::string& full_version);
std::string UpdateNewsAddress(const std::string& server);

struct TUpdateVerdict {
  std::string CurrentVersion;
  std::string LatestVersion;
  bool Available = false;
};

// What a check found. `answer` is the version endpoint's answer text (empty for a status other
// than 200), or nothing when the request failed; then the latest version is the current one.
// A newer version is available when the latest version text differs from the current one and
// reads as a number other than 0, always with "." as the decimal separator.
TUpdateVerdict IsUpdateAvailable(const std::string& current_version,
                                 const std::optional<std::string>& answer);

// The once-a-day rule of the start-up check, over "NotNotifyUpdate" and "CheckUpdateDate" of the
// product's settings key. Returns whether the check runs now; on the very first run it writes
// "False", and when no check date is stored yet it stores `now`'s date (the check is then not
// due).
bool StartupCheckDue(SettingsStore& store, std::chrono::system_clock::time_point now);
// Stores `now`'s local date as "CheckUpdateDate" ("yyyymmdd").
void StoreCheckDate(SettingsStore& store, std::chrono::system_clock::time_point now);
// "Do not remind me again": "NotNotifyUpdate" becomes "-1" or "0".
void StoreNotNotifyUpdate(SettingsStore& store, bool not_notify);

// One version request on a thread of its own, so that neither start-up nor the menu command
// waits for the network. `on_answer` runs on that thread with the answer IsUpdateAvailable takes,
// unless the request was abandoned first; it must not touch any window.
class TUpdateRequest {
 public:
  using AnswerHandler = std::function<void(const std::optional<std::string>& answer)>;
  TUpdateRequest(std::string address, AnswerHandler on_answer);
  TUpdateRequest(const TUpdateRequest&) = delete;
  TUpdateRequest& operator=(const TUpdateRequest&) = delete;
  // Abandons the request if it still runs; returns once its thread has ended (the transfer is
  // cut off within about a second).
  ~TUpdateRequest();

 private:
  std::atomic<bool> abandon_{false};
  std::thread thread_;
};

}  // namespace vellutab
