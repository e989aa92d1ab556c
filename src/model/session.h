#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/convert_options.h"
#include "model/convert_type_options.h"
#include "model/item_map_options.h"
#include "model/set_options.h"

namespace vellutab {

// How the sessions of one type are kept: the settings-store key of their recent-files list, the
// file dialog filter, the extension (without dot) and the INI section of their options.
struct TSessionFileSetting {
  std::string RegistryKeyName;
  std::string FileFilter;
  std::string DefaultExt;
  std::string SectionName;
};

// A task that is saved to and loaded from a file, and remembered in a recent-files list.
class TTaskSession {
 public:
  TTaskSession() = default;
  TTaskSession(const TTaskSession&) = delete;
  TTaskSession& operator=(const TTaskSession&) = delete;
  virtual ~TTaskSession() = default;

  // Remembers the name, keeps the previous content of an existing file in file + ".bak" and adds
  // the name to the recent list.
  virtual void SaveToFile(const std::string& file_name);
  // Remembers the name and adds it to the recent list.
  virtual void LoadFromFile(const std::string& file_name);
  virtual bool SameAs(const TTaskSession& other) = 0;
  virtual void SaveOptions(const std::string& file_name) = 0;
  virtual bool IsBlank() = 0;
  virtual std::unique_ptr<TTaskSession> NewEmpty() = 0;
  virtual std::string Description() = 0;

  // Points the recent list at "Software\Dunmarra\Vellutab\" + RegistryKeyName and takes the
  // filter, extension and section.
  void ApplySetting(const TSessionFileSetting& setting);

  std::string RecentList;  // settings-store key of the recent-files list
  std::string FileFilter;
  std::string DefaultExt;
  std::string SectionName;
  std::string FileName;  // the file last saved or loaded; empty for a new session
};

// True when the session has no file, or when the file's content differs from the session.
bool IsModified(TTaskSession& session);

class TConvertSessionObjectFactory;

// A conversion: the option objects, in the order in which they are saved and loaded.
class TConvertSession : public TTaskSession {
 public:
  // Builds the option objects for the convert type through the factory, which must outlive the
  // session.
  TConvertSession(std::unique_ptr<TConvertTypeOptions> convert_type,
                  TConvertSessionObjectFactory& factory);

  void SaveToFile(const std::string& file_name) override;
  // Loads every option object in order and calls its Loaded; an empty ConvertType afterwards is
  // taken from the file's extension.
  void LoadFromFile(const std::string& file_name) override;
  // The same from a session file that has been read already; the file keeps its name.
  void LoadFromIni(const TMyIniFile& ini);
  bool SameAs(const TTaskSession& other) override;
  // Every option object's keys into the section; a new file starts as one empty line.
  void SaveOptions(const std::string& file_name) override;
  bool IsBlank() override;
  std::unique_ptr<TTaskSession> NewEmpty() override;
  // "From : <source set description>\r\nTo : <destination set description>".
  std::string Description() override;

  // The option objects in session order.
  std::vector<TDataConvertModel*> Options() const;
  // The section the options live in: SectionName, or "Convert" when there is none.
  std::string Section() const;

  std::unique_ptr<TConvertTypeOptions> ConvertTypeOptions;
  std::unique_ptr<TSourceSetOptions> SourceSetOptions;
  std::unique_ptr<TDestSetOptions> DestSetOptions;
  std::unique_ptr<TItemMapOptions> ItemMapOptions;
  std::unique_ptr<TConvertRowsSelectOptions> RowsSelectOptions;
  std::unique_ptr<TConvertMiscOptions> MiscOptions;

 private:
  void LoadOptions(const TMyIniFile& ini);

  TConvertSessionObjectFactory& factory_;
};

}  // namespace vellutab
