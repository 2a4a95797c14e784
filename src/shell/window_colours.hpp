// The background colours of the main window and of its web view, set when the window is made and
// again whenever the page asks (its theme changed). The window's colour covers its title bar too,
// with the title and buttons drawn in a shade that stays readable on it, so the whole frame
// follows the page's theme at once.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "config/app_config.hpp"
#include "shell/glib_ref.hpp"

namespace tessel::shell {

class WindowColours {
 public:
  // Colours `window` (whose widget name scopes the style) and `view`. Main thread only.
  WindowColours(GtkWindow* window, WebKitWebView* view);
  WindowColours(const WindowColours&) = delete;
  WindowColours& operator=(const WindowColours&) = delete;
  ~WindowColours();

  void set_window(config::Rgb colour);
  void set_view(config::Rgb colour);

 private:
  GtkWindow* window_;
  WebKitWebView* view_;
  GdkScreen* screen_;
  GObjectRef<GtkCssProvider> style_;
};

}  // namespace tessel::shell
