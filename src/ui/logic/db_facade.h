#pragma once

#include <functional>
#include <string>

namespace vellutab {

class TDBLogon;

// Logs the main window on to and off the target database. The logon dialog itself is a window,
// so the facade is handed the call that shows it.
class TDBFacade {
 public:
  // `show_logon` shows the logon dialog modally and returns whether the connection is open.
  TDBFacade(TDBLogon& logon, std::function<bool()> show_logon);

  // Closes the open connection, shows the logon dialog; true when connected afterwards.
  bool Logon();
  // True when the connection is closed afterwards.
  bool Logoff();
  bool IsConnected() const;

 private:
  TDBLogon& logon_;
  std::function<bool()> show_logon_;
};

// The text of "Database Information": for the source and then the target, when its text is not
// empty, a "[Source DB]" / "[Target DB]" line, the text and an empty line.
std::string DatabaseInformationText(const std::string& source_info, const std::string& target_info);

}  // namespace vellutab
