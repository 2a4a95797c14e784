// Checks the application menu of the real window: its title bar holds the menu button whose menu
// has "About Tessel" and "Quit" (shown with Ctrl+Q); About shows the dialog with the package's
// name, version and description over the window; Ctrl+Q then ends the event loop and the process
// with status 0 through the app's own path. Exits 1 with the reason when a check fails.
#include <fmt/format.h>
#include <gtk/gtk.h>

#include <string>

#include "command/worker_pool.hpp"
#include "shell/application.hpp"
#include "shell/main_thread.hpp"
#include "shell/run.hpp"

namespace {

// Set in main before the event loop runs, because the GLib callback check_menu gets no useful data
// pointer. It does not own the application, which is a static in main.
tessel::shell::Application* application = nullptr;

// A failed check ends the whole process with status 1, so the checks after it can rely on its
// condition, such as a pointer not being null.
void require(bool condition, const std::string& what) {
  if (condition) return;
  fmt::print(stderr, "FAIL {}\n", what);
  tessel::shell::end_process(1);
}

// Works for string properties only. g_object_get hands over a newly allocated copy, which is freed
// here once it is in the std::string; an unset property reads as empty text.
std::string text_of(GObject* object, const char* property) {
  gchar* value = nullptr;
  g_object_get(object, property, &value, nullptr);
  std::string text = value == nullptr ? "" : value;
  g_free(value);
  return text;
}

// The "s" format asks for a string and yields a copy the caller must free. A missing attribute, or
// one of another type, gives empty text, so the comparison in check_menu fails with its message.
std::string item_attribute(GMenuModel* menu, int item, const char* name) {
  gchar* value = nullptr;
  if (!g_menu_model_get_item_attribute(menu, item, name, "s", &value)) return "";
  std::string text = value;
  g_free(value);
  return text;
}

// Looks at the direct children only, and the last match wins. The list belongs to the caller and
// is freed, but the widgets in it stay owned by the bar.
GtkWidget* menu_button_in(GtkWidget* bar) {
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(bar));
  for (GList* child = children; child != nullptr; child = child->next) {
    if (GTK_IS_MENU_BUTTON(child->data)) found = GTK_WIDGET(child->data);
  }
  g_list_free(children);
  return found;
}

// Visibility is part of the test because a dialog can exist among the toplevels while hidden. As
// above, only the list is freed, not the windows.
GtkAboutDialog* shown_about_dialog() {
  GtkAboutDialog* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* window = windows; window != nullptr; window = window->next) {
    if (GTK_IS_ABOUT_DIALOG(window->data) && gtk_widget_get_visible(GTK_WIDGET(window->data))) {
      found = GTK_ABOUT_DIALOG(window->data);
    }
  }
  g_list_free(windows);
  return found;
}

// Runs once, from the event loop. The order matters: the menu and the dialog are examined first,
// since the key press at the end starts the shutdown.
gboolean check_menu(gpointer) {
  GtkWindow* window = application->main_window()->window();
  GtkWidget* bar = gtk_window_get_titlebar(window);
  require(GTK_IS_HEADER_BAR(bar), "the window has a title bar of its own");
  GtkWidget* button = menu_button_in(bar);
  require(button != nullptr, "the title bar has the menu button");
  GMenuModel* menu = gtk_menu_button_get_menu_model(GTK_MENU_BUTTON(button));
  require(menu != nullptr && g_menu_model_get_n_items(menu) == 2, "the menu has two items");
  require(item_attribute(menu, 0, "label") == "About Tessel" &&
              item_attribute(menu, 0, "action") == "app.about",
          "the first item is About Tessel");
  // The accel attribute is only what the menu displays; whether the key is really bound is tested
  // separately at the end. "<Primary>" stands for Ctrl on this platform.
  require(item_attribute(menu, 1, "label") == "Quit" &&
              item_attribute(menu, 1, "action") == "app.quit" &&
              item_attribute(menu, 1, "accel") == "<Primary>q",
          "the second item is Quit, shown with Ctrl+Q");

  // Choosing About, as the menu item does.
  GActionGroup* actions = gtk_widget_get_action_group(GTK_WIDGET(window), "app");
  // The window knows the group under the prefix "app", so the menu's "app.about" is plain "about"
  // inside it.
  require(actions != nullptr && g_action_group_has_action(actions, "about"),
          "the window reaches the application's actions");
  // The next line searches for the dialog without returning to the event loop, so the action must
  // have shown it by the time this call returns.
  g_action_group_activate_action(actions, "about", nullptr);
  GtkAboutDialog* about = shown_about_dialog();
  require(about != nullptr, "About shows the About dialog");
  const tessel::config::PackageInfo& package = application->context().package;
  require(text_of(G_OBJECT(about), "program-name") == "Tessel", "the dialog shows the name");
  // The version is written out here, unlike the description, which comes from the package data; it
  // has to be changed along with the package's version.
  require(text_of(G_OBJECT(about), "version") == "1.29.2-alpha", "the dialog shows the version");
  require(text_of(G_OBJECT(about), "comments") == package.description,
          "the dialog shows the one-line description");
  require(gtk_window_get_transient_for(GTK_WINDOW(about)) == window,
          "the dialog belongs to the main window");

  // Ctrl+Q, pressed in the main window, quits through the app's own path (status 0).
  require(gtk_accel_groups_activate(G_OBJECT(window), GDK_KEY_q, GDK_CONTROL_MASK),
          "Ctrl+Q is bound in the main window");
  return G_SOURCE_REMOVE;
}

}  // namespace

int main() {
  // Static storage lets the setup lambda use the pool without capturing it. It is constructed
  // before the application and therefore destroyed after it.
  static tessel::WorkerPool workers(2);
  static tessel::shell::Application app(tessel::shell::StartOptions{});
  application = &app;
  // Any request that reaches this handler is rejected, so the page gets an answer without a
  // command being run.
  app.set_command_handler([](tessel::CommandRequest request) { request.reject("none here"); });
  app.set_setup([](tessel::shell::Application* running) -> std::expected<void, std::string> {
    // One pool serves as both the ordinary and the network runner.
    const tessel::command_registry::CommandRegistry registry({workers, workers});
    auto created = tessel::run::setup_window(*running, {0x13, 0x13, 0x15}, registry);
    // On failure the error goes back to the application and neither timer is started.
    if (!created) return created;
    // The delay moves the checks out of setup and into the running event loop.
    g_timeout_add(200, check_menu, nullptr);
    // A time limit: if the loop is still running after 20 seconds, the failed require ends the
    // process with status 1, so a quit that does nothing cannot hang the test.
    g_timeout_add_seconds(
        20,
        [](gpointer) -> gboolean {
          require(false, "Ctrl+Q ends the event loop");
          return G_SOURCE_REMOVE;
        },
        nullptr);
    return {};
  });
  // A successful quit ends the process from inside run, so coming back here at all counts as a
  // failure and gives status 1.
  auto ran = app.run(tessel::run::generated_context(
      tessel::config::AssetTable(tessel::config::embedded_assets())));
  fmt::print(stderr, "{}\n", ran.error());
  return 1;
}
