/*
 * Takes the process from its arguments to the window's event loop. main leaves early for the usage
 * text or a refusal; otherwise it settles how the page is painted and calls start. That one first
 * offers the start to an instance already running, then prepares settings and state, connects the
 * commands to the application, builds the configuration on a separate thread and enters the loop.
 * The window is not made directly there: setup_window runs as the step given to set_setup.
 */
#include "shell/run.hpp"

#include <fmt/format.h>
#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/startup.hpp"
#include "command/worker_pool.hpp"
#include "shell/main_thread.hpp"
#include "shell/rendering_choice.hpp"
#include "tessel/base/debug_quote.hpp"
#include "tessel/settings/locations.hpp"

namespace tessel::run {
namespace {

// 8,388,608 bytes. The error text in build_context_on_own_thread spells the size out as 8MiB, so
// the two have to change together.
constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

// Whether this build may open the page's inspector: development builds only.
#ifdef TESSEL_DEV_TOOLS
constexpr bool kDevTools = true;
#else
constexpr bool kDevTools = false;
#endif

// A pthread start function takes a single pointer, so the inputs and the result travel together in
// this struct. It lives on the stack of the thread that waits, which joins before reading
// `context`.
struct ContextBuild {
  config::Context (*build)(config::AssetTable);
  config::AssetTable assets;
  std::optional<config::Context> context;
};

void* build_context(void* data) {
  auto& job = *static_cast<ContextBuild*>(data);
  // An exception that left a thread's start function would terminate the process at once. Here it
  // becomes an empty `context`, which the waiting thread reports before it ends the process.
  try {
    job.context = job.build(job.assets);
  } catch (...) {
    job.context.reset();
  }
  return nullptr;
}

}  // namespace

std::string usage() {
  return "Usage: tessel [--automation] [--inspect]\n"
         "\n"
         "Opens Tessel's window on the data folder its settings name.\n"
         "\n"
         "Options:\n"
         "  --automation  let a WebDriver session (WebKitWebDriver) drive the window, for tests\n"
         "  --inspect     open the page's inspector beside the window (development builds)\n"
         "  --help        print this text and exit\n";
}

Arguments read_arguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "--help") {
      // Help wins over anything read before it: `--bogus --help` prints the usage and returns 0,
      // not 2.
      arguments.action = Arguments::Action::show_usage;
      return arguments;
    }
    if (argument == "--automation") {
      arguments.options.automation = true;
    } else if (argument == "--inspect") {
      if (kDevTools) {
        arguments.options.inspect = true;
      } else {
        fmt::print(stderr, "--inspect needs a development build\n");
      }
    } else if (arguments.action == Arguments::Action::start) {
      // Only the first unknown argument gets here, since the action is no longer `start`
      // afterwards: `--a --b` is refused with `--a`. The loop still goes on, as a later `--help`
      // can replace the refusal.
      arguments.action = Arguments::Action::refuse;
      arguments.unknown = std::string(argument);
    }
  }
  return arguments;
}

config::Context build_context_on_own_thread(config::Context (*build)(config::AssetTable),
                                            config::AssetTable assets) {
  ContextBuild job{build, assets, std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // std::thread has no way to ask for a stack size, hence the pthread calls.
  pthread_attr_setstacksize(&attributes, kContextStackSize);
  pthread_t thread;
  // pthread_create returns its error code and does not set errno, so the returned value is what
  // strerror gets.
  const int error = pthread_create(&thread, &attributes, build_context, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    fmt::print(stderr, "unable to create thread with 8MiB stack: {}\n", std::strerror(error));
    shell::end_process(101);
  }
  // `job` is a local that the other thread writes to; it must not be read, or go out of scope,
  // before this join.
  pthread_join(thread, nullptr);
  if (!job.context) {
    fmt::print(stderr, "the generated application context panicked during its creation\n");
    shell::end_process(101);
  }
  return std::move(*job.context);
}

std::expected<void, std::string> setup_window(shell::Application& app, config::Rgb colour,
                                              const command_registry::CommandRegistry& registry) {
  registry.register_events(app.event_registry());
  const config::WindowConfig* entry = app.context().find_window("main");
  if (entry == nullptr) {
    return std::unexpected("the application configuration has no window labelled \"main\"");
  }
  return app.create_window(*entry, colour);
}

std::expected<void, std::string> start(const shell::StartOptions& options,
                                       config::Context (*build)(config::AssetTable)) {
  // The application and the state (which holds the data folder's lock) live until the process exits
  // from the event loop.
  static shell::Application app(options);
  // A start while another Tessel serves the same settings folder shows that one's window instead,
  // before anything here is loaded or written.
  if (app.hand_over_to_running(settings::Locations::from_env().dir)) return {};

  auto startup = prepare_startup();
  if (!startup) return std::unexpected(std::move(startup).error());

  // The pools are static, like the application and the state, so that they outlast this function's
  // locals; the registry is built on them.
  static WorkerPool workers(WorkerPool::default_size());
  static WorkerPool network_workers(WorkerPool::network_size());
  command_registry::CommandRegistry registry({workers, network_workers});
  // Moved out of `startup`, a local, so that the object handed to manage below outlives this call.
  static std::unique_ptr<state::AppState> state = std::move(startup->state);
  app.manage(*state);
  // The handler has to be taken before the next statement moves the registry away; nothing may use
  // `registry` after that.
  app.set_command_handler(registry.handler());
  // The lambda owns the registry and is mutable because it moves it out when run. The step
  // therefore works once: a second run would find a moved-from registry.
  app.set_setup([colour = startup->colour,
                 registry = std::move(registry)](shell::Application* application) mutable {
    // The registry is let go when the step ends, whether the window was built or not.
    const command_registry::CommandRegistry held = std::move(registry);
    return setup_window(*application, colour, held);
  });

  config::Context context =
      build_context_on_own_thread(build, config::AssetTable(config::embedded_assets()));
  return app.run(std::move(context));
}

}  // namespace tessel::run

namespace tessel {

int main(int argc, char** argv, config::Context (*build)(config::AssetTable)) {
  const run::Arguments arguments = run::read_arguments(argc, argv);
  switch (arguments.action) {
    case run::Arguments::Action::show_usage:
      fmt::print(stdout, "{}", run::usage());
      return 0;
    case run::Arguments::Action::refuse:
      fmt::print(stderr, "tessel: unknown argument {}\n\n{}", base::debug_quote(arguments.unknown),
                 run::usage());
      return 2;
    case run::Arguments::Action::start:
      break;
  }
  // Has to come before run::start, which creates the application and the worker pools: changing
  // the environment while other threads may read it is a data race.
  shell::choose_rendering();
  auto started = run::start(arguments.options, build);
  if (!started) {
    fmt::print(stderr, "Tessel could not start: {}\n", started.error());
    return 1;
  }
  return 0;
}

}  // namespace tessel
