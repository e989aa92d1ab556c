/*
 * Turns a convert type into the objects of a session. Initialize fills the registration tables
 * through subclass hooks: extension to session type, session type to file setting, and role to
 * kind to class name. NewSession wraps a type in a TConvertSession, whose constructor calls back
 * into the three New*Options methods, chosen by Classify. Class names are resolved to option
 * objects by CreateObjectAs. One factory is published process-wide through PublishSessionFactory
 * and fetched with SessionFactory.
 */
#include "model/session_factory.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/paths.h"

namespace vellutab {
namespace {

// Prefix of the error messages thrown by the lookups and constructors below.
constexpr const char* kFactory = "TConvertSessionObjectFactory.";

TConvertSessionObjectFactory*& PublishedFactory() {
  // Starts null and stays so until published; the factory is not owned here.
  static TConvertSessionObjectFactory* factory = nullptr;
  return factory;
}

std::string LookupKind(const std::string& kind) {
  // Csv and Tsv are looked up under the Txt registrations, so they need none of their own.
  return (kind == "Csv" || kind == "Tsv") ? std::string("Txt") : kind;
}

std::string RoleClass(
    const std::map<std::string, TConvertSessionObjectFactory::KindClassList>& roles,
    const std::string& kind, const std::string& role, const std::string& operation,
    const std::string& side) {
  // For example, " Error SourceType/ClassType: Excel/SourceOptions".
  const std::string what = " Error " + side + "Type/ClassType: " + kind + "/" + role;
  const auto list = roles.find(role);
  // An unregistered role throws, for example "TConvertSessionObjectFactory.GetSourceTypeClass
  // TryGetValue False Error SourceType/ClassType: Excel/SourceOptions".
  if (list == roles.end()) throw Error(kFactory + operation + " TryGetValue False" + what);
  const std::string wanted = LookupKind(kind);
  const auto entry = std::find_if(list->second.begin(), list->second.end(),
                                  [&](const auto& pair) { return pair.first == wanted; });
  // An unknown kind and a kind registered with an empty class name both throw "Result Empty".
  if (entry == list->second.end() || entry->second.empty()) {
    throw Error(kFactory + operation + " Result Empty" + what);
  }
  return entry->second;
}

void SetKindClass(TConvertSessionObjectFactory::KindClassList& list, const std::string& kind,
                  const std::string& class_name) {
  const auto entry =
      std::find_if(list.begin(), list.end(), [&](const auto& pair) { return pair.first == kind; });
  // Registering a kind again replaces its class in place; a new kind is appended.
  if (entry != list.end()) {
    entry->second = class_name;
  } else {
    list.emplace_back(kind, class_name);
  }
}

// Marked noreturn so the New*Options functions can end after their switch without a return.
[[noreturn]] void ConvertTypeError(const std::string& operation, const TConvertTypeOptions& type) {
  throw Error(kFactory + operation + " Error ConvertTypeOptions: " + type.TypeText());
}

}  // namespace

void TConvertSessionObjectFactory::Initialize() {
  // Each hook fills one table in this order; lookups made before Initialize find nothing.
  RegisterExtensions();
  RegisterSessionSettings();
  RegisterForms();
  RegisterClasses();
}

bool TConvertSessionObjectFactory::IsSessionFile(const std::string& file_name) {
  const std::string extension = paths::ExtractFileExt(file_name);
  // The extension includes its dot and must match exactly, so ".XLF" does not match ".xlf".
  return std::any_of(Extensions.begin(), Extensions.end(),
                     [&](const auto& entry) { return entry.first == extension; });
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::CreateSessionFromFile(
    const std::string& file_name) {
  return CreateSessionFromIni(TMyIniFile(file_name));
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::CreateSessionFromIni(
    const TMyIniFile& ini) {
  std::optional<TConvertTypeOptions> convert_type = TConvertTypeOptions::FromSessionFile(ini);
  if (!convert_type) {
    // A file without a usable section takes its type from the extension: "a.xln" gives
    // "ExcelSetToTable", with kinds "ExcelSet" and "Table".
    convert_type = TConvertTypeOptions::FromTypeName(
        SessionTypeOfExtension(paths::ExtractFileExt(ini.FileName())));
  }
  std::unique_ptr<TConvertSession> session = NewSession(*convert_type);
  // This reloads every option object from the same file, including the convert type itself.
  session->LoadFromIni(ini);
  return session;
}

std::string TConvertSessionObjectFactory::CreateWizardPage(const std::string& kind,
                                                           const std::string& step) {
  if (step == "Summary") return "TSimpleSummaryDlg";
  if (step == "Convert") {
    // Only the Summary and Convert steps have defaults; for Convert, a kind containing "Set" gets
    // the page for all items.
    return kind.find("Set") != std::string::npos ? "TOutputAllDlg" : "TOutputDlg";
  }
  // Every other step throws here unless a subclass answered first.
  throw Error("Error ItemType/DlgType: " + kind + "/" + step);
}

bool TConvertSessionObjectFactory::FieldMapFlag() {
  return true;
}

void TConvertSessionObjectFactory::RegisterSourceClass(const std::string& kind,
                                                       const std::string& role,
                                                       const std::string& class_name) {
  // operator[] creates the role's list on its first registration.
  SetKindClass(SourceRoles[role], kind, class_name);
}

void TConvertSessionObjectFactory::RegisterDestClass(const std::string& kind,
                                                     const std::string& role,
                                                     const std::string& class_name) {
  SetKindClass(DestRoles[role], kind, class_name);
}

std::string TConvertSessionObjectFactory::GetSourceTypeClass(const std::string& kind,
                                                             const std::string& role) const {
  return RoleClass(SourceRoles, kind, role, "GetSourceTypeClass", "Source");
}

std::string TConvertSessionObjectFactory::GetDestTypeClass(const std::string& kind,
                                                           const std::string& role) const {
  return RoleClass(DestRoles, kind, role, "GetDestTypeClass", "Dest");
}

TSessionFileSetting TConvertSessionObjectFactory::GetSessionSetting(
    const std::string& session_type) const {
  const auto it = SessionSettings.find(session_type);
  // An unknown type gets an empty setting, which leaves RecentList empty, so recent-list updates
  // are skipped.
  return it == SessionSettings.end() ? TSessionFileSetting{} : it->second;
}

std::string TConvertSessionObjectFactory::SessionTypeOfExtension(
    const std::string& extension) const {
  const auto it = std::find_if(Extensions.begin(), Extensions.end(),
                               [&](const auto& entry) { return entry.first == extension; });
  // An unknown extension gives an empty type name.
  return it == Extensions.end() ? std::string() : it->second;
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::NewSession(
    const TConvertTypeOptions& convert_type) {
  // The session gets its own copy of the type, completed through AfterConstruction.
  auto own_type = NewModel<TConvertTypeOptions>(convert_type);
  auto session = std::make_unique<TConvertSession>(std::move(own_type), *this);
  // The setting is keyed by the exact ConvertType text.
  session->ApplySetting(GetSessionSetting(convert_type.ConvertType));
  return session;
}

std::unique_ptr<TSourceOptions> TConvertSessionObjectFactory::NewSourceOptions(
    const std::string& kind) {
  // For kind "Excel", the registered class "ExcelSourceOptions" is created.
  return CreateObjectAs<TSourceOptions>(GetSourceTypeClass(kind, "SourceOptions"),
                                        "TDataConvertModel", "TSourceOptions");
}

std::unique_ptr<TSourceSetChoiceOptions> TConvertSessionObjectFactory::NewSourceSetChoiceOptions(
    const std::string& kind) {
  return CreateObjectAs<TSourceSetChoiceOptions>(GetSourceTypeClass(kind, "SourceSetChoiceOptions"),
                                                 "TDataConvertModel", "TSourceSetChoiceOptions");
}

std::unique_ptr<TDestOptions> TConvertSessionObjectFactory::NewDestOptions(
    const std::string& kind) {
  return CreateObjectAs<TDestOptions>(GetDestTypeClass(kind, "DestOptions"), "TDataConvertModel",
                                      "TDestOptions");
}

std::unique_ptr<TSourceSetOptions> TConvertSessionObjectFactory::NewSourceSetOptions(
    const TConvertTypeOptions& convert_type) {
  switch (convert_type.Classify()) {
    case TConvertClass::OneToOne:
      // One-to-one keeps the kind as given; both N cases strip "Set", so "ExcelSet" becomes
      // "Excel", and the set type text tells them apart.
      return NewModel<T1ItemSourceSetOptions>(convert_type.SourceType, *this);
    case TConvertClass::NToOne:
      return NewModel<TNItemSourceSetOptions>(BaseKind(convert_type.SourceType), "SetTypeNTo1",
                                              *this);
    case TConvertClass::NToN:
      return NewModel<TNItemSourceSetOptions>(BaseKind(convert_type.SourceType), "SetTypeNToN",
                                              *this);
    case TConvertClass::Invalid:
      break;
  }
  ConvertTypeError("NewSourceSetOptions", convert_type);
}

std::unique_ptr<TDestSetOptions> TConvertSessionObjectFactory::NewDestSetOptions(
    const TConvertTypeOptions& convert_type) {
  switch (convert_type.Classify()) {
    case TConvertClass::OneToOne:
    case TConvertClass::NToOne:
      // N-to-one writes into one shared destination, so it uses the same destination-set class as
      // one-to-one.
      return NewModel<T1ItemDestSetOptions>(convert_type.DestType, *this);
    case TConvertClass::NToN:
      // Only the N-to-N destination set is built without the factory.
      return NewModel<TNItemDestSetOptions>(BaseKind(convert_type.DestType));
    case TConvertClass::Invalid:
      break;
  }
  ConvertTypeError("NewDestSetOptions", convert_type);
}

std::unique_ptr<TItemMapOptions> TConvertSessionObjectFactory::NewItemMapOptions(
    const TConvertTypeOptions& convert_type) {
  switch (convert_type.Classify()) {
    case TConvertClass::OneToOne:
      return NewModel<T1To1ItemMapOptions>();
    case TConvertClass::NToOne:
      return NewModel<TNTo1ItemMapOptions>();
    case TConvertClass::NToN:
      return NewModel<TNToNItemMapOptions>();
    case TConvertClass::Invalid:
      break;
  }
  ConvertTypeError("NewItemMapOptions", convert_type);
}

bool IsFileKind(const std::string& kind) {
  static constexpr std::string_view kFileKinds[] = {"Txt",   "Csv", "Tsv",  "Ini",
                                                    "Excel", "Xml", "Json", "Rdf"};
  // The match is exact, so set kinds such as "ExcelSet" are not file kinds.
  return std::find(std::begin(kFileKinds), std::end(kFileKinds), kind) != std::end(kFileKinds);
}

std::string SetNoun(const std::string& kind) {
  if (kind == "TableSet") return "tables";
  if (kind == "MongoCollectionSet") return "collections";
  // Any other kind, unknown ones included, gives "files".
  return "files";
}

// --- TVellubaseSessionObjectFactory -------------------------------------------------------------

void TVellubaseSessionObjectFactory::RegisterExtensions() {
  // Assignment replaces any extensions registered before.
  Extensions = {{".xlf", "ExcelToTable"}, {".xln", "ExcelSetToTable"}};
}

void TVellubaseSessionObjectFactory::RegisterSessionSettings() {
  // The fields are the recent-list key, filter, extension and section; both types use section
  // "Load", which FromSessionFile finds through its "[load]" marker.
  SessionSettings["ExcelToTable"] = {"SessionList", "1 To 1 Excel Load Session (*.xlf)|*.xlf",
                                     "xlf", "Load"};
  SessionSettings["ExcelSetToTable"] = {"NTo1SessionList",
                                        "N To 1 Excel Load Session (*.xln)|*.xln", "xln", "Load"};
}

void TVellubaseSessionObjectFactory::RegisterForms() {}

void TVellubaseSessionObjectFactory::RegisterClasses() {
  // Excel sources choose their sets by folder; only the Table destination is registered.
  RegisterSourceClass("Excel", "SourceUIPackage", "ExcelSourceUIPackage");
  RegisterSourceClass("Excel", "SourceOptions", "ExcelSourceOptions");
  RegisterSourceClass("Excel", "SourceController", "ExcelSourceController");
  RegisterSourceClass("Excel", "SourceSetChoiceUIPackage", "FolderChoiceUIPackage");
  RegisterSourceClass("Excel", "SourceSetChoiceOptions", "FolderChoiceOptions");
  RegisterSourceClass("Excel", "SourceSetChoiceController", "FolderChoiceController");
  RegisterDestClass("Table", "DestUIPackage", "TableDestUIPackage");
  RegisterDestClass("Table", "DestOptions", "TableDestOptions");
  RegisterDestClass("Table", "DestController", "TableDestController");
}

std::string TVellubaseSessionObjectFactory::CreateWizardPage(const std::string& kind,
                                                             const std::string& step) {
  // Specific pages are checked first; ("ExcelSet", "Convert") falls through to the base and gets
  // TOutputAllDlg, while ("Excel", "Dest") throws.
  if (step == "Source" && kind == "Excel") return "TOpenExcelDlg";
  if (step == "SourceFirst" && kind == "ExcelSet") return "TOpenExcelDlg";
  if (step == "SourceSet" && kind == "ExcelSet") return "TOpenFolderDlg";
  if (step == "Dest" && kind == "Table") return "TSetTableDlg";
  if (step == "Summary" && kind == "Table") return "TPreviewSummaryDlg";
  return TConvertSessionObjectFactory::CreateWizardPage(kind, step);
}

TConvertSessionObjectFactory& SessionFactory() {
  // Throws until a non-null factory has been published.
  if (PublishedFactory() == nullptr) throw Error("No session factory is published.");
  return *PublishedFactory();
}

void PublishSessionFactory(TConvertSessionObjectFactory* factory) {
  // Passing nullptr unpublishes; the caller keeps the factory alive while it is published.
  PublishedFactory() = factory;
}

}  // namespace vellutab
