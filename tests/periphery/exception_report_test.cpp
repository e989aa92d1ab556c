/*
 * Tests of the exception report. It is built from a message, facts about the system and a key to
 * hide. It holds ordered named fields, masks secrets in every field value, and either posts the
 * fields as a multipart form to a report URL or saves them as text readable only by the owner. A
 * loopback HTTP server records each request so the posted parts can be checked one by one.
 */
#include "periphery/exception_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/error.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::LoopbackServer;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Five facts in the order the constructor takes them. The fourth is empty, and the report leaves
// such a field out. The last contains a CRLF to show that multi-line values survive.
TReportFacts Facts() {
  return {"Debian GNU/Linux 12", "1.0.0.5 (x86)", "v16.0.1 build 2 (x64)", "", "Linux\r\nmore"};
}

std::vector<std::string> NamesOf(const TExceptionReport& report) {
  std::vector<std::string> names;
  for (const TReportField& field : report.Fields())
    names.push_back(field.Name);
  return names;
}

// Only the exact prefix "Access violation" is renamed, since the lower-case form and a mid-text
// match stay as they are. "UniDAC" anywhere marks a database error, and an assertion loses its
// file and line.
TEST(ExceptionReport, ShownMessageNamesTheKindOfSomeErrors) {
  for (const auto& [message, shown] : {
           std::pair{"Assertion failure (x.cpp, line 3)", "Assertion failure"},
           {"Access violation at address 0", "Memory Error"},
           {"UniDAC: cannot connect", "Database Error"},
           {"The UniDAC driver failed", "Database Error"},
           {"access violation at address 0", "access violation at address 0"},
           {"Not an Access violation", "Not an Access violation"},
           {"File is locked", "File is locked"},
       }) {
    EXPECT_EQ(ShownMessage(message), shown) << message;
  }
}

// The info field combines the message and the system info. SetField on a new name appends it at
// the end, while setting an existing name replaces the value in place.
TEST(ExceptionReport, FieldsComeInOrderAndEmptyOnesAreLeftOut) {
  TExceptionReport report("Access violation at address 0", Facts(), "");
  EXPECT_EQ(NamesOf(report), (std::vector<std::string>{"app_name", "os_version", "app_version",
                                                       "access_version", "info", "msg"}));
  EXPECT_EQ(report.Field("app_name"), "Vellutab");
  EXPECT_EQ(report.Field("msg"), "Access violation at address 0");
  EXPECT_EQ(report.Field("info"),
            "Exception: Access violation at address 0\r\n\r\nSystem Info: Linux\r\nmore");
  report.SetField("keyword", "office_engine");
  report.SetField("screenshot", "/tmp/screenshot.jpg");
  report.SetField("log", "line");
  report.SetField("screenshot", "");  // unchecked at sending
  report.SetField("log", "line 2");
  EXPECT_EQ(NamesOf(report).back(), "log");
  EXPECT_EQ(report.Field("log"), "line 2");
  EXPECT_EQ(report.Field("screenshot"), "");
  // Eight form parts: the six initial fields plus keyword and log. The emptied screenshot gives
  // none.
  EXPECT_EQ(report.FormParts().size(), 8U);
}

// Values after Password, PWD or DBPassword are masked in any case and with "=", ":" or spaces.
// Quotes are kept, and every occurrence of the given key is masked. Text that merely contains
// "password" or "pwd" is left alone.
TEST(ExceptionReport, SecretsNeverEnterTheReport) {
  for (const auto& [text, kept] : {
           std::pair{"database=a.mdb;Password=hunter2;user=x",
                     "database=a.mdb;Password=*****;user=x"},
           {"PWD = hunter2 rest", "PWD = ***** rest"},
           {"DBPassword:hunter2\r\nnext", "DBPassword:*****\r\nnext"},
           {"PasswordKey=\"r7Kq!\"", "PasswordKey=\"*****\""},
           {"key r7Kq! twice r7Kq!", "key ***** twice *****"},
           {"Wrong password.", "Wrong password."},
           {"/home/u/pwdfile.txt: denied", "/home/u/pwdfile.txt: denied"},
       }) {
    EXPECT_EQ(HideSecrets(text, "r7Kq!"), kept) << text;
  }
  // Masking also covers the message and fields set after construction.
  TExceptionReport report("Cannot open a.mdb with password=hunter2", Facts(), "r7Kq!");
  report.SetField("log", "[info] key r7Kq!\r\n[error] Password=hunter2");
  for (const TReportField& field : report.Fields()) {
    EXPECT_EQ(field.Value.find("hunter2"), std::string::npos) << field.Name;
    EXPECT_EQ(field.Value.find("r7Kq!"), std::string::npos) << field.Name;
  }
}

// The content type follows the extension, and an unrecognised one gives an empty type.
TEST(ExceptionReport, ScreenshotContentTypeFollowsThePath) {
  for (const auto& [path, type] : {std::pair{"/a/screenshot.jpg", "mime/jpeg"},
                                   {"/a/shot.gif", "mime/gif"},
                                   {"/a/shot.png", "mime/png"},
                                   {"/a/shot.bmp", ""}}) {
    EXPECT_EQ(ScreenshotContentType(path), type) << path;
  }
}

// The parts of a multipart/form-data body, each as its header block and its content.
std::vector<std::pair<std::string, std::string>> PartsOf(const LoopbackServer::Request& request) {
  const std::size_t at = request.head.find("boundary=");
  const std::string boundary =
      "--" + request.head.substr(at + 9, request.head.find("\r\n", at) - at - 9);
  std::vector<std::pair<std::string, std::string>> parts;
  std::size_t start = request.body.find(boundary);
  while (start != std::string::npos) {
    start += boundary.size();
    if (request.body.compare(start, 2, "--") == 0) break;
    const std::size_t next = request.body.find(boundary, start);
    const std::string part = request.body.substr(start + 2, next - start - 4);  // CR LF around
    const std::size_t blank = part.find("\r\n\r\n");
    // The blank line splits a part into its header block and content, and the 4 skips that CRLF
    // pair.
    parts.emplace_back(part.substr(0, blank), part.substr(blank + 4));
    start = next;
  }
  return parts;
}

TEST(ExceptionReport, SendsEveryFieldAsAPartOfAFormPost) {
  LoopbackServer server;
  server.On("/errors/report_exception.php", LoopbackServer::Ok("<p>Known problem</p>"));
  const TempDir dir;
  const std::string screenshot = dir.File("screenshot.jpg");
  // The explicit length keeps the embedded zero bytes that a plain literal would cut off.
  const std::string jpeg("\xFF\xD8\xFF\xE0\0\x10JFIF\0\xFF\xD9", 14);
  WriteFile(screenshot, jpeg);
  TExceptionReport report("Fehler: Datei größer als erlaubt", Facts(), "");
  report.SetField("keyword", "office_engine");
  report.SetField("screenshot", screenshot);
  report.SetField("log", "[error]\tfirst\r\n[error]\tsecond\r\n");

  // Send appends "report_exception.php" to the given URL and returns the response body unchanged.
  EXPECT_EQ(report.Send(server.Url("/errors")), "<p>Known problem</p>");

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/errors/report_exception.php");
  EXPECT_NE(requests[0].head.find("Content-Type: multipart/form-data; boundary="),
            std::string::npos);
  const auto parts = PartsOf(requests[0]);
  // One part per field, in the same order as Fields(), with text fields sent as UTF-8 and 8bit.
  // The screenshot instead goes as a named file whose type comes from ScreenshotContentType.
  ASSERT_EQ(parts.size(), report.Fields().size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const TReportField& field = report.Fields()[i];
    const auto& [head, content] = parts[i];
    SCOPED_TRACE(field.Name);
    EXPECT_NE(head.find("Content-Disposition: form-data; name=\"" + field.Name + "\""),
              std::string::npos)
        << head;
    if (field.Name == "screenshot") {
      EXPECT_NE(head.find("filename=\"screenshot.jpg\""), std::string::npos) << head;
      EXPECT_NE(head.find("Content-Type: mime/jpeg"), std::string::npos) << head;
      EXPECT_EQ(content, jpeg);
    } else {
      EXPECT_NE(head.find("Content-Type: text/plain; charset=UTF-8"), std::string::npos) << head;
      EXPECT_NE(head.find("Content-Transfer-Encoding: 8bit"), std::string::npos) << head;
      EXPECT_EQ(content, field.Value);
    }
  }
}

TEST(ExceptionReport, FailuresToSendRaiseTheirMessage) {
  LoopbackServer server;
  TExceptionReport report("broken", Facts(), "");
  // A 404 response raises an error. So does a screenshot path that cannot be read, even though the
  // server would accept the post.
  EXPECT_THROW(report.Send(server.Url("/nowhere/")), Error);  // 404
  report.SetField("screenshot", "/nonexistent/screenshot.jpg");
  server.On("/ok/report_exception.php", LoopbackServer::Ok("thanks"));
  EXPECT_THROW(report.Send(server.Url("/ok/")), Error);
}

// SaveAs writes each field as "name:", the value and a blank line, with LF line ends. It replaces
// a longer earlier file entirely and leaves it with mode 0600 even though it was 0644 before. A
// missing folder raises an error.
TEST(ExceptionReport, SavedReportIsPrivateText) {
  const TempDir dir;
  TExceptionReport report("broken", Facts(), "");
  report.SetField("log", "line one\nline two");
  const std::string file = dir.File("report.txt");
  WriteFile(file, "an older report that was much longer than this one");
  ::chmod(file.c_str(), 0644);
  report.SaveAs(file);
  const std::string text = ReadFile(file);
  EXPECT_EQ(text.find("app_name:\nVellutab\n\n"), 0U) << text;
  EXPECT_NE(text.find("msg:\nbroken\n\nlog:\nline one\nline two\n\n"), std::string::npos) << text;
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600U);
  EXPECT_THROW(report.SaveAs(dir.File("missing/report.txt")), Error);
}

}  // namespace
}  // namespace vellutab
