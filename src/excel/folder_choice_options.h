#pragma once

#include <string>
#include <vector>

#include "model/set_choice_options.h"

namespace vellutab {

// Lists the files of a folder that match a mask, optionally with its sub-folders: the files of a
// folder (sorted by name) before those of its sub-folders, depth first. Hidden sub-folders and
// links to folders are not searched; names holding "DS_Store" are passed over.
class TFolderScanner {
 public:
  void SetFolder(const std::string& folder) { Folder = folder; }
  void SetMask(const std::string& mask) { Mask = mask; }
  void SetRecursive(bool recursive) { Recursive = recursive; }
  void Clear();
  // Adds what it finds to what is there. Raises Error when a file cannot be examined.
  void Scan();

  std::string Folder;  // ends with "/"
  std::string Mask;
  bool Recursive = false;
  int Count = 0;
  std::string FirstFile;  // the first taken file that is not empty
  std::vector<std::string> Files;
};

// The workbooks of an N To 1 session: a folder, a mask, sub-folders or not, and where loaded
// workbooks are moved after the run.
class TFolderChoiceOptions : public TSourceSetChoiceOptions {
 public:
  void SaveToFile(TMyIniFile& ini, std::string_view section) override;
  // Reads the keys ("Ext" stands in for an empty "Filter"), then scans the folder.
  void LoadFromFile(const TMyIniFile& ini, std::string_view section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  // Scans the folder and rebuilds the item names.
  void Loaded() override;
  std::string_view ClassName() const override { return "TFolderChoiceOptions"; }

  // The path relative to DataFolder.
  std::string ItemName(const std::string& path) override;
  // The name made absolute under DataFolder.
  std::string FullPath(const std::string& name) override;
  std::string FirstFile() override { return scanner_.FirstFile; }
  int ItemCount() override { return scanner_.Count; }
  void ConfigItem(TSourceOptions& source_options, int index) override;
  int IndexOfItem(const std::string& name) override;
  std::vector<std::string> ItemNames() override { return item_names_; }
  std::string ChoiceDescription() override { return DataFolder; }
  // The relative path without its extension.
  std::string ItemTitle(const std::string& path) override;
  // With MoveFiles, moves the workbooks of the succeeded items to MoveToFolder, never replacing a
  // file there. Nothing moves when MoveToFolder is empty, missing or the data folder itself; such
  // problems and every failed move are logged as errors.
  // Moves the workbooks that loaded to MoveToFolder when MoveFiles is set; a workbook that
  // cannot be moved stays where it is and is named in the result.
  std::vector<std::string> AfterConvertAll(
      const std::vector<std::string>& succeeded_names) override;

  std::string DataFolder;
  std::string Filter;
  bool Recursive = false;
  bool MoveFiles = false;
  std::string MoveToFolder;

 private:
  TFolderScanner scanner_;
  std::vector<std::string> item_names_;
};

}  // namespace vellutab
