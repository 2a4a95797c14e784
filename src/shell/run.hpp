// The program's entry and its start-up: settings, state, command handler, configuration, window.
#pragma once

#include <expected>
#include <string>

#include "command_registry/registry.hpp"
#include "config/app_config.hpp"
#include "shell/application.hpp"

namespace tessel::run {

// What the process arguments ask for: a start with its options, the usage text, or a refusal of
// an argument that is not understood (which changes nothing).
struct Arguments {
  enum class Action { start, show_usage, refuse };
  Action action = Action::start;
  shell::StartOptions options;
  std::string unknown;  // the first argument not understood, when refused
};

// The usage text "--help" prints, naming each option and what it does.
[[nodiscard]] std::string usage();

// Reads the process arguments: "--automation", "--inspect" (which a build without development
// tools refuses with "--inspect needs a development build" on standard error, and starts as
// usual) and "--help"; any other argument is refused.
[[nodiscard]] Arguments read_arguments(int argc, char** argv);

// Builds the configuration on its own thread with an 8 MiB stack; a thread that cannot start or a
// build that fails ends the process with status 101.
config::Context build_context_on_own_thread(config::Context (*build)(config::AssetTable),
                                            config::AssetTable assets);

// Runs start-up and then the window event loop; returns only when another Tessel already serves
// this settings folder (it was asked to show its window: nothing to do) or when start-up fails,
// with the text that "Tessel could not start: {}" shows.
[[nodiscard]] std::expected<void, std::string> start(const shell::StartOptions& options,
                                                     config::Context (*build)(config::AssetTable));

// The set-up step: registers the command registry's typed events with `app`, then creates the
// window "main" from its configuration entry in `colour`.
[[nodiscard]] std::expected<void, std::string> setup_window(
    shell::Application& app, config::Rgb colour, const command_registry::CommandRegistry& registry);

}  // namespace tessel::run

namespace tessel {

// The process entry: runs start-up; prints "Tessel could not start: {}" and returns 1 when it
// fails. Arguments: "--automation" lets WebDriver drive the window; "--inspect" opens the page's
// inspector in a development build, and a release build says it needs one and starts as usual;
// "--help" prints the usage and returns 0; an unknown argument prints it to standard error and
// returns 2, before anything is opened.
int main(int argc, char** argv, config::Context (*build)(config::AssetTable));

}  // namespace tessel
