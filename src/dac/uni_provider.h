#pragma once

// The two objects every logon creates besides its connection. Access needs neither: the provider
// stands for the engine being present (it always is), and the SSH tunnel is for server databases.

#include <string>

namespace vellutab {

class TAccessUniProvider {
 public:
  // The provider name connections use.
  static const char* ProviderName() { return "Access"; }
};

// An SSH tunnel's settings, kept so that logon options can be applied and saved unchanged. Opening
// one raises: Access files are reached directly.
class TSSHConnection {
 public:
  std::string host;
  int port = 22;
  std::string user_name;
  std::string password;

  bool Connected() const { return false; }
  // Raises "SSH tunnels are not available for Access databases." (with the message marker).
  void Connect();
  void Disconnect() {}
};

}  // namespace vellutab
