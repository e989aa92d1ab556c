/*
 * Tests of the session object factory. It maps a source or destination kind plus a role name to a
 * class name, and maps session file extensions to session types and their settings. It builds
 * sessions either from a type or from an INI file, and names the wizard dialog for each kind and
 * step. Most tests use the process-wide factory returned by SessionFactory(). The others build
 * their own TVellubaseSessionObjectFactory and call Initialize before any lookup.
 */
#include "model/session_factory.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "support/error_of.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::TempDir;
using testing::WriteFile;

using vellutab::testing::ErrorOf;

// The published factory raises two differently worded errors. Csv is known but yields an empty
// class for SourceOptions ("Result Empty"), while a role absent from the table gives "TryGetValue
// False". Both messages end with the kind/role pair.
TEST(SessionFactory, RoleLookupsAndTheirErrors) {
  TConvertSessionObjectFactory& f = SessionFactory();
  EXPECT_EQ(f.GetSourceTypeClass("Excel", "SourceOptions"), "ExcelSourceOptions");
  EXPECT_EQ(f.GetDestTypeClass("Table", "DestController"), "TableDestController");
  EXPECT_EQ(ErrorOf([&] { f.GetSourceTypeClass("Csv", "SourceOptions"); }),
            "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error "
            "SourceType/ClassType: Csv/SourceOptions");
  EXPECT_EQ(ErrorOf([&] { f.GetSourceTypeClass("Excel", "NoSuchRole"); }),
            "TConvertSessionObjectFactory.GetSourceTypeClass TryGetValue False Error "
            "SourceType/ClassType: Excel/NoSuchRole");
  EXPECT_EQ(ErrorOf([&] { f.GetDestTypeClass("Excel", "DestOptions"); }),
            "TConvertSessionObjectFactory.GetDestTypeClass Result Empty Error "
            "DestType/ClassType: Excel/DestOptions");
  EXPECT_EQ(ErrorOf([&] { f.GetDestTypeClass("Table", "Nope"); }),
            "TConvertSessionObjectFactory.GetDestTypeClass TryGetValue False Error "
            "DestType/ClassType: Table/Nope");
}

// Registering only the Txt class is enough: Csv and Tsv are both resolved through the Txt entry.
TEST(SessionFactory, CsvAndTsvAreLookedUpAsTxt) {
  TVellubaseSessionObjectFactory f;
  f.Initialize();
  f.RegisterSourceClass("Txt", "SourceOptions", "TxtSourceOptions");
  EXPECT_EQ(f.GetSourceTypeClass("Csv", "SourceOptions"), "TxtSourceOptions");
  EXPECT_EQ(f.GetSourceTypeClass("Tsv", "SourceOptions"), "TxtSourceOptions");
}

// IsSessionFile compares the extension exactly and only at the end of the name, so ".XLF" and
// ".xlf.bak" are rejected. An unknown session type yields a setting with an empty SectionName
// rather than an error.
TEST(SessionFactory, SessionFilesAndSettings) {
  TConvertSessionObjectFactory& f = SessionFactory();
  EXPECT_TRUE(f.IsSessionFile("/a/s.xlf"));
  EXPECT_TRUE(f.IsSessionFile("s.xln"));
  EXPECT_FALSE(f.IsSessionFile("/a/s.XLF"));
  EXPECT_FALSE(f.IsSessionFile("/a/s.xlf.bak"));
  EXPECT_EQ(f.SessionTypeOfExtension(".xln"), "ExcelSetToTable");
  EXPECT_EQ(f.GetSessionSetting("ExcelSetToTable").FileFilter,
            "N To 1 Excel Load Session (*.xln)|*.xln");
  EXPECT_EQ(f.GetSessionSetting("Nothing").SectionName, "");
  // A session built from the type name ExcelSetToTable takes its recent list key and default
  // extension from that type's setting. It also gets the N-to-1 option classes.
  auto session = f.NewSession(TConvertTypeOptions::FromTypeName("ExcelSetToTable"));
  EXPECT_EQ(session->RecentList, "Software\\Dunmarra\\Vellutab\\NTo1SessionList");
  EXPECT_EQ(session->DefaultExt, "xln");
  EXPECT_EQ(session->SourceSetOptions->ClassName(), "TNItemSourceSetOptions");
  EXPECT_EQ(session->ItemMapOptions->ClassName(), "TNTo1ItemMapOptions");
}

// ConvertType X with an Excel source and a TableSet destination fits no known shape. The error
// prints every convert type field, including the empty SourceStoreType.
TEST(SessionFactory, ConvertTypesThatAreNoKnownShapeFail) {
  TempDir dir;
  WriteFile(dir.File("odd.xlf"),
            "[Load]\r\nConvertType=X\r\nSourceType=Excel\r\nDestType=TableSet\r\n");
  EXPECT_EQ(ErrorOf([&] { SessionFactory().CreateSessionFromFile(dir.File("odd.xlf")); }),
            "TConvertSessionObjectFactory.NewSourceSetOptions Error ConvertTypeOptions: "
            "ConvertType: X, SourceType: Excel, DestType: TableSet, SourceStoreType: ");
  // N To N needs folder-container options that nothing registers.
  EXPECT_EQ(ErrorOf([] {
              SessionFactory().NewSession(TConvertTypeOptions::FromTypeName("ExcelSetToTableSet"));
            }),
            "Can not find class type: FolderContainOptions");
}

// CreateObjectAs creates the object by name first and then checks its type. The error names the
// declared base, the requested type, and the real class, which here carries a T prefix the name
// lacked.
TEST(SessionFactory, ObjectsByNameAndTheirCastCheck) {
  EXPECT_EQ(ErrorOf([] { CreateObjectByName("NoSuchThing"); }),
            "Can not find class type: NoSuchThing");
  EXPECT_EQ(ErrorOf([] {
              CreateObjectAs<TSourceOptions>("TableDestOptions", "TDataConvertModel",
                                             "TSourceOptions");
            }),
            "Cast Error: TDataConvertModel to TSourceOptions, Real type: TTableDestOptions");
}

// FromTypeName splits at "To", so "ExcelSetToTable" gives source "ExcelSet" and destination
// "Table", which is N to one. BaseKind drops the "Set" suffix.
TEST(SessionFactory, ConvertTypeHelpers) {
  const auto set = TConvertTypeOptions::FromTypeName("ExcelSetToTable");
  EXPECT_EQ(set.SourceType, "ExcelSet");
  EXPECT_EQ(set.DestType, "Table");
  EXPECT_TRUE(set.IsNToOne());
  EXPECT_EQ(BaseKind(set.SourceType), "Excel");
  // WithKindsFilled fills the empty SourceType from the convert type name: "ExcelToTable" gives
  // "Excel".
  TConvertTypeOptions partial("ExcelToTable", "", "Table");
  EXPECT_EQ(partial.WithKindsFilled().SourceType, "Excel");
  EXPECT_TRUE(TConvertTypeOptions("", "A", "B").IsOneToOne());
  EXPECT_TRUE(TConvertTypeOptions("", "ASet", "BSet").IsNToN());
  // A single item feeding a set matches none of the three shapes, so Classify returns Invalid.
  EXPECT_EQ(TConvertTypeOptions("", "A", "BSet").Classify(), TConvertClass::Invalid);
  EXPECT_TRUE(IsFileKind("Excel"));
  EXPECT_FALSE(IsFileKind("Table"));
  // SetNoun names a set's items in words: tables, collections, and files for a file kind such as
  // ExcelSet.
  EXPECT_EQ(SetNoun("TableSet"), "tables");
  EXPECT_EQ(SetNoun("MongoCollectionSet"), "collections");
  EXPECT_EQ(SetNoun("ExcelSet"), "files");
}

// The "[load]" section is taken even when another known section comes first. A file lacking
// DestType, or with no sections at all, yields no options.
TEST(SessionFactory, ConvertTypeIsFoundInTheFirstKnownSectionOfAFile) {
  TempDir dir;
  struct Case {
    const char* text;
    const char* convert_type;  // nullptr: no usable convert type
  };
  const Case cases[] = {
      {"[Import]\r\nConvertType=A\r\nSourceType=S\r\nDestType=D\r\n", "A"},
      {"[Unload]\r\nConvertType=U\r\nSourceType=S\r\nDestType=D\r\n"
       "[Load]\r\nConvertType=L\r\nSourceType=S\r\nDestType=D\r\n",
       "L"},  // "[load]" is looked for first, wherever it stands
      {"[Load]\r\nConvertType=L\r\nSourceType=S\r\n", nullptr},
      {"no sections\r\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(dir.File("f.xlf"), c.text);
    // FromSessionFile returns an optional, and the null entries in the table check the empty case.
    const auto found = TConvertTypeOptions::FromSessionFile(TMyIniFile(dir.File("f.xlf")));
    if (c.convert_type == nullptr) {
      EXPECT_FALSE(found.has_value());
    } else {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(found->ConvertType, c.convert_type);
    }
  }
}

// The command line builds its sessions with the factory it holds; nothing of a session reaches for
// the published one.
TEST(SessionFactory, SessionsAreBuiltByTheFactoryThatMakesThem) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("in"));
  WriteFile(dir.File("in/a.csv"), "A\n1\n");
  WriteFile(dir.File("one.xlf"), "[Load]\r\nSourceFile=" + dir.File("in/a.csv") + "\r\n");
  WriteFile(dir.File("set.xln"), "[Load]\r\nDataFolder=" + dir.File("in") + "\r\n");
  TVellubaseSessionObjectFactory own;
  own.Initialize();
  // The published factory is withdrawn for the test, so a session that reached for it instead of
  // `own` would fail.
  TConvertSessionObjectFactory& published = SessionFactory();
  PublishSessionFactory(nullptr);
  // The destructor republishes the factory on every exit from the test, including an exception, so
  // later tests still find it.
  struct Restore {
    TConvertSessionObjectFactory& factory;
    ~Restore() { PublishSessionFactory(&factory); }
  } restore{published};
  for (const char* name : {"one.xlf", "set.xln"}) {
    SCOPED_TRACE(name);
    // Neither file names a ConvertType, so each session takes its type from the file's extension.
    const auto session = own.CreateSessionFromIni(TMyIniFile(dir.File(name)));
    EXPECT_EQ(session->ConvertTypeOptions->ConvertType,
              own.SessionTypeOfExtension(std::string(name).substr(3)));
    // SourceFileName gives the bare file name. For the folder session this is the folder's only
    // workbook, a.csv.
    EXPECT_EQ(session->SourceSetOptions->SourceOptions->SourceFileName(), "a.csv");
    EXPECT_NE(session->NewEmpty(), nullptr);
  }
}

// A set kind uses the single-file dialog for its first-item step and a folder dialog for the set
// step. Each kind picks its own summary and convert dialogs.
TEST(SessionFactory, WizardPageDialogs) {
  TConvertSessionObjectFactory& f = SessionFactory();
  struct Case {
    const char* kind;
    const char* step;
    const char* dialog;
  };
  const Case cases[] = {
      {"Excel", "Source", "TOpenExcelDlg"},        {"ExcelSet", "SourceFirst", "TOpenExcelDlg"},
      {"ExcelSet", "SourceSet", "TOpenFolderDlg"}, {"Table", "Dest", "TSetTableDlg"},
      {"Table", "Summary", "TPreviewSummaryDlg"},  {"Txt", "Summary", "TSimpleSummaryDlg"},
      {"ExcelSet", "Convert", "TOutputAllDlg"},    {"Excel", "Convert", "TOutputDlg"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.CreateWizardPage(c.kind, c.step), c.dialog);
  // Excel has no Dest page, and the failure names the kind and step.
  EXPECT_EQ(ErrorOf([&] { f.CreateWizardPage("Excel", "Dest"); }),
            "Error ItemType/DlgType: Excel/Dest");
}

}  // namespace
}  // namespace vellutab
