/*
 * Joins the given parts of a connection into its title.
 */
#include "database/logon/connection_title.h"

namespace vellutab {

std::string ConnectionTitle(std::string_view user_name, std::string_view server, int port,
                            std::string_view database) {
  std::string title;
  if (!user_name.empty()) title.append(user_name).append("@");
  if (!server.empty()) title.append(server).append(":");
  if (port > 0) title.append(std::to_string(port)).append(":");
  title.append(database);
  // For example, user "sa", server "host", port 0 and no database give "sa@host:", which loses its
  // ":" to become "sa@host".
  if (!title.empty() && title.back() == ':') title.pop_back();
  return title;
}

}  // namespace vellutab
