// The application menu, the GNOME way: the main window's title bar carries a menu button at its
// end whose menu holds "About {name}" and "Quit" (Ctrl+Q). The items act on the application's
// actions "about" and "quit"; the About dialog shows the package information.
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "config/app_config.hpp"

namespace tessel::shell {

// Gives `window` (before it is shown) a title bar with its title, the close button and the menu
// button; inserts `actions` on it as "app" and binds Ctrl+Q to "app.quit" anywhere in it.
void add_app_menu(GtkWindow* window, GActionGroup* actions, const config::PackageInfo& package);

// Shows the About dialog over `parent` (which may be null): the package's name, version and
// one-line description, with the application's icon.
void show_about_dialog(GtkWindow* parent, const config::PackageInfo& package);

}  // namespace tessel::shell
