#pragma once

// What the Access logon dialog does, without its widgets: the recent-database list, the fields,
// the status line and the connect steps. The dialog binds its controls to this object.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vellutab {

class TDBLogon;
class TAccessDBLogonOption;

enum class TFormUseMode { fumConfig, fumSingleLogon, fumMultiLogon, fumSwitchLogon };

// How the status label is coloured: the window text, green after a connect, red after a failure.
enum class StatusTone { Normal, Success, Failure };

// The values of the dialog's edits and check boxes.
struct AccessLogonFields {
  std::string AccessFile;
  std::string Username;
  std::string Password;
  bool SavePassword = false;
  bool UseUnicode = true;  // checked when nothing is remembered
};

inline constexpr std::string_view kAccessFileFilter = "Access files (*.mdb;*.accdb)|*.mdb;*.accdb";

class TAccessLogonController {
 public:
  // `logon` owns the connection the dialog opens. The recent-database list lives in the user's
  // settings store.
  explicit TAccessLogonController(TDBLogon& logon);

  // Fills the recent list. With entries, selects the one named by "LastServer" (else the first)
  // and loads its options into Fields; without, Fields keep their defaults.
  void InitControls();
  // Loads and shows the options remembered under the recent entry `index`.
  void SelectRecent(std::size_t index);
  const std::vector<std::string>& RecentDatabases() const { return recent_; }
  // The selected recent entry; -1 when the list is empty.
  int SelectedRecent() const { return selected_; }

  void SetFormUseMode(TFormUseMode mode);
  TFormUseMode FormUseMode() const { return mode_; }
  // The window caption the mode asks for; empty when the mode keeps the dialog's own.
  std::string Caption() const;
  std::string ConnectCaption() const;
  // Whether the connect button, the help button and the status label are shown.
  bool ShowsConnectControls() const { return mode_ != TFormUseMode::fumSwitchLogon; }

  const std::string& StatusText() const { return status_; }
  StatusTone Tone() const { return tone_; }

  enum class ConnectResult { Invalid, Connected, NotConnected };
  // The connect button. Invalid: InvalidMessage() says why and the file edit takes the focus.
  // `connecting` runs once the status reads "Connecting ..." so the dialog can repaint it.
  // A file that does not exist is created first (its folder must exist). A failed connect sets
  // the status to "Cannot Connect." and raises the error with a hint about other programs
  // holding the file; nothing is remembered then.
  ConnectResult Connect(const std::function<void()>& connecting = {});
  const std::string& InvalidMessage() const { return invalid_message_; }
  // Whether a successful connect closes the dialog.
  bool ClosesOnConnect() const { return mode_ == TFormUseMode::fumSingleLogon; }

  AccessLogonFields Fields;

 private:
  TAccessDBLogonOption& Option() const;
  void OptionToFields();
  void FieldsToOption();
  void BeforeConnect() const;
  void SetStatus(std::string text, StatusTone tone);

  TDBLogon& logon_;
  TFormUseMode mode_ = TFormUseMode::fumSingleLogon;
  std::vector<std::string> recent_;
  int selected_ = -1;
  std::string status_ = "Not Connected";
  StatusTone tone_ = StatusTone::Normal;
  std::string invalid_message_;
};

// The help page of a database kind's logon dialog: "logon/" + the provider in lower case
// ("sql server" written "mssql") + "_logon.html".
std::string LogonHelpTopic(std::string_view provider_name);

}  // namespace vellutab
