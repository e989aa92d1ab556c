#pragma once

#include <string>
#include <string_view>

namespace vellutab {

// The file of a help page ("index.html", "logon/access_logon.html"): in the installed help
// (<prefix>/share/doc/vellutab/help/ beside <prefix>/bin/vellutab) when it is there, otherwise in
// the docs/help/ folder of the source tree a build folder sits in. The installed path when neither
// has the page, so that opening it reports the missing file.
std::string HelpFilePath(std::string_view topic);

}  // namespace vellutab
