// Checks the event channels of the real web view: a command that sends events over the channel
// the page made has them delivered to the channel's callback, in order, before the command's
// promise settles. Runs the app's own window and page with one command of its own (the dispatcher
// and its table play no part) and exits 0 when the page saw what it should, 1 otherwise.
#include <fmt/format.h>

#include <string>

#include "command/worker_pool.hpp"
#include "shell/application.hpp"
#include "shell/main_thread.hpp"
#include "shell/run.hpp"

namespace {

constexpr int kEvents = 50;

constexpr const char* kCheck = R"js(
  const seen = [];
  const channel = window.tessel.channel((event) => seen.push(event.n));
  const answer = await window.tessel.invoke("send_events", { onEvent: channel });
  const atAnswer = seen.length;
  let refused = "";
  try {
    await window.tessel.invoke("send_events", { onEvent: "no channel" });
  } catch (error) {
    refused = error.message;
  }
  return JSON.stringify({ answer, atAnswer, inOrder: seen.every((n, i) => n === i), refused });
)js";

void send_events(tessel::CommandRequest request) {
  auto channel = request.channel("onEvent");
  if (!channel) return request.reject(channel.error());
  for (int n = 0; n < kEvents; ++n) channel->send(fmt::format(R"({{"n":{}}})", n));
  request.resolve("\"done\"");
}

void report(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr) {
    fmt::print(stderr, "the check failed: {}\n", error->message);
    tessel::shell::end_process(1);
  }
  char* text = jsc_value_to_string(value);
  const std::string seen(text);
  g_free(text);
  const std::string expected = fmt::format(
      R"({{"answer":"done","atAnswer":{},"inOrder":true,"refused":"invalid channel value `no )"
      R"(channel`, expected a string in the `__CHANNEL__:ID` format"}})",
      kEvents);
  fmt::print("{}\n", seen);
  if (seen != expected) fmt::print(stderr, "expected {}\n", expected);
  tessel::shell::end_process(seen == expected ? 0 : 1);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_call_async_javascript_function(view, kCheck, -1, nullptr, nullptr, nullptr,
                                                 nullptr, report, nullptr);
}

}  // namespace

int main() {
  static tessel::WorkerPool workers(4);
  static tessel::shell::Application app(tessel::shell::StartOptions{});
  app.set_command_handler([](tessel::CommandRequest request) {
    if (request.name() != "send_events") return request.reject("unknown");
    workers.spawn([request = std::move(request)]() mutable { send_events(std::move(request)); });
  });
  app.set_setup([](tessel::shell::Application* application) -> std::expected<void, std::string> {
    // The probe answers its own command; the registry is here for the set-up step's events.
    const tessel::command_registry::CommandRegistry registry({workers, workers});
    auto created = tessel::run::setup_window(*application, {0x13, 0x13, 0x15}, registry);
    if (!created) return created;
    g_signal_connect(application->main_window()->view(), "load-changed",
                     G_CALLBACK(on_load_changed), nullptr);
    return {};
  });
  auto ran = app.run(tessel::run::generated_context(
      tessel::config::AssetTable(tessel::config::embedded_assets())));
  fmt::print(stderr, "{}\n", ran.error());
  return 1;
}
