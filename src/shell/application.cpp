#include "shell/application.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <utility>

#include "app/app_state.hpp"
#include "shell/app_menu.hpp"
#include "shell/main_thread.hpp"

namespace tessel::shell {
namespace {

// Gives every window the configuration's default icon (the About dialog's logo too, when no icon
// is installed).
void set_default_icon(const config::WindowIcon& icon) {
  if (icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) return;
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                               icon.height, icon.width * 4, nullptr, nullptr);
  gtk_window_set_default_icon(pixbuf);
  g_object_unref(pixbuf);
}

}  // namespace

bool Application::hand_over_to_running(std::string_view settings_dir) {
  return claim_instance(settings_dir, automation_);
}

bool Application::claim_instance(std::string_view settings_dir, bool alone) {
  instance_ = std::make_unique<SingleInstance>(settings_dir, alone);
  const auto add = [this](const char* name, GCallback activate) {
    GSimpleAction* action = g_simple_action_new(name, nullptr);
    g_signal_connect(action, "activate", activate, this);
    g_action_map_add_action(instance_->actions(), G_ACTION(action));
    g_object_unref(action);
  };
  add("about", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer self) {
        auto& app = *static_cast<Application*>(self);
        show_about_dialog(app.main_window_ ? app.main_window_->window() : nullptr,
                          app.context_.package);
      }));
  // Quitting closes the window as its close button does, which ends the event loop.
  add("quit", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer self) {
        auto& app = *static_cast<Application*>(self);
        if (app.main_window_) {
          app.main_window_->close_when_saved();
        } else {
          gtk_main_quit();
        }
      }));
  if (instance_->hand_over_to_running()) return true;
  instance_->on_show_requested([this] { show_window(); });
  return false;
}

void Application::show_window() {
  if (main_window_) gtk_window_present(main_window_->window());
}

std::expected<void, std::string> Application::run(config::Context context) {
  context_ = std::move(context);
  // The desktop matches the window to its entry (tessel.desktop) by the program's name.
  g_set_prgname("tessel");
  if (!gtk_init_check(nullptr, nullptr)) {
    return std::unexpected("failed to initialise GTK: cannot open the display");
  }
  // An application that was not given its settings folder's instance runs on its own.
  if (!instance_) (void)claim_instance("", true);
  set_default_icon(context_.window_icon);
  g_idle_add_full(G_PRIORITY_HIGH, &Application::run_setup, this, nullptr);
  gtk_main();
  end_process(0);
}

gboolean Application::run_setup(gpointer data) {
  auto& self = *static_cast<Application*>(data);
  SetupStep setup = std::move(self.setup_);
  if (setup) {
    auto done = setup(&self);
    if (!done) {
      fmt::print(stderr, "Failed to setup app: error encountered during setup hook: {}\n",
                 done.error());
      end_process(101);
    }
  }
  return G_SOURCE_REMOVE;
}

std::expected<void, std::string> Application::create_window(const config::WindowConfig& entry,
                                                            config::Rgb colour) {
  auto window = MainWindow::create(MainWindowSetup{
      .entry = &entry,
      .assets = &context_.assets,
      .colour = colour,
      .handler = handler_,
      .context = CommandContext{.state = state_, .app = &app_handle_, .page = nullptr},
      .automation = automation_,
      .inspect = inspect_,
      .actions = G_ACTION_GROUP(instance_->actions()),
      .package = &context_.package,
  });
  if (!window) return std::unexpected(std::move(window).error());
  main_window_ = std::move(*window);
  pickers_.set_parent(main_window_->window());
  // Now that the window shows, the records are read into memory in the background.
  if (state_ != nullptr) state_->start_filling_held_records();
  return {};
}

}  // namespace tessel::shell
