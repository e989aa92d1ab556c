/*
 * Checks the bytes the text writer produces for each named encoding, the date placeholders in its
 * file name, and where the bad-record file creator writes when the reader's folder does not exist.
 * WrittenBy takes one writer through its whole call order: options, then BeforeWork, one record,
 * Write and AfterWork. It then returns the file that was written.
 */
#include "engine/file_writers.h"

#include <gtest/gtest.h>

#include "engine/bad_file_creator.h"
#include "support/memory_reader.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::ReadFile;
using testing::ScopedEnv;
using testing::TempDir;

std::string WrittenBy(const std::string& encoding, const TempDir& dir) {
  TTxtWriter writer;
  writer.SetEncoding(encoding);
  writer.SetDelimiter(",");
  writer.SetFieldNames({"A", "B"});
  writer.SetWriteHeader(true);
  writer.SetFileName(dir.File("out.txt"));
  writer.BeforeWork();
  writer.NewRecord();
  writer.SetValue(0, "\xC3\xA9");  // é
  // The embedded quotes, comma and CR LF test the quoting: the expected text doubles each quote
  // and turns the CR LF into one space.
  writer.SetValue(1, "say \"hi\",\r\nbye");
  writer.Write();
  writer.AfterWork();
  return ReadFile(dir.File("out.txt"));
}

TEST(TxtWriter, EncodingsAndByteOrderMarks) {
  TempDir dir;
  const std::string text = "\"A\",\"B\"\r\n\"\xC3\xA9\",\"say \"\"hi\"\", bye\"\r\n";
  EXPECT_EQ(WrittenBy("UTF-8 + BOM", dir), "\xEF\xBB\xBF" + text);
  EXPECT_EQ(WrittenBy("UTF-8", dir), text);
  EXPECT_EQ(WrittenBy("ANSI", dir), text);  // the ANSI code page is UTF-8 by default
  const std::string le = WrittenBy("Unicode", dir);
  EXPECT_EQ(le.substr(0, 4), std::string("\xFF\xFE\"\0", 4));
  EXPECT_EQ(le.size(), 2 + text.size() * 2 - 2);  // é is one UTF-16 unit, two UTF-8 bytes
  const std::string be = WrittenBy("Unicode Big Endian", dir);
  EXPECT_EQ(be.substr(0, 4), std::string("\xFE\xFF\0\"", 4));
  EXPECT_EQ(WrittenBy("", dir).substr(0, 2), std::string("\"\0", 2));  // UTF-16LE, no mark
}

TEST(TxtWriter, DatePlaceholdersInTheFileName) {
  TTxtWriter writer;
  writer.SetFileName("/tmp/bad_#YYYY##mm#.csv");
  // The placeholders resolve when the call is made, so only the length and the absence of '#' are
  // checked: #YYYY# gives four digits and #mm# gives two.
  ASSERT_EQ(writer.ResolvedFileName.size(), std::string("/tmp/bad_202612.csv").size());
  EXPECT_EQ(writer.ResolvedFileName.find('#'), std::string::npos);
  EXPECT_EQ(writer.TargetText(), "To File: " + writer.ResolvedFileName);
}

TEST(BadFileCreator, UnwritableFolderFallsBackToTheDocumentsFolder) {
  TempDir dir;
  // Points the documents folder into the temp dir so that the fallback file stays inside it.
  ScopedEnv documents("XDG_DOCUMENTS_DIR", dir.File("docs"));
  testing::MemoryReader reader({"A"}, {{"x"}});
  reader.bad_file_name = dir.File("no-such-folder/book_bad.csv");
  reader.Open();
  TBadFileCreator bad;
  bad.Init(reader);
  bad.StartCreate();
  bad.WriteRecord();
  bad.Finish();
  EXPECT_EQ(bad.FileName, dir.File("docs/Vellutab/book_bad.csv"));
  EXPECT_EQ(ReadFile(bad.FileName), "\xEF\xBB\xBF\"x\"\r\n");  // no header: the reader has none
}

}  // namespace
}  // namespace vellutab
