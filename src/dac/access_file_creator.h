#pragma once

#include <string>

namespace vellutab {

// Creates an empty Access database at `path`: the .accdb format when the extension is ".accdb"
// in any case, Jet 4 .mdb otherwise; protected by `password` when it is not empty (Jet 4: the
// database password; .accdb: the whole file is encrypted with it). `user_name` is accepted and
// ignored (no workgroup security).
// Raises the failure's text + "  Access file: " + path; no partial file is left.
void CreateAccessDatabase(const std::string& path, const std::string& user_name,
                          const std::string& password);

}  // namespace vellutab
