// The command round trip through the real web view: the page awaits window.tessel.invoke of a
// command with a small answer (list_projects on an empty data folder) many times, and beside it a
// bare message round trip of the same web view (a script message handler that answers at once on
// the main thread). Prints the time per call of each and their ratio. Needs a display: without
// one it runs itself again under xvfb-run. Uses a fresh temporary HOME, never the user's data.
#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "command/registry.hpp"
#include "command/worker_pool.hpp"
#include "shell/application.hpp"
#include "shell/main_thread.hpp"
#include "shell/run.hpp"
#include "startup.hpp"

namespace {

constexpr int kCalls = 2000;
constexpr int kRounds = 5;

// Runs in the page: alternating rounds of command and bare round trips; answers the milliseconds
// per round of each.
constexpr const char* kMeasure = R"js(
  const bare = () => window.webkit.messageHandlers.bare.postMessage(null);
  // The round trip counts whatever the outcome, answer or rejection.
  const command = () => window.tessel.invoke("list_projects").catch(() => null);
  const time = async (call) => {
    const start = performance.now();
    for (let i = 0; i < calls; i++) await call();
    return performance.now() - start;
  };
  await time(command);
  await time(bare);
  const result = { command: [], bare: [] };
  for (let round = 0; round < rounds; round++) {
    result.command.push(await time(command));
    result.bare.push(await time(bare));
  }
  return JSON.stringify(result);
)js";

gboolean answer_at_once(WebKitUserContentManager*, JSCValue* message,
                        WebKitScriptMessageReply* reply, gpointer) {
  webkit_script_message_reply_return_value(reply, message);
  return TRUE;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void report(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr) {
    fmt::print(stderr, "the measurement failed: {}\n", error->message);
    tessel::shell::end_process(1);
  }
  char* text = jsc_value_to_string(value);
  const auto times = nlohmann::json::parse(text);
  g_free(text);
  const double command = median(times["command"].get<std::vector<double>>()) * 1000.0 / kCalls;
  const double bare = median(times["bare"].get<std::vector<double>>()) * 1000.0 / kCalls;
  fmt::print("command round trip (list_projects): {:.1f} us per call\n", command);
  fmt::print("bare message round trip:            {:.1f} us per call\n", bare);
  fmt::print("ratio command / bare:               {:.2f}\n", command / bare);
  tessel::shell::end_process(0);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&arguments, "{sv}", "calls", g_variant_new_int32(kCalls));
  g_variant_builder_add(&arguments, "{sv}", "rounds", g_variant_new_int32(kRounds));
  webkit_web_view_call_async_javascript_function(view, kMeasure, -1,
                                                 g_variant_builder_end(&arguments), nullptr,
                                                 nullptr, nullptr, report, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if ((display == nullptr || *display == '\0') && std::getenv("TESSEL_BENCH_XVFB") == nullptr) {
    setenv("TESSEL_BENCH_XVFB", "1", 1);
    std::vector<char*> again = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a")};
    for (int i = 0; i < argc; ++i) again.push_back(argv[i]);
    again.push_back(nullptr);
    execvp("xvfb-run", again.data());
    fmt::print(stderr, "needs a display, and xvfb-run could not be started\n");
    return 1;
  }
  std::string home = (std::filesystem::temp_directory_path() / "tessel-bench-XXXXXX").string();
  if (mkdtemp(home.data()) == nullptr) return 1;
  setenv("HOME", home.c_str(), 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("NO_AT_BRIDGE", "1", 1);

  auto startup = tessel::prepare_startup();
  if (!startup) {
    fmt::print(stderr, "{}\n", startup.error());
    return 1;
  }
  static tessel::WorkerPool workers(tessel::WorkerPool::default_size());
  static tessel::WorkerPool network_workers(tessel::WorkerPool::network_size());
  static tessel::shell::Application app(false);
  static std::unique_ptr<tessel::state::AppState> state = std::move(startup->state);
  app.manage(*state);
  tessel::command_registry::CommandRegistry registry({workers, network_workers});
  app.set_command_handler(registry.handler());
  app.set_setup([colour = startup->colour, registry = std::move(registry)](
                    tessel::shell::Application* application) -> std::expected<void, std::string> {
    auto created = tessel::run::setup_window(*application, colour, registry);
    if (!created) return created;
    tessel::shell::MainWindow& window = *application->main_window();
    webkit_user_content_manager_register_script_message_handler_with_reply(window.content_manager(),
                                                                           "bare", nullptr);
    g_signal_connect(window.content_manager(), "script-message-with-reply-received::bare",
                     G_CALLBACK(answer_at_once), nullptr);
    g_signal_connect(window.view(), "load-changed", G_CALLBACK(on_load_changed), nullptr);
    return {};
  });
  auto ran = app.run(tessel::run::generated_context(
      tessel::config::AssetTable(tessel::config::embedded_assets())));
  fmt::print(stderr, "{}\n", ran.error());
  return 1;
}
