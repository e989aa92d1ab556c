/*
 * Runs single libcurl transfers whose answer is gathered in memory. WebGet and WebPostForm each
 * open a handle through OpenTransfer, attach an AnswerSink with ReceiveInto, and call Perform,
 * which turns any curl failure into Error. The sink's write callback caps the body at
 * kMaxAnswerBytes, and its progress callback ends the transfer once the caller's abandon flag is
 * set. Both callbacks find the sink through the user pointer, so the sink must outlive the perform
 * call. QueryEscape does not use curl.
 */
#include "periphery/web_request.h"

#include <memory>

#include "periphery/curl_transfer.h"
#include "platform/error.h"

namespace vellutab {
namespace {

// Receives the body for one transfer; `abandon` points at a flag the caller owns, and the sink
// only reads it.
struct AnswerSink {
  std::string body;
  const std::atomic<bool>* abandon = nullptr;

  static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<AnswerSink*>(user);
    const std::size_t bytes = size * count;
    // Returning fewer bytes than offered makes curl abort with a write error, so a body past the
    // cap fails the whole request instead of being cut short: with 1048570 bytes held, a 16-byte
    // chunk is refused.
    if (self->body.size() + bytes > kMaxAnswerBytes) return 0;
    self->body.append(data, bytes);
    return bytes;
  }

  // Polled by curl also while nothing arrives, so an abandoned request ends soon.
  static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* self = static_cast<AnswerSink*>(user);
    // A non-zero return makes curl abort the transfer, which Perform then raises as Error.
    return self->abandon != nullptr && self->abandon->load() ? 1 : 0;
  }
};

struct MimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

void ReceiveInto(CURL* c, AnswerSink& sink) {
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &AnswerSink::Write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &AnswerSink::Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);
  // Unless NOPROGRESS is cleared, curl never calls the progress function, and abandoning would
  // have no effect.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
}

void Perform(CURL* c, const char* error_text) {
  const CURLcode code = curl_easy_perform(c);
  if (code != CURLE_OK) throw Error(TransferFailure(code, error_text));
}

}  // namespace

TWebAnswer WebGet(const std::string& address, const std::atomic<bool>& abandon) {
  char error_text[CURL_ERROR_SIZE];
  const CurlHandle curl = OpenTransfer(address.c_str(), error_text);
  if (!curl) throw Error(TransferFailure(CURLE_FAILED_INIT, error_text));
  AnswerSink sink;
  sink.abandon = &abandon;
  ReceiveInto(curl.get(), sink);
  Perform(curl.get(), error_text);
  long status = 0;  // NOLINT(google-runtime-int): curl takes long
  // Read after a successful perform; any status, such as 404 or 500, is returned rather than
  // raised, since FAILONERROR is not set on this handle.
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  return {static_cast<int>(status), std::move(sink.body)};
}

std::string WebPostForm(const std::string& address, const std::vector<TFormPart>& parts) {
  char error_text[CURL_ERROR_SIZE];
  const CurlHandle curl = OpenTransfer(address.c_str(), error_text);
  if (!curl) throw Error(TransferFailure(CURLE_FAILED_INIT, error_text));
  CURL* c = curl.get();
  // MimeDeleter frees the form when this function leaves, whether it returns or throws, so the
  // form lives through the whole transfer.
  const std::unique_ptr<curl_mime, MimeDeleter> form(curl_mime_init(c));
  for (const TFormPart& field : parts) {
    curl_mimepart* part = curl_mime_addpart(form.get());
    curl_mime_name(part, field.Name.c_str());
    if (field.IsFile) {
      // A file that cannot be opened raises before any byte is sent.
      if (curl_mime_filedata(part, field.Value.c_str()) != CURLE_OK) {
        throw Error("Cannot open file \"" + field.Value + "\"");
      }
      curl_mime_type(part, field.ContentType.c_str());
    } else {
      curl_mime_data(part, field.Value.data(), field.Value.size());
      curl_mime_type(part, "text/plain; charset=UTF-8");
      curl_mime_encoder(part, "8bit");
    }
  }
  curl_easy_setopt(c, CURLOPT_MIMEPOST, form.get());
  // An HTTP status of 400 or above becomes a curl failure, so Perform raises instead of returning
  // an error page as the body.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  // This flag stays false, so a form post is never abandoned, but the shared progress callback
  // still needs a flag to read.
  const std::atomic<bool> never{false};
  AnswerSink sink;
  sink.abandon = &never;
  ReceiveInto(c, sink);
  Perform(c, error_text);
  return std::move(sink.body);
}

std::string QueryEscape(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    // Only the RFC 3986 unreserved characters pass through. The byte is tested unsigned, so UTF-8
    // bytes above 0x7F are escaped: a space gives "%20", and "é" (C3 A9) gives "%C3%A9".
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || ch == '-' || ch == '.' || ch == '_' ||
                       ch == '~';
    if (plain) {
      escaped += ch;
    } else {
      escaped += '%';
      // The high nibble, then the low nibble, as upper-case hex digits.
      escaped += kHex[byte >> 4U];
      escaped += kHex[byte & 0xFU];
    }
  }
  return escaped;
}

}  // namespace vellutab
