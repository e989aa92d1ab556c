/*
 * Lists the files of a data folder that match a filter and offers them as the items of a source
 * set, with the settings kept in an INI section. LoadFromFile reads the keys and calls Loaded,
 * which clears the scanner, points it at DataFolder with a trailing slash, scans, and rebuilds the
 * item names from the scanner's Files. ItemName and FullPath convert between absolute paths and
 * names relative to DataFolder, while ConfigItem and IndexOfItem use the order of the scanner's
 * Files as item indexes. After a run, AfterConvertAll moves the data files of the succeeded items.
 */
#include "excel/folder_choice_options.h"

#include <algorithm>
#include <filesystem>

#include <fnmatch.h>
#include <sys/stat.h>

#include "log/log.h"
#include "model/source_options.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace vellutab {
namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string name;
  bool directory;  // a real directory, not a link to one
};

// The entries of a folder sorted by name; an unreadable folder has none.
std::vector<Entry> SortedEntries(const std::string& folder) {
  std::vector<Entry> entries;
  std::error_code error;
  // The error_code overloads stop an unreadable folder or entry from throwing: the loop yields no
  // entries, or the entry counts as no directory.
  for (const auto& item : fs::directory_iterator(folder, error)) {
    // A link to a folder counts as no directory here, so the recursive pass does not follow it;
    // the file pass drops it later through DirectoryExists.
    const bool directory = item.is_directory(error) && !item.is_symlink(error);
    entries.push_back({item.path().filename().string(), directory});
  }
  // Plain byte comparison, so upper case sorts first: "Z.xls" comes before "a.xls".
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

// Windows wildcard rules: letter case ignored, "*.*" matches every name.
bool MatchesMask(const std::string& name, const std::string& mask) {
  // With fnmatch, "*.*" would demand a dot in the name, so it becomes "*" and names without an
  // extension match as well.
  const std::string pattern = mask == "*.*" ? "*" : mask;
  return ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

std::string WithoutLeadingSlashes(std::string text) {
  // When the text is only slashes, find_first_not_of gives npos and the whole text is erased:
  // "///" gives "".
  text.erase(0, text.find_first_not_of('/'));
  return text;
}

// The data file of an item name: the name without the " sheet: ..." part of workbook sources.
std::string DataFileOf(const std::string& item_name) {
  // With no " sheet: " in the name, find gives npos and the whole name is returned: "Book.xls
  // sheet: Data" gives "Book.xls", and "Book.xls" stays "Book.xls".
  return item_name.substr(0, item_name.find(" sheet: "));
}

}  // namespace

// --- TFolderScanner ------------------------------------------------------------------------------

void TFolderScanner::Clear() {
  Count = 0;
  FirstFile.clear();
  Files.clear();
}

void TFolderScanner::Scan() {
  // Besides the wildcard match, a file's extension (as ExtractFileExt gives it) must equal the
  // mask's; ".*" turns this second check off for "*.*".
  const std::string mask_ext = Mask == "*.*" ? ".*" : paths::ExtractFileExt(Mask);
  const std::vector<Entry> entries = SortedEntries(Folder);
  for (const Entry& entry : entries) {
    // The name only has to contain "DS_Store" anywhere to be passed over.
    if (entry.directory || entry.name.find("DS_Store") != std::string::npos) continue;
    if (!MatchesMask(entry.name, Mask)) continue;
    if (mask_ext != ".*" && paths::ExtractFileExt(entry.name) != mask_ext) continue;
    const std::string path = Folder + entry.name;
    if (files::DirectoryExists(path)) continue;  // a link to a folder is no file
    // Count grows with each push, so across the nested calls it stays equal to the size of Files,
    // measured from the last Clear.
    ++Count;
    Files.push_back(path);
    // stat runs only until one non-empty file is found; empty files are still listed but never
    // become FirstFile.
    if (FirstFile.empty()) {
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0)
        throw Error("Cannot open file " + files::IoErrorText(path));
      if (st.st_size != 0) FirstFile = path;
    }
  }
  // Sub-folders are visited only after every file of this folder, taken from the same sorted list.
  if (!Recursive) return;
  for (const Entry& entry : entries) {
    // Names starting with a dot are treated as hidden and are not searched.
    if (!entry.directory || entry.name.starts_with('.')) continue;
    // Scan reads the Folder member, so Folder is extended for the nested call and restored
    // afterwards.
    const std::string folder = Folder;
    Folder += entry.name + "/";
    Scan();
    Folder = folder;
  }
}

// --- TFolderChoiceOptions ------------------------------------------------------------------------

void TFolderChoiceOptions::SaveToFile(TMyIniFile& ini, std::string_view section) {
  ini.WriteString(section, "DataFolder", DataFolder);
  ini.WriteBool(section, "Recursive", Recursive);
  ini.WriteString(section, "Filter", Filter);
  ini.WriteBool(section, "MoveFiles", MoveFiles);
  ini.WriteString(section, "MoveToFolder", MoveToFolder);
}

void TFolderChoiceOptions::LoadFromFile(const TMyIniFile& ini, std::string_view section) {
  DataFolder = ini.ReadString(section, "DataFolder", "");
  Recursive = ini.ReadBool(section, "Recursive", false);
  Filter = ini.ReadString(section, "Filter", "");
  MoveFiles = ini.ReadBool(section, "MoveFiles", false);
  MoveToFolder = ini.ReadString(section, "MoveToFolder", "");
  // Falls back to the "Ext" key: "xls" gives "*.xls", while "all" or a missing value gives "*.*".
  if (Filter.empty()) {
    const std::string ext = ini.ReadString(section, "Ext", "");
    Filter = (!ext.empty() && ext != "all") ? "*." + ext : "*.*";
  }
  // Loaded scans the disk, so loading settings can raise the scanner's Error.
  Loaded();
}

bool TFolderChoiceOptions::SameAs(const TDataConvertModel& other) const {
  // The five settings are compared only when SameClass gives a pointer; otherwise the result is
  // false.
  const auto* o = SameClass(*this, other);
  return o != nullptr && DataFolder == o->DataFolder && Filter == o->Filter &&
         Recursive == o->Recursive && MoveFiles == o->MoveFiles && MoveToFolder == o->MoveToFolder;
}

void TFolderChoiceOptions::Loaded() {
  scanner_.Clear();
  // "/data" becomes "/data/", so that Folder + entry.name in the scanner forms "/data/a.xls".
  scanner_.SetFolder(DataFolder.ends_with('/') ? DataFolder : DataFolder + "/");
  scanner_.SetMask(Filter);
  scanner_.SetRecursive(Recursive);
  scanner_.Scan();
  item_names_.clear();
  for (const std::string& file : scanner_.Files)
    item_names_.push_back(ItemName(file));
}

std::string TFolderChoiceOptions::ItemName(const std::string& path) {
  // DataFolder is searched for anywhere in the path, not only at its start. With DataFolder
  // "/data", the path "/data/sub/a.xls" gives "sub/a.xls"; a path that does not contain it is
  // returned unchanged.
  const auto pos = DataFolder.empty() ? std::string::npos : path.find(DataFolder);
  if (pos == std::string::npos) return path;
  return WithoutLeadingSlashes(path.substr(pos + DataFolder.size()));
}

std::string TFolderChoiceOptions::FullPath(const std::string& name) {
  // A name already holding DataFolder is taken as full. Otherwise, "sub/a.xls" under "/data" gives
  // "/data/sub/a.xls", the reverse of ItemName.
  if (!DataFolder.empty() && name.find(DataFolder) != std::string::npos) return name;
  const std::string relative = WithoutLeadingSlashes(name);
  return DataFolder.ends_with('/') ? DataFolder + relative : DataFolder + "/" + relative;
}

void TFolderChoiceOptions::ConfigItem(TSourceOptions& source_options, int index) {
  // at() throws std::out_of_range for an index outside Files; a negative index becomes a huge
  // size_t and throws too.
  source_options.SetDataFile(FullPath(scanner_.Files.at(static_cast<std::size_t>(index))));
}

int TFolderChoiceOptions::IndexOfItem(const std::string& name) {
  // The name is made full first, so both relative and absolute names are found; the result is -1
  // when no file fits.
  const std::string full = FullPath(name);
  for (std::size_t i = 0; i < scanner_.Files.size(); ++i) {
    if (text::SameText(scanner_.Files[i], full)) return static_cast<int>(i);
  }
  return -1;
}

std::string TFolderChoiceOptions::ItemTitle(const std::string& path) {
  const auto pos = DataFolder.empty() ? std::string::npos : path.find(DataFolder);
  // With DataFolder "/data", the path "/data/sub/a.xls" gives the title "sub/a".
  std::string title =
      WithoutLeadingSlashes(pos == std::string::npos ? path : path.substr(pos + DataFolder.size()));
  const std::string extension = paths::ExtractFileExt(title);
  if (!extension.empty()) {
    if (const auto at = title.find(extension); at != std::string::npos) {
      title.erase(at, extension.size());
    }
  }
  return title;
}

std::vector<std::string> TFolderChoiceOptions::AfterConvertAll(
    const std::vector<std::string>& succeeded_names) {
  // With nothing to do, the result is empty and nothing is logged.
  if (!MoveFiles || succeeded_names.empty()) return {};
  std::vector<std::string> problems;
  // Each problem goes to the main log, to the "cmdline" log and into the returned list.
  const auto report = [&problems](const std::string& text) {
    GetLogger().Error(text);
    GetLogger("cmdline").Error(text);
    problems.push_back(text);
  };
  std::error_code error;
  if (MoveToFolder.empty() || !files::DirectoryExists(MoveToFolder)) {
    report("Files are not moved: the folder to move them to, \"" + MoveToFolder +
           "\", does not exist.");
    return problems;
  }
  // equivalent also catches the same folder written another way, such as with a trailing slash. On
  // an error, the error_code overload gives false, and the moves go ahead.
  if (fs::equivalent(MoveToFolder, DataFolder, error)) {
    report("Files are not moved: the folder to move them to is the data folder.");
    return problems;
  }
  for (const std::string& name : succeeded_names) {
    const std::string path = DataFileOf(name);
    // Only the file name is kept, so files from sub-folders all land directly in MoveToFolder; two
    // files with the same name collide there, and because nothing is replaced, that move is
    // reported.
    const std::string target = (MoveToFolder.ends_with('/') ? MoveToFolder : MoveToFolder + "/") +
                               paths::ExtractFileName(path);
    // An empty text means the move succeeded.
    const std::string failure = files::MoveFileNoReplace(path, target);
    // The attempt is logged whether or not it succeeded.
    GetLogger().Debug("Move file " + path + " to " + target);
    if (!failure.empty()) report("Can not move file " + path + ": " + failure);
  }
  return problems;
}

}  // namespace vellutab
