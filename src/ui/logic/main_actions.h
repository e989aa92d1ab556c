#pragma once

// The actions of the main window: their names, captions and hints, and which of them the logged
// on and logged off states enable.

#include <span>
#include <string_view>

namespace vellutab {

enum class MainAction {
  Logon,
  Logoff,
  Query,
  OpenSql,
  Exit,
  OneToOne,
  NToOne,
  Open1To1Session,
  OpenNTo1Session,
  CreateBatchFile,
  ViewTableData,
};

struct MainActionText {
  MainAction Action;
  std::string_view ObjectName;
  std::string_view Caption;
  std::string_view Hint;  // empty: no hint
};

// Every action, in the order of the action list.
std::span<const MainActionText> MainActionTexts();
const MainActionText& TextOf(MainAction action);

// Whether an action is enabled while logged on (true) or off (false). "View Table Data" is
// reached from the database tree and keeps its own state.
bool EnabledInState(MainAction action, bool logged_on);

// The window caption while logged off after a logoff.
inline constexpr std::string_view kNotLoggedOnCaption = "Vellutab -- Not Logged On";
inline constexpr std::string_view kProductName = "Vellutab";

}  // namespace vellutab
