// The command round trip through the real web view. First a command with a small answer
// (list_projects on an empty data folder) many times, beside a bare message round trip of the same
// web view (a script message handler that answers at once on the main thread), beside the
// dispatcher's own time for the same call (the command's own work, which no channel can spare: bare
// plus it is the least the round trip can take), and beside the same command's text announced
// straight to the channel's own script (the bridge's way without its JSON writing). Then a
// large answer: list_tasks over a realistic data folder of 10,000 tasks, written once the small
// calls are done, as the page receives it, beside the dispatcher's own time for the same call,
// beside the same answer's text handed over in the script reply (how large answers travelled
// before the page fetched them), and beside it handed over as a value built on the native side
// (how answers travelled before the page parsed their text), and its way to the page step by step
// (the reply naming where it is held, the fetch's head, its body as text or as bytes, decoding,
// parsing). Prints each time and its ratio to its baseline. Needs a display: without one it runs
// itself again under xvfb-run. Uses a fresh temporary HOME, never the user's data.
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/startup.hpp"
#include "command/worker_pool.hpp"
#include "command_registry/dispatcher.hpp"
#include "command_registry/registry.hpp"
#include "shell/application.hpp"
#include "shell/main_thread.hpp"
#include "shell/run.hpp"
#include "support/data_folder.hpp"

namespace {

constexpr int kCalls = 2000;
constexpr int kRounds = 5;
constexpr int kTasks = 10'000;
constexpr int kLargeRounds = 3;

// The list_tasks answer as the dispatcher wrote it, for the handler that hands it over as a value.
std::string large_answer;

// Runs in the page: alternating rounds of command and bare round trips, then, once the data folder
// holds its tasks, rounds of the large answer each way; answers the milliseconds of each round.
constexpr const char* kMeasure = R"js(
  const bare = () => window.webkit.messageHandlers.bare.postMessage(null);
  // The round trip counts whatever the outcome, answer or rejection.
  const command = () => window.tessel.invoke("list_projects").catch(() => null);
  // A call's text announced to the channel's own script as the bridge announces it, answering
  // the reply as the handler gave it: the answer's text, or where it is held ({ fetch }).
  let nextAnnounced = 1000000000;
  const announce = (text) => new Promise((resolve, reject) => {
    const id = nextAnnounced++;
    const heard = (event) => {
      if (!event.detail.startsWith(id + "\n")) return;
      document.removeEventListener("tessel-command-answer", heard);
      const at = String(id).length + 1;
      const rest = event.detail.slice(at + 1);
      if (event.detail[at] === "T") resolve(rest);
      else if (event.detail[at] === "F") resolve({ fetch: rest });
      else reject(new Error(rest));
    };
    document.addEventListener("tessel-command-answer", heard);
    document.dispatchEvent(new CustomEvent("tessel-command-call",
                                           { detail: JSON.stringify({ id }) + "\n" + text }));
  });
  const asObject = () => announce("list_projects\n{}").then(JSON.parse).catch(() => null);
  // The command's text posted, answered at once on the main thread with a new text that the page
  // parses, as the channel does, without the command.
  const echo = () => window.webkit.messageHandlers.echo.postMessage("list_projects\n{}")
      .then(JSON.parse);
  const time = async (call, times) => {
    const start = performance.now();
    for (let i = 0; i < times; i++) await call();
    return performance.now() - start;
  };
  await time(command, calls);
  await time(bare, calls);
  await time(asObject, calls);
  await time(echo, calls);
  const result = {
    command: [], bare: [], object: [], echo: [], tasks: [], text: [], value: [], listed: 0 };
  for (let round = 0; round < rounds; round++) {
    result.command.push(await time(command, calls));
    result.bare.push(await time(bare, calls));
    result.object.push(await time(asObject, calls));
    result.echo.push(await time(echo, calls));
  }
  await window.webkit.messageHandlers.prepare.postMessage(null);
  const tasks = () => window.tessel.invoke("list_tasks").then((list) => (result.listed = list.length));
  const text = () => window.webkit.messageHandlers.text.postMessage(null).then(JSON.parse);
  const value = () => window.webkit.messageHandlers.value.postMessage(null);
  for (let round = 0; round < largeRounds; round++) {
    result.tasks.push(await time(tasks, 1));
    result.text.push(await time(text, 1));
    result.value.push(await time(value, 1));
  }
  // The large answer's way to the page, step by step, as the bridge takes it: the call until its
  // reply names where the answer is held, the fetch until the response's head, its body read as
  // text, and the text parsed; and the body read as bytes, and those decoded to text.
  const steps = { reply: [], head: [], body: [], parse: [], bytes: [], decode: [] };
  const post = () => announce("list_tasks\n{}");
  for (let round = 0; round < largeRounds; round++) {
    for (const asBytes of [false, true]) {
      let at = performance.now();
      const lap = (step) => {
        const now = performance.now();
        steps[step].push(now - at);
        at = now;
      };
      const reply = await post();
      lap("reply");
      const response = await fetch(reply.fetch, { cache: "no-store" });
      lap("head");
      let body;
      if (asBytes) {
        const bytes = await response.arrayBuffer();
        lap("bytes");
        body = new TextDecoder().decode(bytes);
        lap("decode");
      } else {
        body = await response.text();
        lap("body");
      }
      JSON.parse(body);
      if (!asBytes) lap("parse");
    }
  }
  result.steps = steps;
  return JSON.stringify(result);
)js";

gboolean answer_at_once(WebKitUserContentManager*, JSCValue* message,
                        WebKitScriptMessageReply* reply, gpointer) {
  webkit_script_message_reply_return_value(reply, message);
  return TRUE;
}

gboolean answer_new_text(WebKitUserContentManager*, JSCValue* message,
                         WebKitScriptMessageReply* reply, gpointer) {
  JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), "[]");
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  return TRUE;
}

// Answers with the large answer made into a page value by `make`: its text as a string, or the
// value built from it on the native side.
template <JSCValue* (*make)(JSCContext*, const char*)>
gboolean answer_large(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                      gpointer) {
  JSCValue* value = make(jsc_value_get_context(message), large_answer.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  return TRUE;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double load_average() {
  double load = 0;
  return getloadavg(&load, 1) == 1 ? load : -1;
}

double small_dispatcher_us = 0;
double dispatcher_ms = 0;
std::filesystem::path home;                    // the temporary HOME, removed at the end
tessel::state::AppState* app_state = nullptr;  // the running application's state

// The dispatcher's own time for `name` (called without arguments) in milliseconds per call, the
// median of `rounds` rounds of `calls` calls on the caller's thread, from the request to the
// answer's text; answers the last answer's text too.
std::pair<double, std::string> time_dispatcher(tessel::state::AppState& state, const char* name,
                                               int rounds, int calls) {
  struct Inline final : tessel::TaskRunner {
    void spawn(std::move_only_function<void()> task) override { task(); }
  } runner;
  struct Keep final : tessel::Responder {
    explicit Keep(std::promise<std::string> answer) : text(std::move(answer)) {}
    void resolve(std::string json_text) override { text.set_value(std::move(json_text)); }
    void reject(std::string failure) override { text.set_value("rejected: " + failure); }
    std::promise<std::string> text;
  };
  std::vector<double> times;
  std::string last;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int call = 0; call < calls; ++call) {
      std::promise<std::string> promise;
      std::future<std::string> answer = promise.get_future();
      tessel::command_registry::handle(
          tessel::CommandRequest(
              name, nlohmann::json::object(), std::make_unique<Keep>(std::move(promise)),
              tessel::CommandContext{.state = &state, .app = nullptr, .page = nullptr}),
          runner);
      last = answer.get();
    }
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        calls);
  }
  return {median(times), std::move(last)};
}

// Times the dispatcher's small call on the data folder still empty, writes the 10,000 tasks' data
// folder and times the dispatcher over it, then answers the page; the main thread waits meanwhile,
// as nothing else is measured then.
gboolean prepare_large_folder(WebKitUserContentManager*, JSCValue* message,
                              WebKitScriptMessageReply* reply, gpointer) {
  const auto [small_ms, small_answer] =
      time_dispatcher(*app_state, "list_projects", kRounds, kCalls);
  // A figure of a call that failed would say nothing of the call.
  if (small_answer != "[]") {
    fmt::print(stderr, "list_projects on the empty folder answered {}\n", small_answer);
    tessel::shell::end_process(1);
  }
  small_dispatcher_us = small_ms * 1000.0;
  if (!tessel::bench::FolderGenerator(app_state->data_dir(),
                                      tessel::bench::FolderShape{.tasks = kTasks})
           .write_all()) {
    webkit_script_message_reply_return_error_message(reply, "the data folder could not be written");
    return TRUE;
  }
  std::tie(dispatcher_ms, large_answer) =
      time_dispatcher(*app_state, "list_tasks", kLargeRounds, 1);
  webkit_script_message_reply_return_value(reply, message);
  return TRUE;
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
  const double page = median(times["tasks"].get<std::vector<double>>());
  const double as_object = median(times["object"].get<std::vector<double>>()) * 1000.0 / kCalls;
  const double as_text = median(times["text"].get<std::vector<double>>());
  const double as_value = median(times["value"].get<std::vector<double>>());
  fmt::print("load average (1 min):               {:.2f}\n", load_average());
  fmt::print("command round trip (list_projects): {:.1f} us per call\n", command);
  fmt::print("bare message round trip:            {:.1f} us per call\n", bare);
  fmt::print("ratio command / bare:               {:.2f}\n", command / bare);
  fmt::print("the dispatcher's own time for it:   {:.1f} us per call\n", small_dispatcher_us);
  fmt::print("ratio (bare + dispatcher) / bare:   {:.2f}\n", (bare + small_dispatcher_us) / bare);
  fmt::print("the channel's share (command - bare - dispatcher): {:.1f} us per call\n",
             command - bare - small_dispatcher_us);
  const double echo = median(times["echo"].get<std::vector<double>>()) * 1000.0 / kCalls;
  fmt::print("its text answered at once with text: {:.1f} us per call\n", echo);
  fmt::print("ratio (that + dispatcher) / bare:   {:.2f}\n", (echo + small_dispatcher_us) / bare);
  fmt::print("its text announced to the channel:  {:.1f} us per call\n", as_object);
  fmt::print("ratio announced / command:          {:.2f}\n", as_object / command);
  fmt::print("list_tasks over {} tasks ({} listed, {:.1f} MB of answer):\n", kTasks,
             times["listed"].get<int>(), static_cast<double>(large_answer.size()) / 1e6);
  fmt::print("  the dispatcher's own time:        {:.0f} ms\n", dispatcher_ms);
  fmt::print("  as the page receives it:          {:.0f} ms\n", page);
  fmt::print("  ratio page / dispatcher:          {:.2f}\n", page / dispatcher_ms);
  fmt::print("  its text in the script reply:     {:.0f} ms\n", as_text);
  fmt::print("  ratio reply text / page:          {:.2f}\n", as_text / page);
  fmt::print("  handed over as a native value:    {:.0f} ms\n", as_value);
  fmt::print("  ratio native value / page:        {:.2f}\n", as_value / page);
  fmt::print("  its way, step by step (median ms, and ratio to the dispatcher's own time):\n");
  for (const auto& [step, label] : {std::pair{"reply", "the call until its reply  "},
                                    std::pair{"head", "the fetch until its head  "},
                                    std::pair{"body", "the body read as text     "},
                                    std::pair{"parse", "the text parsed           "},
                                    std::pair{"bytes", "the body read as bytes    "},
                                    std::pair{"decode", "the bytes decoded to text "}}) {
    const double step_ms = median(times["steps"][step].get<std::vector<double>>());
    fmt::print("    {} {:6.0f} ms  {:.2f}\n", label, step_ms, step_ms / dispatcher_ms);
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  tessel::shell::end_process(0);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&arguments, "{sv}", "calls", g_variant_new_int32(kCalls));
  g_variant_builder_add(&arguments, "{sv}", "rounds", g_variant_new_int32(kRounds));
  g_variant_builder_add(&arguments, "{sv}", "largeRounds", g_variant_new_int32(kLargeRounds));
  webkit_web_view_call_async_javascript_function(view, kMeasure, -1,
                                                 g_variant_builder_end(&arguments), nullptr,
                                                 nullptr, nullptr, report, nullptr);
}

void register_handler(WebKitUserContentManager* manager, const char* name, GCallback handler) {
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, name, nullptr);
  const std::string signal = std::string("script-message-with-reply-received::") + name;
  g_signal_connect(manager, signal.c_str(), handler, nullptr);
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
  std::string folder = (std::filesystem::temp_directory_path() / "tessel-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  home = folder;
  setenv("HOME", folder.c_str(), 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("NO_AT_BRIDGE", "1", 1);

  auto startup = tessel::prepare_startup();
  if (!startup) {
    fmt::print(stderr, "{}\n", startup.error());
    return 1;
  }
  static tessel::WorkerPool workers(tessel::WorkerPool::default_size());
  static tessel::WorkerPool network_workers(tessel::WorkerPool::network_size());
  static tessel::shell::Application app(tessel::shell::StartOptions{});
  static std::unique_ptr<tessel::state::AppState> state = std::move(startup->state);
  app_state = state.get();
  app.manage(*state);
  tessel::command_registry::CommandRegistry registry({workers, network_workers});
  app.set_command_handler(registry.handler());
  app.set_setup([colour = startup->colour, registry = std::move(registry)](
                    tessel::shell::Application* application) -> std::expected<void, std::string> {
    auto created = tessel::run::setup_window(*application, colour, registry);
    if (!created) return created;
    tessel::shell::MainWindow& window = *application->main_window();
    register_handler(window.content_manager(), "bare", G_CALLBACK(answer_at_once));
    register_handler(window.content_manager(), "echo", G_CALLBACK(answer_new_text));
    register_handler(window.content_manager(), "text",
                     G_CALLBACK(answer_large<jsc_value_new_string>));
    register_handler(window.content_manager(), "value",
                     G_CALLBACK(answer_large<jsc_value_new_from_json>));
    register_handler(window.content_manager(), "prepare", G_CALLBACK(prepare_large_folder));
    g_signal_connect(window.view(), "load-changed", G_CALLBACK(on_load_changed), nullptr);
    return {};
  });
  auto ran = app.run(tessel::run::generated_context(
      tessel::config::AssetTable(tessel::config::embedded_assets())));
  fmt::print(stderr, "{}\n", ran.error());
  return 1;
}
