#pragma once

#include <string>
#include <string_view>

namespace vellutab {

// The title of a connection, which names it in the recent-database list and in descriptions:
// the user name and "@" when there is a user name, the server and ":" when there is a server,
// the port and ":" when it is above 0, then the database; one trailing ":" is dropped. For an
// Access file: "user@/path/file.mdb", or the path alone.
std::string ConnectionTitle(std::string_view user_name, std::string_view server, int port,
                            std::string_view database);

}  // namespace vellutab
