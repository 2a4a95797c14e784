/*
 * Turns an RGB colour into GTK CSS for one named window and into the background of its web view.
 * One CSS provider stays registered on the window's screen for the object's lifetime, and a change
 * of window colour reloads it. The text shade follows from the brightness of the background.
 */
#include "shell/window_colours.hpp"

#include <fmt/format.h>

#include <string>

namespace tessel::shell {
namespace {

std::string hex(config::Rgb colour) {
  return fmt::format("#{:02X}{:02X}{:02X}", colour.red, colour.green, colour.blue);
}

// Returns a text colour readable on `background`: dark on light colours, light on dark ones.
std::string text_on(config::Rgb background) {
  // The weights add up to 1000, so the sum runs from 0 to 255000 and needs no fractions. For
  // #131315 it is 5681 + 11153 + 2394 = 19228, below 128000, so the text is light.
  const int luma = 299 * background.red + 587 * background.green + 114 * background.blue;
  return luma >= 128 * 1000 ? "#2E2E33" : "#EDEDEF";
}

std::string window_style(const char* name, config::Rgb colour) {
  const std::string window = fmt::format("window#{}", name);
  const std::string background = hex(colour);
  const std::string text = text_on(colour);
  return fmt::format(
      "{0} {{ background-color: {1}; }}\n"
      "{0} .titlebar, {0} .titlebar:backdrop {{ background-color: {1}; background-image: none;"
      " border-color: {1}; box-shadow: none; color: {2}; }}\n"
      "{0} .titlebar button {{ background-color: transparent; background-image: none;"
      " border-color: transparent; box-shadow: none; color: {2}; -gtk-icon-shadow: none; }}\n"
      "{0} .titlebar button:hover, {0} .titlebar button:checked {{"
      " background-color: alpha({2}, 0.12); }}\n"
      "{0} .titlebar .title {{ color: {2}; }}\n",
      window, background, text);
}

}  // namespace

WindowColours::WindowColours(GtkWindow* window, WebKitWebView* view)
    : window_(window),
      view_(view),
      screen_(gtk_widget_get_screen(GTK_WIDGET(window))),
      style_(GObjectRef<GtkCssProvider>::adopt(gtk_css_provider_new())) {
  // The provider serves the whole screen, so only the `window#name` selector keeps these rules off
  // other windows.
  gtk_style_context_add_provider_for_screen(screen_, GTK_STYLE_PROVIDER(style_.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

WindowColours::~WindowColours() {
  gtk_style_context_remove_provider_for_screen(screen_, GTK_STYLE_PROVIDER(style_.get()));
}

void WindowColours::set_window(config::Rgb colour) {
  const std::string style = window_style(gtk_widget_get_name(GTK_WIDGET(window_)), colour);
  // Loading replaces the provider's earlier rules; -1 means the text ends at its null byte.
  gtk_css_provider_load_from_data(style_.get(), style.c_str(), -1, nullptr);
}

void WindowColours::set_view(config::Rgb colour) {
  const GdkRGBA rgba{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, 1.0};
  webkit_web_view_set_background_color(view_, &rgba);
}

}  // namespace tessel::shell
