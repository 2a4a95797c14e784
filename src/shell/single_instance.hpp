// One Tessel per settings folder, the desktop's way: the first start owns a name on the session
// bus made from its settings folder (so from HOME), and a later start with the same settings
// folder asks that one to show its window and ends. Starts under other HOMEs get other names and
// never meet; their data folder lock keeps them off a folder already in use. Without a session bus
// every start runs on its own. Started under automation (WebDriver), the app never joins another.
//
// The instance also holds the application's actions ("about", "quit"), which the window's menu
// acts on and which a registered instance offers to the desktop over the session bus. The window
// acts on them whether or not the registration succeeded.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <string_view>

#include "shell/glib_ref.hpp"

namespace tessel::shell {

// Returns the bus name of the instance for `absolute_settings_dir`: a fixed prefix and a digest of
// the folder's bytes, a valid application id for any folder.
[[nodiscard]] std::string instance_id(std::string_view absolute_settings_dir);

class SingleInstance {
 public:
  // Makes the instance for `settings_dir` (made absolute against the working folder); `alone`
  // makes one that never meets another. Registered by hand_over_to_running.
  SingleInstance(std::string_view settings_dir, bool alone);
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Registers the instance. When another one already serves the settings folder, asks it to show
  // its window and returns true: this process then has nothing more to do. A registration that
  // fails is written to standard error and the app runs on its own.
  [[nodiscard]] bool hand_over_to_running();

  // Runs `show` (on the main thread, in the event loop) whenever a later start asks for the window.
  void on_show_requested(std::function<void()> show) { show_ = std::move(show); }

  // The application's action map; add its actions before hand_over_to_running.
  GActionMap* actions() const { return G_ACTION_MAP(actions_.get()); }

 private:
  static void on_activate(GApplication* application, gpointer self);

  GObjectRef<GApplication> application_;
  GObjectRef<GSimpleActionGroup> actions_;
  std::function<void()> show_;
};

}  // namespace tessel::shell
