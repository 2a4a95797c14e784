// The main window: a GTK window hosting the web view that shows the app's page, with the
// application menu in its title bar. The view serves the page from the embedded assets, carries
// the command channel, the page bridge and the shell's own operations, refuses to navigate away
// from the app's own origin or to open other windows, and starts a new page generation on every
// load. Closing the window (its close button, or Quit) first asks the page to store what it holds
// unsaved and waits for its answer, for a few seconds at most: the window closes when the page says
// it may, and stays open when a save failed. Under automation (WebDriver) the view is the one the
// session drives, and the session's close request closes the window at once. With `inspect` (a
// development build started with --inspect) the view offers Inspect Element and opens the page's
// inspector once the page has loaded. The view's own Paste in the menu of an editable spot pastes
// copied files as the paste key does, without the view reading the list.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "config/app_config.hpp"
#include "shell/command_channel.hpp"
#include "shell/page_link.hpp"
#include "shell/shell_operations.hpp"
#include "shell/window_colours.hpp"

namespace tessel::shell {

struct MainWindowSetup {
  const config::WindowConfig* entry = nullptr;
  const config::AssetTable* assets = nullptr;
  config::Rgb colour;
  CommandHandler handler;
  CommandContext context;  // its page is filled in per call
  bool automation = false;
  bool inspect = false;
  GActionGroup* actions = nullptr;  // the application's actions, which the menu acts on
  const config::PackageInfo* package = nullptr;
};

class MainWindow {
 public:
  // Creates the window and its view from the configuration entry and loads the page. Main thread.
  static std::expected<std::unique_ptr<MainWindow>, std::string> create(MainWindowSetup setup);

  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  WebKitUserContentManager* content_manager() const { return content_manager_; }

  // Closes the window once the page has stored what it holds unsaved (see above); a request while
  // one is waiting for the page adds nothing. Main thread only.
  void close_when_saved();

 private:
  MainWindow() = default;

  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session,
                                    gpointer self);
  static WebKitWebView* on_create_web_view(WebKitAutomationSession* session, gpointer self);
  static gboolean on_delete_event(GtkWidget* window, GdkEvent* event, gpointer self);
  // Ctrl+Q pressed in the page reaches the page first, so that it quits only after the keys typed
  // before it: the view hands the page one key at a time, and the accelerator, taken at once, would
  // quit while some still wait. The page leaves Ctrl+Q, and the view gives it back to the window.
  static gboolean on_key_press(GtkWidget* window, GdkEventKey* event, gpointer self);
  // While the clipboard may hold copied files, the Paste item of an editable spot's menu asks the
  // page to paste them at its caret, as the paste key does, and runs the view's own paste where the
  // page does not; other menus stay as the view makes them.
  static gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                  WebKitHitTestResult* hit, gpointer self);
  static void on_paste_item(GSimpleAction* action, GVariant* parameter, gpointer self);
  static void on_ready_to_close(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean on_close_wait_over(gpointer self);
  // Ends the wait for the page, once; destroys the window when `close`.
  void finish_closing(bool close);

  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitWebContext* web_context_ = nullptr;
  WebKitUserContentManager* content_manager_ = nullptr;
  std::shared_ptr<PageLink> link_;
  std::unique_ptr<CommandChannel> channel_;
  std::unique_ptr<WindowColours> colours_;
  std::unique_ptr<ShellOperations> shell_;
  // Whether the page is being asked before the window closes, and the source that ends the wait.
  bool asking_page_ = false;
  bool inspector_pending_ = false;  // the inspector opens when the first load finishes
  guint close_wait_ = 0;
};

}  // namespace tessel::shell
