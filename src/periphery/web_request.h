#pragma once

#include <atomic>
#include <string>
#include <vector>

// Small requests to the maker's web endpoints: the answer is kept in memory (at most
// kMaxAnswerBytes), over http or https only, with certificates verified.
namespace vellutab {

inline constexpr std::size_t kMaxAnswerBytes = std::size_t{1} << 20;

struct TWebAnswer {
  int Status = 0;
  std::string Body;
};

// GETs `address`. Raises Error with the transfer's message when no answer arrives, or when
// `abandon` (read from any thread) becomes true during the transfer.
TWebAnswer WebGet(const std::string& address, const std::atomic<bool>& abandon);

// One part of a multipart/form-data body. A file part sends the file at Value, under its file
// name, with ContentType; a text part sends Value as UTF-8 text with 8-bit transfer encoding.
struct TFormPart {
  std::string Name;
  std::string Value;
  bool IsFile = false;
  std::string ContentType;  // of a file part
};

// POSTs the parts, in order, as multipart/form-data and returns the response body. Raises Error
// with the transfer's message when it fails or the server answers with an error status.
std::string WebPostForm(const std::string& address, const std::vector<TFormPart>& parts);

// `text` with every byte other than letters, digits and "-._~" written as %XX, for a query value.
std::string QueryEscape(const std::string& text);

}  // namespace vellutab
