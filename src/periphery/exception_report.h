#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "periphery/web_request.h"

namespace vellutab {

// The short text the report window shows for an error message: "Assertion failure",
// "Memory Error" or "Database Error" for messages of those kinds, otherwise the message itself.
std::string ShownMessage(const std::string& message);

// What the report tells about the machine and the program.
struct TReportFacts {
  std::string OsVersion;
  std::string AppVersion;     // the program's full version and its platform
  std::string AccessVersion;  // version and bitness of the recorded Access and Excel programs
  std::string ExcelVersion;
  std::string SystemInfo;
};

struct TReportField {
  std::string Name;
  std::string Value;
};

// An error report: an ordered list of name=value fields. Nothing secret enters it: every value is
// stripped of password assignments ("password=...", "pwd: ...") and of the stored-password key
// text before it is kept.
class TExceptionReport {
 public:
  // The fields "app_name" to "msg" for the message.
  TExceptionReport(const std::string& message, const TReportFacts& facts,
                   const std::string& password_key);

  // Sets a field, appending it when new; an empty value removes it.
  void SetField(std::string_view name, const std::string& value);
  // The value of a field; empty when it is not in the report.
  std::string Field(std::string_view name) const;
  const std::vector<TReportField>& Fields() const { return fields_; }

  // The fields as form parts: a field whose name contains "screenshot" (any case) sends the file
  // its value names, every other field its text.
  std::vector<TFormPart> FormParts() const;
  // POSTs the report to "report_exception.php" below `server` and returns the answer text.
  // Raises Error when sending fails.
  std::string Send(const std::string& server) const;
  // Writes the fields as text to `file_name` (readable by its owner only), for a user who sends
  // it by mail. Raises Error when the file cannot be written.
  void SaveAs(const std::string& file_name) const;

 private:
  std::vector<TReportField> fields_;
  std::string password_key_;
};

// The content type of a screenshot file by its path: "mime/jpeg", "mime/gif" or "mime/png" for a
// path containing "jpg", "gif" or "png"; empty for any other.
std::string ScreenshotContentType(std::string_view path);

// `text` with the values of password assignments and every occurrence of `password_key` masked.
std::string HideSecrets(std::string_view text, std::string_view password_key);

}  // namespace vellutab
