// The shell's own operations for the page (emit, emit to a target, listen, stop listening, the
// window's and web view's background colours, closing the window, and the files other programs
// hand the window: the clipboard's and those dropped on the view), answered on the main thread.
// The page's bridge passes each "shell|..." call to a script of the shell's own
// (web/bridge/shell_relay.ts) that runs in an isolated script world of the top frame only and
// refuses a call longer in UTF-8 than kMostCallBytes before posting it; the message handler lives
// in that world alone, so no other frame and no script of the page's world can reach it directly,
// and a call is also granted only while the view shows the app's own page in the window "main".
// Events reach the listeners' channels before the emitting call settles, each event in one
// delivery that carries its payload once, whatever the number of listeners; a new page starts
// with no listeners.
#pragma once

#include <webkit2/webkit2.h>

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/clipboard_offer.hpp"
#include "shell/desktop_transfer.hpp"
#include "shell/event_listeners.hpp"
#include "shell/page_link.hpp"
#include "shell/shell_call.hpp"
#include "shell/window_colours.hpp"

namespace tessel::shell {

// The event that tells the page whether the clipboard holds a file manager's copy of files:
// {"files": true, false, or null while that is being asked}. A listener hears the present state
// as soon as it listens, and each change after.
inline constexpr const char* kClipboardFilesEvent = "tessel://clipboard-files";

// The script world of the shell's bridge, and its message handler there.
inline constexpr const char* kShellWorld = "tessel-shell";
inline constexpr const char* kShellHandlerName = "tesselShell";

class ShellOperations {
 public:
  // Serves the shell calls of the page of `link` in the window labelled `window_label`, and adds
  // the shell's bridge script to `manager`; `close_window` closes the window as its close button
  // does. Main thread only; `colours` outlives this.
  ShellOperations(WebKitUserContentManager* manager, std::shared_ptr<PageLink> link,
                  std::string window_label, WindowColours& colours,
                  std::function<void()> close_window, state::AppState* state);
  ShellOperations(const ShellOperations&) = delete;
  ShellOperations& operator=(const ShellOperations&) = delete;

  // Whether the clipboard may hold a file manager's copy of files (while it is asked, it may).
  bool clipboard_may_hold_files() const { return clipboard_.files() != ClipboardOffer::Files::kNo; }

  // Forgets the listeners of the page that is going away.
  void page_started() {
    listeners_.clear();
    transfer_.page_started();
  }

 private:
  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  void receive(JSCValue* message, WebKitScriptMessageReply* reply);
  // Runs `call`; returns the JSON text it answers, or why it was refused.
  std::expected<std::string, std::string> run(ShellCall&& call);
  // Sends `payload_json` to the listeners of `event`, in one delivery that carries it once.
  void send_event(std::string_view event, std::string payload_json);
  // Tells the page's listeners that files were dropped at (x, y).
  void announce_drop(std::uint32_t drop, int x, int y);
  // Tells the page's listeners whether the clipboard holds copied files.
  void announce_clipboard(ClipboardOffer::Files files);

  std::shared_ptr<PageLink> link_;
  std::string window_label_;
  WindowColours& colours_;
  std::function<void()> close_window_;
  EventListeners listeners_;
  DesktopTransfer transfer_;
  ClipboardOffer clipboard_;  // last: its changes are announced through the members above
};

}  // namespace tessel::shell
