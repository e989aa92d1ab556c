/*
 * Finds a help page by trying the installed help folder next to the program, then the source
 * tree's docs folder, and falls back to the installed path.
 */
#include "ui/logic/help_files.h"

#include "platform/files.h"
#include "platform/paths.h"

namespace vellutab {

std::string HelpFilePath(std::string_view topic) {
  // The program's folder is joined directly with "../", so ExtractFilePath is relied on to keep
  // the trailing separator.
  const std::string program_folder = paths::ExtractFilePath(paths::ExecutablePath());
  std::string installed = program_folder + "../share/doc/vellutab/help/" + std::string(topic);
  if (files::FileExists(installed)) return installed;
  std::string source_tree = program_folder + "../docs/help/" + std::string(topic);
  if (files::FileExists(source_tree)) return source_tree;
  return installed;
}

}  // namespace vellutab
