/*
 * Any attempt to open an SSH tunnel raises a database error.
 */
#include "dac/uni_provider.h"

#include "accessdb/connection.h"

namespace vellutab {

void TSSHConnection::Connect() {
  throw accessdb::sql::DatabaseError("SSH tunnels are not available for Access databases.");
}

}  // namespace vellutab
