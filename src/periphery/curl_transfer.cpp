/*
 * Sets up libcurl once per process and opens easy handles with shared settings: http and https
 * only, up to 10 redirects, connect and stall time-outs, and a caller's error buffer that
 * TransferFailure reads after the transfer.
 */
#include "periphery/curl_transfer.h"

namespace vellutab {
namespace {

constexpr long kConnectTimeoutSeconds = 30;  // NOLINT(google-runtime-int): curl takes long
constexpr long kStallSeconds = 60;           // NOLINT(google-runtime-int)

void EnsureCurl() {
  // A function-local static is initialised once even when threads race, so curl_global_init runs a
  // single time.
  static const bool initialised = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)initialised;
}

}  // namespace

CurlHandle OpenTransfer(const char* address, char* error_text) {
  EnsureCurl();
  // Cleared first so that an empty buffer after the transfer means curl wrote no message.
  error_text[0] = '\0';
  CurlHandle curl(curl_easy_init());
  if (!curl) return curl;
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, address);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  // Together with the next line: a transfer that moves less than 1 byte per second for 60 seconds
  // is aborted.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  // Signals are no way to time out a transfer on a thread other than the main one.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  return curl;
}

const char* TransferFailure(CURLcode code, const char* error_text) {
  return error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
}

}  // namespace vellutab
