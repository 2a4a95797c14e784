// The desktop application on GTK: one instance per settings folder, what start-up registers with it
// (the native pickers, the shared state, the command handler and the set-up step) and the window
// event loop it runs. The set-up step runs once when the loop is ready, on the main thread; its
// failure is fatal (status 101). Quit, from the application menu or Ctrl+Q, closes the window as
// its close button does; when the loop ends the process exits with status 0 at once.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "command/native_pickers.hpp"
#include "command/request.hpp"
#include "command_registry/registry.hpp"
#include "config/app_config.hpp"
#include "shell/command_channel.hpp"
#include "shell/gtk_pickers.hpp"
#include "shell/main_window.hpp"
#include "shell/single_instance.hpp"

namespace tessel::shell {

class Application;

// How the process was started.
struct StartOptions {
  bool automation = false;  // WebDriver drives the window (--automation)
  bool inspect = false;     // the window opens the page's inspector (--inspect, development builds)
};

// The set-up step: nothing, or the error text that stops the process.
using SetupStep = std::move_only_function<std::expected<void, std::string>(Application*)>;

class Application {
 public:
  explicit Application(const StartOptions& options)
      : automation_(options.automation), inspect_(options.inspect), app_handle_(pickers_) {}
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Takes the settings folder's instance for this process; returns true when another process
  // already has it and has been asked to show its window, so that this one should end (status
  // 0). Call first, before anything is loaded or written.
  [[nodiscard]] bool hand_over_to_running(std::string_view settings_dir);

  // Registers the one shared state that commands receive.
  void manage(state::AppState& state) { state_ = &state; }
  // Registers the one command handler.
  void set_command_handler(CommandHandler handler) { handler_ = std::move(handler); }
  // Registers the set-up step.
  void set_setup(SetupStep step) { setup_ = std::move(step); }

  // Starts the display and runs the event loop with `context`; returns only when the application
  // cannot be built before the loop starts (no display), with the reason.
  [[nodiscard]] std::expected<void, std::string> run(config::Context context);

  // For the set-up step: the configuration, and the creation of a window from one of its entries.
  const config::Context& context() const { return context_; }
  [[nodiscard]] std::expected<void, std::string> create_window(const config::WindowConfig& entry,
                                                               config::Rgb colour);
  // The main window once created, else null.
  MainWindow* main_window() const { return main_window_.get(); }
  // The typed events declared to the page, made the first time they are needed.
  command_registry::EventRegistry& event_registry() {
    if (!events_) events_ = std::make_unique<command_registry::EventRegistry>();
    return *events_;
  }

 private:
  static gboolean run_setup(gpointer self);
  // Makes and registers the instance; true when another process has it (see hand_over_to_running).
  bool claim_instance(std::string_view settings_dir, bool alone);
  void show_window();

  bool automation_;
  bool inspect_;
  std::unique_ptr<SingleInstance> instance_;
  GtkPickers pickers_;
  AppHandle app_handle_;
  state::AppState* state_ = nullptr;
  CommandHandler handler_;
  SetupStep setup_;
  config::Context context_;
  std::unique_ptr<MainWindow> main_window_;
  std::unique_ptr<command_registry::EventRegistry> events_;
};

}  // namespace tessel::shell
