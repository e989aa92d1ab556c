#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/convert_type_options.h"
#include "model/session.h"

namespace vellutab {

// Turns kind and type names into objects: which extensions are session files and of which type,
// how each session type is kept, and which class plays which role for each source and destination
// kind. Subclasses fill the tables; Initialize must run once the object is complete.
class TConvertSessionObjectFactory {
 public:
  using KindClassList = std::vector<std::pair<std::string, std::string>>;  // kind = class name

  TConvertSessionObjectFactory() = default;
  TConvertSessionObjectFactory(const TConvertSessionObjectFactory&) = delete;
  TConvertSessionObjectFactory& operator=(const TConvertSessionObjectFactory&) = delete;
  virtual ~TConvertSessionObjectFactory() = default;

  // Fills the tables through the registering operations, in their fixed order.
  void Initialize();

  // True when the file's extension is a registered one (letter case counts).
  virtual bool IsSessionFile(const std::string& file_name);
  // The session a file describes, loaded from it. A file without a usable convert type is taken as
  // the session type of its extension.
  virtual std::unique_ptr<TConvertSession> CreateSessionFromFile(const std::string& file_name);
  // The same from a session file that has been read already.
  std::unique_ptr<TConvertSession> CreateSessionFromIni(const TMyIniFile& ini);
  virtual void RegisterExtensions() = 0;
  virtual void RegisterSessionSettings() = 0;
  virtual void RegisterForms() = 0;
  virtual void RegisterClasses() = 0;
  // Name of the dialog class of a wizard page for a kind and a step; raises
  // "Error ItemType/DlgType: <kind>/<step>" for an unknown combination.
  virtual std::string CreateWizardPage(const std::string& kind, const std::string& step);
  // Whether the generic field-mapping view shows its flag column.
  virtual bool FieldMapFlag();

  void RegisterSourceClass(const std::string& kind, const std::string& role,
                           const std::string& class_name);
  void RegisterDestClass(const std::string& kind, const std::string& role,
                         const std::string& class_name);
  // The class name registered for a kind and role; "Csv" and "Tsv" are looked up as "Txt".
  std::string GetSourceTypeClass(const std::string& kind, const std::string& role) const;
  std::string GetDestTypeClass(const std::string& kind, const std::string& role) const;
  // The setting of a session type; an empty one when there is none.
  TSessionFileSetting GetSessionSetting(const std::string& session_type) const;
  // The session type of an extension (with its dot); empty when there is none.
  std::string SessionTypeOfExtension(const std::string& extension) const;

  std::unique_ptr<TConvertSession> NewSession(const TConvertTypeOptions& convert_type);
  std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& kind);
  std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(const std::string& kind);
  std::unique_ptr<TDestOptions> NewDestOptions(const std::string& kind);
  std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions& convert_type);
  std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions& convert_type);
  std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions& convert_type);

  std::vector<std::pair<std::string, std::string>> Extensions;  // extension = session type
  std::map<std::string, TSessionFileSetting> SessionSettings;
  std::map<std::string, std::string> FormClasses;
  std::map<std::string, KindClassList> SourceRoles;  // role -> kind = class name
  std::map<std::string, KindClassList> DestRoles;
};

// True for the kinds whose sources are files: "Txt", "Csv", "Tsv", "Ini", "Excel", "Xml", "Json",
// "Rdf".
bool IsFileKind(const std::string& kind);
// What the items of a set kind are called in run summaries: "tables", "collections" or "files".
std::string SetNoun(const std::string& kind);

// The factory of this program: workbook sources, table destinations.
class TVellubaseSessionObjectFactory : public TConvertSessionObjectFactory {
 public:
  void RegisterExtensions() override;
  void RegisterSessionSettings() override;
  void RegisterForms() override;
  void RegisterClasses() override;
  std::string CreateWizardPage(const std::string& kind, const std::string& step) override;
};

// The process-wide factory, published by the application object; not owned here. Raises when
// none is published.
TConvertSessionObjectFactory& SessionFactory();
void PublishSessionFactory(TConvertSessionObjectFactory* factory);

}  // namespace vellutab
