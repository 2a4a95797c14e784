#include "shell/application.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <utility>

#include "shell/main_thread.hpp"

namespace tessel::shell {

std::expected<void, std::string> Application::run(config::Context context) {
  context_ = std::move(context);
  if (!gtk_init_check(nullptr, nullptr)) {
    return std::unexpected("failed to initialise GTK: cannot open the display");
  }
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
  });
  if (!window) return std::unexpected(std::move(window).error());
  main_window_ = std::move(*window);
  pickers_.set_parent(main_window_->window());
  return {};
}

}  // namespace tessel::shell
