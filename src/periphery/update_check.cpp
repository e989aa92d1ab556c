/*
 * Builds the update-check and news addresses, judges a server's version answer against the running
 * version, and keeps the notify setting and the last check day in the settings store. A
 * TUpdateRequest runs the check's GET on its own thread. The caller decides with StartupCheckDue,
 * gives VersionCheckAddress to a TUpdateRequest, and passes the answer its handler receives to
 * IsUpdateAvailable.
 */
#include "periphery/update_check.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "periphery/web_request.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/program_config.h"
#include "platform/program_file.h"
#include "platform/settings_store.h"
#include "platform/text.h"

namespace vellutab {
namespace {

constexpr std::string_view kNotNotifyUpdate = "NotNotifyUpdate";
constexpr std::string_view kCheckUpdateDate = "CheckUpdateDate";
constexpr std::string_view kProduct = "Vellutab";

// An empty server gives an empty address; a server without a trailing "/" gets one before the
// endpoint.
std::string Below(const std::string& server, std::string_view endpoint) {
  if (server.empty()) return {};
  std::string address = server;
  if (address.back() != '/') address += '/';
  address += endpoint;
  return address;
}

// The number a version text stands for; 0 for text that is no number.
double VersionNumber(std::string_view text) {
  double value = 0;
  // The whole text must be a plain decimal: "2.5" gives 2.5, while "2.5.1", "" or "abc" give 0.
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0;
  return value;
}

// Local midnight of a "yyyymmdd" text; nothing when the text is no such date.
std::optional<std::chrono::local_seconds> MidnightOf(std::string_view stamp) {
  if (stamp.size() != 8) return std::nullopt;
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  const char* text = stamp.data();
  // Each part must use all of its digits; date.ok then rejects a month of 13 or a day of 0.
  if (std::from_chars(text, text + 4, year).ptr != text + 4 ||
      std::from_chars(text + 4, text + 6, month).ptr != text + 6 ||
      std::from_chars(text + 6, text + 8, day).ptr != text + 8) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                         std::chrono::day{day}};
  if (!date.ok()) return std::nullopt;
  return std::chrono::local_days{date};
}

}  // namespace

std::string FullVersionText() {
  const ProgramVersionNumbers version = ProgramVersion();
  char text[64];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", version.Major, version.Minor, version.Release,
                version.Build);
  return text;
}

std::string CurrentVersionText(std::string_view full_version) {
  const std::size_t first = full_version.find('.');
  const std::string_view major = full_version.substr(0, first);
  if (first == std::string_view::npos) return std::string(major) + ".";
  const std::string_view rest = full_version.substr(first + 1);
  return std::string(major) + "." + std::string(rest.substr(0, rest.find('.')));
}

std::string VersionCheckAddress(const std::string& server, const std::string& full_version) {
  if (server.empty()) return {};
  // The user text the endpoint takes stays empty: nothing about the user leaves the machine.
  return Below(server, "versioncheck.php") + "?product=" + std::string(kProduct) +
         "&version=" + QueryEscape(full_version) + "&username=";
}

std::string UpdateNewsAddress(const std::string& server) {
  if (server.empty()) return {};
  return Below(server, "update_news.php") + "?product=" + std::string(kProduct);
}

TUpdateVerdict IsUpdateAvailable(const std::string& current_version,
                                 const std::optional<std::string>& answer) {
  TUpdateVerdict verdict{current_version, current_version, false};
  if (!answer) return verdict;
  // A server may end its answer with a line break; the version is the text around it.
  verdict.LatestVersion = std::string(text::Trim(*answer));
  // Any differing text that is a number counts as available, whether it is higher or lower than
  // the current one; the empty body kept for a non-200 answer gives 0 and so no update.
  verdict.Available =
      VersionNumber(verdict.LatestVersion) != 0 && verdict.LatestVersion != verdict.CurrentVersion;
  return verdict;
}

bool StartupCheckDue(SettingsStore& store, std::chrono::system_clock::time_point now) {
  const std::string not_notify = store.ReadOrCreate(kProductKey, kNotNotifyUpdate);
  // On first run the setting is created as "False" and a check is due at once.
  if (not_notify.empty()) {
    store.WriteValue(kProductKey, kNotNotifyUpdate, "False");
    return true;
  }
  if (TextToBool(not_notify)) return false;
  const std::string stamp = store.ReadOrCreate(kProductKey, kCheckUpdateDate);
  // With no stored day yet, today is stored and the check waits.
  if (stamp.empty()) {
    StoreCheckDate(store, now);
    return false;
  }
  // A stored text that is no date cannot hold a check back.
  const std::optional<std::chrono::local_seconds> midnight = MidnightOf(stamp);
  // Due once more than a day has passed since midnight of the stored day, e.g. 30 hours later.
  return !midnight || LocalSeconds(now) - *midnight > std::chrono::days{1};
}

void StoreCheckDate(SettingsStore& store, std::chrono::system_clock::time_point now) {
  store.WriteValue(kProductKey, kCheckUpdateDate, DateStamp(now));
}

void StoreNotNotifyUpdate(SettingsStore& store, bool not_notify) {
  store.WriteValue(kProductKey, kNotNotifyUpdate, BoolToText(not_notify));
}

TUpdateRequest::TUpdateRequest(std::string address, AnswerHandler on_answer)
    : thread_([this, address = std::move(address), on_answer = std::move(on_answer)] {
        std::optional<std::string> answer;
        try {
          TWebAnswer reply = WebGet(address, abandon_);
          // A non-200 status yields an empty string, while an Error leaves no answer at all, so
          // the handler can tell a reply from a failed request.
          answer = reply.Status == 200 ? std::move(reply.Body) : std::string();
        } catch (const Error&) {
          // A failed check is no news: the latest version stays the current one.
        }
        if (!abandon_) on_answer(answer);
      }) {}

TUpdateRequest::~TUpdateRequest() {
  // abandon_ is passed to WebGet and checked before the handler, so setting it first keeps a
  // handler not yet reached from running; join then waits for the thread to end.
  abandon_ = true;
  thread_.join();
}

}  // namespace vellutab
