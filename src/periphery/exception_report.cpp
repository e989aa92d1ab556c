/*
 * Builds error reports as an ordered list of named text fields, each value passing through
 * HideSecrets before it is stored, so Field, FormParts, Send and SaveAs see only masked text.
 * MaskPasswordValues scans for password words followed by "=" or ":" and replaces the value with
 * asterisks, then HideSecrets replaces every occurrence of the stored-password key. Send posts the
 * fields as a form, with screenshot fields sent as files, and SaveAs writes them to a file
 * readable by its owner only.
 */
#include "periphery/exception_report.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/text.h"

namespace vellutab {
namespace {

constexpr std::string_view kMask = "*****";

bool ContainsNoCase(std::string_view text, std::string_view part) {
  return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         }) != text.end();
}

bool IsNameChar(char ch) {
  return std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '_';
}

// Length of a password word ("password", "pwd", "passwd", any case) at `at`, or 0.
std::size_t PasswordWordAt(std::string_view text, std::size_t at) {
  static constexpr std::array<std::string_view, 3> kWords{"password", "passwd", "pwd"};
  for (const std::string_view word : kWords) {
    if (at + word.size() > text.size()) continue;
    if (text::SameText(text.substr(at, word.size()), word)) return word.size();
  }
  return 0;
}

// Masks what follows "password" and its kin ("DBPassword", "PasswordKey" too) when an "=" or ":"
// assigns it, up to the end of the value (";", "&", a quote, a blank or the end of the line).
std::string MaskPasswordValues(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t word = PasswordWordAt(text, i);
    if (word == 0) {
      out += text[i++];
      continue;
    }
    std::size_t j = i + word;
    // The rest of a longer name is taken in, so "PasswordKey" counts as one word.
    while (j < text.size() && IsNameChar(text[j]))
      ++j;  // "PasswordKey", "Password2"
    std::size_t k = j;
    while (k < text.size() && text[k] == ' ')
      ++k;
    // Without an assignment the word is copied unchanged and scanning resumes after it, e.g.
    // "Password2 is" stays as it is.
    if (k >= text.size() || (text[k] != '=' && text[k] != ':')) {
      out.append(text.substr(i, j - i));
      i = j;
      continue;
    }
    ++k;
    while (k < text.size() && text[k] == ' ')
      ++k;
    // The name, the separator and the blanks around it are kept and only the value is masked, e.g.
    // "pwd = secret&x" becomes "pwd = *****&x".
    out.append(text.substr(i, k - i));
    std::size_t end = k;
    while (end < text.size() &&
           std::string_view(";&\"' \t\r\n").find(text[end]) == std::string_view::npos) {
      ++end;
    }
    // An empty value, as in "pwd=;", gets no mask.
    if (end > k) out += kMask;
    i = end;
  }
  return out;
}

}  // namespace

std::string ShownMessage(const std::string& message) {
  // Checked in this order, so a message that starts with "Assertion failure" and also names UniDAC
  // is shown as an assertion.
  if (message.starts_with("Assertion failure")) return "Assertion failure";
  if (message.starts_with("Access violation")) return "Memory Error";
  if (message.find("UniDAC") != std::string::npos) return "Database Error";
  return message;
}

std::string HideSecrets(std::string_view text, std::string_view password_key) {
  std::string out = MaskPasswordValues(text);
  if (password_key.empty()) return out;
  // The search resumes after the inserted mask, so a key found again inside the mask text cannot
  // be replaced without end.
  for (std::size_t at = out.find(password_key); at != std::string::npos;
       at = out.find(password_key, at + kMask.size())) {
    out.replace(at, password_key.size(), kMask);
  }
  return out;
}

TExceptionReport::TExceptionReport(const std::string& message, const TReportFacts& facts,
                                   const std::string& password_key)
    : password_key_(password_key) {
  SetField("app_name", "Vellutab");
  SetField("os_version", facts.OsVersion);
  SetField("app_version", facts.AppVersion);
  SetField("access_version", facts.AccessVersion);
  SetField("excel_version", facts.ExcelVersion);
  SetField("info", "Exception: " + message + "\r\n\r\nSystem Info: " + facts.SystemInfo);
  SetField("msg", message);
}

void TExceptionReport::SetField(std::string_view name, const std::string& value) {
  const auto field = std::find_if(fields_.begin(), fields_.end(),
                                  [name](const TReportField& f) { return f.Name == name; });
  // Values are masked before they are stored, so reading a field back gives the masked text, not
  // what was passed in.
  if (value.empty()) {
    if (field != fields_.end()) fields_.erase(field);
    return;
  }
  std::string kept = HideSecrets(value, password_key_);
  if (field != fields_.end()) {
    field->Value = std::move(kept);
    return;
  }
  fields_.push_back({std::string(name), std::move(kept)});
}

std::string TExceptionReport::Field(std::string_view name) const {
  for (const TReportField& field : fields_) {
    if (field.Name == name) return field.Value;
  }
  return {};
}

std::string ScreenshotContentType(std::string_view path) {
  // The whole path is searched and "jpg" is tried before "gif" and "png", e.g. "shot.png" gives
  // "mime/png".
  if (path.find("jpg") != std::string_view::npos) return "mime/jpeg";
  if (path.find("gif") != std::string_view::npos) return "mime/gif";
  if (path.find("png") != std::string_view::npos) return "mime/png";
  return {};
}

std::vector<TFormPart> TExceptionReport::FormParts() const {
  std::vector<TFormPart> parts;
  for (const TReportField& field : fields_) {
    if (ContainsNoCase(field.Name, "screenshot")) {
      parts.push_back({field.Name, field.Value, true, ScreenshotContentType(field.Value)});
    } else {
      parts.push_back({field.Name, field.Value, false, {}});
    }
  }
  return parts;
}

std::string TExceptionReport::Send(const std::string& server) const {
  std::string address = server;
  // An empty server stays empty, so the post goes to "report_exception.php" alone.
  if (!address.empty() && address.back() != '/') address += '/';
  return WebPostForm(address + "report_exception.php", FormParts());
}

void TExceptionReport::SaveAs(const std::string& file_name) const {
  std::string text;
  for (const TReportField& field : fields_) {
    text += field.Name + ":\n" + field.Value + "\n\n";
  }
  // The log in a report is the user's business: the file is private.
  const int fd = ::open(file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // fchmod is needed because the mode given to open applies only when the file is created; an
  // existing file keeps its old permissions.
  if (fd < 0 || ::fchmod(fd, 0600) != 0) {
    if (fd >= 0) ::close(fd);
    throw Error("Cannot create file \"" + file_name + "\"");
  }
  std::size_t done = 0;
  // write may store fewer bytes than asked, so the loop sends the rest; an error or a zero result
  // stops it and the check below raises Error.
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written <= 0) break;
    done += static_cast<std::size_t>(written);
  }
  // close is checked as well, since a write error can surface only when the file is closed.
  const bool closed = ::close(fd) == 0;
  if (done < text.size() || !closed) throw Error("Cannot write file \"" + file_name + "\"");
}

}  // namespace vellutab
