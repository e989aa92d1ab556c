/*
 * Wraps the target database's logon: Logon and Logoff close the connection first and report the
 * state afterwards, and DatabaseInformationText joins the two information texts.
 */
#include "ui/logic/db_facade.h"

#include <utility>

#include "database/logon/db_logon.h"

namespace vellutab {

TDBFacade::TDBFacade(TDBLogon& logon, std::function<bool()> show_logon)
    : logon_(logon), show_logon_(std::move(show_logon)) {}

bool TDBFacade::Logon() {
  logon_.Logoff();
  // Both must hold, so a dialog that reports success while the logon is still closed returns
  // false.
  return show_logon_() && logon_.IsConnected();
}

bool TDBFacade::Logoff() {
  logon_.Logoff();
  return !logon_.IsConnected();
}

bool TDBFacade::IsConnected() const {
  return logon_.IsConnected();
}

std::string DatabaseInformationText(const std::string& source_info,
                                    const std::string& target_info) {
  std::string text;
  if (!source_info.empty()) text += "[Source DB]\r\n" + source_info + "\r\n\r\n";
  if (!target_info.empty()) text += "[Target DB]\r\n" + target_info + "\r\n\r\n";
  return text;
}

}  // namespace vellutab
