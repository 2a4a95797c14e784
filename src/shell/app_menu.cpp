/*
 * Builds the window's title bar and menu from GTK widgets and opens the About dialog. The menu
 * item and the key both end in the "quit" action of one action group. The menu reaches it through
 * the "app" prefix under which the group is inserted on the window, while the key's handler
 * activates it directly. The menu knows its actions by name alone, so an action renamed elsewhere
 * leaves its item greyed out with no error.
 */
#include "shell/app_menu.hpp"

#include <string>

#include "shell/glib_ref.hpp"

namespace tessel::shell {
namespace {

// The name under which the application's icon is installed in the desktop's icon theme.
constexpr const char* kIconName = "tessel";

gboolean quit_on_accelerator(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer actions) {
  g_action_group_activate_action(G_ACTION_GROUP(actions), "quit", nullptr);
  // TRUE marks the key as handled, so the focused widget does not receive it too.
  return TRUE;
}

// The caller owns the returned reference. g_menu_append_item copies the item's attributes, which
// is why the item can be released at once.
GMenuModel* menu_model(const config::PackageInfo& package) {
  GMenu* menu = g_menu_new();
  const std::string about = "About " + package.name;
  g_menu_append(menu, about.c_str(), "app.about");
  GMenuItem* quit = g_menu_item_new("Quit", "app.quit");
  // This only names the key beside the item; add_app_menu binds the key itself.
  g_menu_item_set_attribute(quit, "accel", "s", "<Primary>q");
  g_menu_append_item(menu, quit);
  g_object_unref(quit);
  return G_MENU_MODEL(menu);
}

}  // namespace

void add_app_menu(GtkWindow* window, GActionGroup* actions, const config::PackageInfo& package) {
  gtk_widget_insert_action_group(GTK_WIDGET(window), "app", actions);

  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(bar), gtk_window_get_title(window));
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
  GtkWidget* button = gtk_menu_button_new();
  gtk_widget_set_tooltip_text(button, "Main Menu");
  gtk_button_set_image(GTK_BUTTON(button),
                       gtk_image_new_from_icon_name("open-menu-symbolic", GTK_ICON_SIZE_BUTTON));
  // The button keeps a reference of its own, so this one may go when the function returns.
  const GObjectRef<GMenuModel> model = GObjectRef<GMenuModel>::adopt(menu_model(package));
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(button), model.get());
  gtk_menu_button_set_use_popover(GTK_MENU_BUTTON(button), TRUE);
  gtk_header_bar_pack_end(GTK_HEADER_BAR(bar), button);
  gtk_window_set_titlebar(window, bar);

  GtkAccelGroup* keys = gtk_accel_group_new();
  // The closure holds its own reference to the action group and drops it when the closure is
  // destroyed, so the handler's pointer stays valid as long as the key is bound.
  gtk_accel_group_connect(keys, GDK_KEY_q, GDK_CONTROL_MASK, GtkAccelFlags{},
                          g_cclosure_new(G_CALLBACK(quit_on_accelerator), g_object_ref(actions),
                                         [](gpointer data, GClosure*) { g_object_unref(data); }));
  gtk_window_add_accel_group(window, keys);
  g_object_unref(keys);
}

void show_about_dialog(GtkWindow* parent, const config::PackageInfo& package) {
  GtkIconTheme* icons = gtk_icon_theme_get_default();
  // An installed icon gives a sharp logo; without it the dialog shows the default window icon.
  const bool installed = icons != nullptr && gtk_icon_theme_has_icon(icons, kIconName);
  if (installed) {
    gtk_show_about_dialog(parent, "program-name", package.name.c_str(), "version",
                          package.version.c_str(), "comments", package.description.c_str(),
                          "logo-icon-name", kIconName, nullptr);
  } else {
    gtk_show_about_dialog(parent, "program-name", package.name.c_str(), "version",
                          package.version.c_str(), "comments", package.description.c_str(),
                          nullptr);
  }
}

}  // namespace tessel::shell
