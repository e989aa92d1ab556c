/*
 * Completes the typed session file name and makes sure the file exists, and builds the caption
 * over the file edit. CheckSessionFileName returns early with a message on blank input or a failed
 * create and otherwise sets Ok; FileName is filled before the create is tried.
 */
#include "ui/logic/session_file_name.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace vellutab {

TSessionFileCheck CheckSessionFileName(const std::string& typed, const std::string& default_ext) {
  TSessionFileCheck check;
  if (text::Trim(typed).empty()) {
    check.Message = "Please choose/enter Sessoin file.";
    return check;
  }
  std::string name = typed;
  // Any "/" makes the text a path, which is kept as typed, blanks included; only a bare name goes
  // into the documents folder.
  if (name.find('/') == std::string::npos) {
    std::replace(name.begin(), name.end(), ' ', '_');
    const std::string folder = paths::DocumentsDir() + "/Vellutab";
    // The folder is made on each bare-name check, before the file is looked for.
    files::ForceDirectories(folder);
    name = folder + "/" + name;
  }
  // "my session" with default_ext "xlf" becomes "<documents>/Vellutab/my_session.xlf"; a name that
  // already has any extension keeps it.
  if (paths::ExtractFileExt(name).empty()) name += "." + default_ext;
  check.FileName = name;
  if (!files::FileExists(name)) {
    std::string failure = files::CreateOrEmptyFile(name);
    if (!failure.empty()) {
      // The system's reason without the path it appends; the message names the file itself.
      const std::string suffix = " (" + name + ")";
      // If the reason is "No such file (/a/b.xlf)" and the name is "/a/b.xlf", the path part is
      // cut and "No such file" is left.
      if (failure.ends_with(suffix)) failure.erase(failure.size() - suffix.size());
      check.Message = "Can not create Session file \"" + name + "\": " + failure +
                      ", please select another file.";
      return check;
    }
  }
  check.Ok = true;
  return check;
}

std::string SessionSaveCaption(const std::string& description) {
  std::string flat;
  for (std::size_t i = 0; i < description.size(); ++i) {
    // A CR LF pair counts as one break: "a\r\nb" becomes "a  b", and a lone CR or LF also gives
    // two blanks.
    if (description[i] == '\r' && i + 1 < description.size() && description[i + 1] == '\n') {
      flat += "  ";
      ++i;
    } else if (description[i] == '\n' || description[i] == '\r') {
      flat += "  ";
    } else {
      flat += description[i];
    }
  }
  return "Save Session (" + flat + ")";
}

}  // namespace vellutab
