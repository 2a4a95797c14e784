/*
 * Builds the window, its view and their helpers in create(), then acts through GTK and WebKit
 * signal handlers. Many of these get the MainWindow as a raw pointer, so it must stay alive, at
 * the same place, while they can fire. A close request goes from close_when_saved() to a script in
 * the page, and the page's answer or the timer, whichever comes first, settles it in
 * finish_closing(). Destroying the window is what ends the GTK main loop.
 */
#include "shell/main_window.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "shell/app_menu.hpp"
#include "shell/app_scheme.hpp"
#include "shell/page_bridge.hpp"

namespace tessel::shell {
namespace {

// Asks the page whether the window may close; a page that does not answer the question (still
// loading, or another page) lets it close. The page's answer false keeps the window open.
constexpr const char* kBeforeCloseScript =
    "return window.__tesselBeforeClose ? await window.__tesselBeforeClose() : true;";

// Asks the page to paste the clipboard's copied files at the caret of its focused editor; true when
// it took the paste.
constexpr const char* kPasteCopiedFilesScript =
    "typeof window.tesselPasteCopiedFiles === 'function' && window.tesselPasteCopiedFiles() === "
    "true";

// How long the window waits for the page's answer before it closes anyway: long enough for the
// writes under way to be answered, short enough that a page that hangs cannot keep it open.
constexpr guint kCloseWaitMs = 10000;

// Injects the bridge at document start, so it is there before the page's own scripts run, and only
// into the top frame. The manager keeps its own reference to the script, so the one made here is
// dropped.
void add_page_bridge(WebKitUserContentManager* manager) {
  WebKitUserScript* script =
      webkit_user_script_new(page_bridge_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

struct Size {
  int width;
  int height;
  bool fitted;  // made smaller to fit the work area
};

// The configured size, made smaller where the work area of the screen the window opens on (the
// monitor without the desktop's panels and docks) is smaller, though never below the window's
// smallest size. Without a monitor to ask, the configured size.
Size fitted_default_size(const config::WindowConfig& entry) {
  Size size{entry.width, entry.height, false};
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return size;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // Some desktops name no primary monitor, so the first one stands in for it.
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  if (monitor == nullptr) return size;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  if (area.width <= 0 || area.height <= 0) return size;
  // The smallest size is applied last and so wins over the work area. With 1200 configured and 400
  // as the minimum, an area 1024 wide gives 1024, and one 300 wide gives 400.
  size.width = std::max(entry.min_width, std::min(size.width, area.width));
  size.height = std::max(entry.min_height, std::min(size.height, area.height));
  size.fitted = size.width != entry.width || size.height != entry.height;
  return size;
}

// Once shown, the window with its frame (drawn by the desktop or by the toolkit) is kept within the
// work area of its monitor: where the frame makes it larger, the window is made smaller by as
// much, and it is moved into the area. Asked once, at the first showing.
gboolean keep_within_work_area(GtkWidget* widget, GdkEvent*, gpointer) {
  // Disconnecting before any early return makes the first showing the only one handled, so a later
  // map-event leaves the window where the user put it. The null data must equal what create()
  // connected with, or no handler would match.
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(&keep_within_work_area),
                                       nullptr);
  GdkWindow* shown = gtk_widget_get_window(widget);
  if (shown == nullptr) return FALSE;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(widget), shown);
  if (monitor == nullptr) return FALSE;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  GdkRectangle outer{};
  gdk_window_get_frame_extents(shown, &outer);
  if (area.width <= 0 || area.height <= 0 || outer.width <= 0 || outer.height <= 0) return FALSE;
  const bool inside = outer.x >= area.x && outer.y >= area.y &&
                      outer.x + outer.width <= area.x + area.width &&
                      outer.y + outer.height <= area.y + area.height;
  if (inside) return FALSE;
  GtkWindow* window = GTK_WINDOW(widget);
  // The extents include the frame but gtk_window_resize() does not count it, so the excess is
  // taken off the window's current size. With an outer size of 1040x740 in an area of 1024x700,
  // the excess is 16 and 40, and a window of 1030x700 is resized to 1014x660.
  const int too_wide = std::max(0, outer.width - area.width);
  const int too_high = std::max(0, outer.height - area.height);
  if (too_wide > 0 || too_high > 0) {
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    gtk_window_resize(window, width - too_wide, height - too_high);
  }
  // Centred across the area and set against its top edge, using the width after shrinking: an
  // outer width of 800 in an area 1024 wide starts 112 from its left edge.
  gtk_window_move(window, area.x + (area.width - (outer.width - too_wide)) / 2, area.y);
  return FALSE;
}

}  // namespace

std::expected<std::unique_ptr<MainWindow>, std::string> MainWindow::create(MainWindowSetup setup) {
  if (setup.entry == nullptr || setup.assets == nullptr || setup.actions == nullptr ||
      setup.package == nullptr) {
    return std::unexpected("the window has no configuration");
  }
  const config::WindowConfig& entry = *setup.entry;
  // The constructor is private, which rules out std::make_unique.
  std::unique_ptr<MainWindow> self(new MainWindow());

  self->web_context_ = webkit_web_context_new_ephemeral();
  // The same store goes to the app's scheme here and to the page link below, so both work on the
  // same held answers.
  auto answers_to_fetch = std::make_shared<HeldAnswers>();
  register_app_scheme(self->web_context_, *setup.assets, answers_to_fetch);
  if (setup.automation) {
    webkit_web_context_set_automation_allowed(self->web_context_, TRUE);
    g_signal_connect(self->web_context_, "automation-started",
                     G_CALLBACK(&MainWindow::on_automation_started), self.get());
  }

  self->content_manager_ = webkit_user_content_manager_new();
  add_page_bridge(self->content_manager_);

  // These properties can be set only at construction, hence g_object_new() with all of them at
  // once.
  self->view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                             self->web_context_, "user-content-manager",
                                             self->content_manager_, "is-controlled-by-automation",
                                             setup.automation ? TRUE : FALSE, nullptr));
  if (self->view_ == nullptr) return std::unexpected("the web view could not be created");
  // A new widget's reference is floating. Sinking it gives this object a reference of its own, so
  // view_ outlives the window that will contain it.
  g_object_ref_sink(self->view_);
  if (setup.inspect) {
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(self->view_), TRUE);
    self->inspector_pending_ = true;
  }

  self->link_ = std::make_shared<PageLink>(self->view_, std::move(answers_to_fetch));
  self->channel_ = std::make_unique<CommandChannel>(
      self->content_manager_, self->link_, std::move(setup.handler), std::move(setup.context));
  // Connected before the load at the end, so that the first navigation is checked and its start is
  // reported too.
  g_signal_connect(self->view_, "decide-policy", G_CALLBACK(&MainWindow::on_decide_policy),
                   self.get());
  g_signal_connect(self->view_, "load-changed", G_CALLBACK(&MainWindow::on_load_changed),
                   self.get());
  g_signal_connect(self->view_, "context-menu", G_CALLBACK(&MainWindow::on_context_menu),
                   self.get());

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (window == nullptr) return std::unexpected("the window could not be created");
  self->window_ = GTK_WINDOW(window);
  gtk_widget_set_name(window, entry.label.c_str());
  gtk_window_set_title(self->window_, entry.title.c_str());
  const Size size = fitted_default_size(entry);
  gtk_window_set_default_size(self->window_, size.width, size.height);
  // A window as large as the work area is placed within it, not where the desktop puts windows.
  if (size.fitted) gtk_window_set_position(self->window_, GTK_WIN_POS_CENTER);
  g_signal_connect(window, "map-event", G_CALLBACK(&keep_within_work_area), nullptr);
  GdkGeometry limits{};
  limits.min_width = entry.min_width;
  limits.min_height = entry.min_height;
  gtk_window_set_geometry_hints(self->window_, nullptr, &limits, GDK_HINT_MIN_SIZE);

  self->colours_ = std::make_unique<WindowColours>(self->window_, self->view_);
  self->colours_->set_window(setup.colour);
  self->colours_->set_view(setup.colour);
  // The callback keeps a plain pointer because `self` is returned to the caller: moving the
  // unique_ptr leaves the object where it is.
  MainWindow* window_self = self.get();
  self->shell_ = std::make_unique<ShellOperations>(
      self->content_manager_, self->link_, entry.label, *self->colours_,
      [window_self] { window_self->close_when_saved(); }, setup.context.state);
  add_app_menu(self->window_, setup.actions, *setup.package);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(self->view_));
  g_signal_connect(window, "delete-event", G_CALLBACK(&MainWindow::on_delete_event), self.get());
  g_signal_connect(window, "key-press-event", G_CALLBACK(&MainWindow::on_key_press), self.get());
  // Whichever way the window is destroyed, the main loop ends here. The plus sign turns the lambda
  // into a plain function pointer, which G_CALLBACK can cast.
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }),
                   nullptr);
  // Swapped, so that gtk_widget_destroy() gets the window and not the view. This path does not go
  // through close_when_saved(), so the page is not asked.
  g_signal_connect_swapped(self->view_, "close", G_CALLBACK(gtk_widget_destroy), window);

  // Loading comes last, once the handlers, the channel and the shell operations are in place for
  // the page.
  const std::string address = std::string(config::kAppOrigin) + entry.url;
  webkit_web_view_load_uri(self->view_, address.c_str());
  gtk_widget_show_all(window);
  return self;
}

void MainWindow::close_when_saved() {
  if (asking_page_) return;
  asking_page_ = true;
  // The timer and the script run side by side, and the first to finish calls finish_closing().
  close_wait_ = g_timeout_add(kCloseWaitMs, &MainWindow::on_close_wait_over, this);
  // The script is run as the body of an async function, which is why it may use return and await;
  // the callback comes once the awaited answer has settled.
  webkit_web_view_call_async_javascript_function(view_, kBeforeCloseScript, -1, nullptr, nullptr,
                                                 nullptr, nullptr, &MainWindow::on_ready_to_close,
                                                 this);
}

gboolean MainWindow::on_key_press(GtkWidget* window, GdkEventKey* event, gpointer self) {
  // Caps Lock turns the key value into Q, so both cases count. The mask drops the lock keys from
  // the state, so Ctrl+Q still matches with Num Lock on, while Ctrl+Shift+Q does not.
  const bool quit_keys =
      (event->keyval == GDK_KEY_q || event->keyval == GDK_KEY_Q) &&
      (event->state & gtk_accelerator_get_default_mod_mask()) == GDK_CONTROL_MASK;
  auto* view = GTK_WIDGET(static_cast<MainWindow*>(self)->view_);
  // FALSE leaves the key to GTK's usual handling, which tries the window's accelerators before the
  // focused widget.
  if (!quit_keys || gtk_window_get_focus(GTK_WINDOW(window)) != view) return FALSE;
  // The view takes the keys at once and gives back those the page leaves, after every key before.
  return gtk_window_propagate_key_event(GTK_WINDOW(window), event);
}

gboolean MainWindow::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                     WebKitHitTestResult* hit, gpointer self) {
  auto& window = *static_cast<MainWindow*>(self);
  // FALSE, here and at the end, lets the menu be shown; TRUE would suppress it.
  if (!webkit_hit_test_result_context_is_editable(hit) ||
      !window.shell_->clipboard_may_hold_files()) {
    return FALSE;
  }
  // Counts along with the list so that the replacement takes the stock item's place: with Cut,
  // Copy and Paste at 0, 1 and 2, the new item is inserted at 2.
  guint position = 0;
  for (GList* entry = webkit_context_menu_get_items(menu); entry != nullptr;
       entry = entry->next, ++position) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(entry->data);
    if (webkit_context_menu_item_get_stock_action(item) != WEBKIT_CONTEXT_MENU_ACTION_PASTE) {
      continue;
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkAction* stock = webkit_context_menu_item_get_action(item);
    // Copied into a string because the stock item is removed before the function ends. Reusing its
    // label and enabled state makes the replacement look the same.
    const std::string label = stock != nullptr ? gtk_action_get_label(stock) : "_Paste";
    const bool enabled = stock == nullptr || gtk_action_get_sensitive(stock);
    G_GNUC_END_IGNORE_DEPRECATIONS
    GSimpleAction* paste = g_simple_action_new("paste-copied-files", nullptr);
    g_simple_action_set_enabled(paste, enabled);
    g_signal_connect(paste, "activate", G_CALLBACK(&MainWindow::on_paste_item), self);
    WebKitContextMenuItem* replacement =
        webkit_context_menu_item_new_from_gaction(G_ACTION(paste), label.c_str(), nullptr);
    // The new menu item holds its own reference to the action.
    g_object_unref(paste);
    webkit_context_menu_remove(menu, item);
    webkit_context_menu_insert(menu, replacement, static_cast<gint>(position));
    // The loop must stop here, since removing the item also took away the list node that `entry`
    // points to.
    break;
  }
  return FALSE;
}

void MainWindow::on_paste_item(GSimpleAction*, GVariant*, gpointer self) {
  WebKitWebView* view = static_cast<MainWindow*>(self)->view_;
  webkit_web_view_evaluate_javascript(
      view, kPasteCopiedFilesScript, -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        auto* pasted_in = WEBKIT_WEB_VIEW(source);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(pasted_in, result, &error);
        // Only a boolean true counts as taken. A script error, a page without the function or any
        // other value falls through to the view's own paste.
        const bool taken =
            value != nullptr && jsc_value_is_boolean(value) && jsc_value_to_boolean(value) != FALSE;
        if (value != nullptr) g_object_unref(value);
        if (error != nullptr) g_error_free(error);
        if (!taken)
          webkit_web_view_execute_editing_command(pasted_in, WEBKIT_EDITING_COMMAND_PASTE);
      },
      nullptr);
}

gboolean MainWindow::on_delete_event(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<MainWindow*>(self)->close_when_saved();
  // TRUE stops GTK from destroying the window itself, which would not wait for the page.
  return TRUE;
}

void MainWindow::on_ready_to_close(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  // Only a plain false from the page keeps the window: a script that failed cannot store anything.
  const bool keep = value != nullptr && jsc_value_is_boolean(value) && !jsc_value_to_boolean(value);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) g_error_free(error);
  // After a timeout the page's late answer still arrives here, and finish_closing() ignores it.
  static_cast<MainWindow*>(self)->finish_closing(!keep);
}

gboolean MainWindow::on_close_wait_over(gpointer self) {
  auto& window = *static_cast<MainWindow*>(self);
  // Cleared first so that finish_closing() does not remove the source that is running now; the
  // return value removes it.
  window.close_wait_ = 0;
  window.finish_closing(true);
  return G_SOURCE_REMOVE;
}

void MainWindow::finish_closing(bool close) {
  // The flag lets only the first of the two outcomes act. Resetting it lets a window that the page
  // kept open be asked about again.
  if (!asking_page_) return;
  asking_page_ = false;
  // A timer left running would cut a later request short: if the page refused after 2 seconds and
  // were asked again at 5, the old timer would close the window at 10, only 5 seconds into the new
  // wait.
  if (close_wait_ != 0) g_source_remove(close_wait_);
  close_wait_ = 0;
  if (close) gtk_widget_destroy(GTK_WIDGET(window_));
}

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      // TRUE below means the decision was made here, so each navigation must be either used or
      // ignored before returning.
      if (is_app_page(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    // Other decisions, such as those about responses, are left to WebKit's default handling.
    default:
      return FALSE;
  }
}

void MainWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto& window = *static_cast<MainWindow*>(self);
  if (event == WEBKIT_LOAD_FINISHED && window.inspector_pending_) {
    window.inspector_pending_ = false;
    webkit_web_inspector_show(webkit_web_view_get_inspector(view));
  }
  // Reloads and the first load both pass this point, while later stages such as commit and finish
  // return here.
  if (event != WEBKIT_LOAD_STARTED) return;
  window.link_->page_started();
  window.shell_->page_started();
}

void MainWindow::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                       gpointer self) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "tessel");
  webkit_application_info_set_version(info, 1, 29, 2);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // The session asks for its view through this signal, so without the handler it would have none
  // to drive.
  g_signal_connect(session, "create-web-view", G_CALLBACK(&MainWindow::on_create_web_view), self);
}

WebKitWebView* MainWindow::on_create_web_view(WebKitAutomationSession*, gpointer self) {
  // Hands over the existing view instead of making another; WebKit accepts it because create()
  // built it as controlled by automation.
  return static_cast<MainWindow*>(self)->view_;
}

}  // namespace tessel::shell
