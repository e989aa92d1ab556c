#pragma once

#include <memory>

#include <curl/curl.h>

// What every transfer of this program shares: libcurl set up once per process, and a handle that
// speaks http and https only (also on redirects), verifies certificates and gives up on a server
// that does not connect or stalls.
namespace vellutab {

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// A new handle for `address` with those settings; `error_text` (CURL_ERROR_SIZE characters,
// owned by the caller) receives the message of a failure. Null when libcurl cannot make one.
CurlHandle OpenTransfer(const char* address, char* error_text);

// The message of a failed transfer: the error text when curl wrote one, else the code's text.
const char* TransferFailure(CURLcode code, const char* error_text);

}  // namespace vellutab
