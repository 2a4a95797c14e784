#include "shell/shell_operations.hpp"

#include <fmt/format.h>

#include <optional>
#include <string_view>
#include <utility>

#include "command/channel_json.hpp"
#include "shell/glib_ref.hpp"
#include "shell/script_message.hpp"

namespace tessel::shell {
namespace {

// Runs in the isolated world of the top frame: takes the calls the page's bridge announces on the
// document ("tessel-shell-call", detail {id, name, json, payload} as JSON text), hands them to the
// shell, and announces each answer ("tessel-shell-answer", detail {id, json} or {id, error}).
constexpr const char* kShellBridgeScript = R"js((() => {
  const shell = window.webkit.messageHandlers.tesselShell;
  const answer = (id, reply) => document.dispatchEvent(
      new CustomEvent("tessel-shell-answer", { detail: JSON.stringify({ id, ...reply }) }));
  document.addEventListener("tessel-shell-call", (event) => {
    let call;
    try {
      call = JSON.parse(event.detail);
    } catch {
      return;
    }
    if (call === null || typeof call !== "object") return;
    const message = { name: String(call.name), json: String(call.json) };
    if (typeof call.payload === "string") message.payload = call.payload;
    shell.postMessage(message).then(
        (json) => answer(call.id, { json }),
        (error) => answer(call.id, { error: error instanceof Error ? error.message : String(error) }));
  });
})();)js";

using ReplyRef = GRef<WebKitScriptMessageReply, webkit_script_message_reply_unref>;

// The reply of one call with the JavaScript context its answer is made in; both belong to the main
// thread.
struct ShellReply {
  ReplyRef reply;
  GObjectRef<JSCContext> context;

  void answer(const std::expected<std::string, std::string>& outcome) const {
    if (!outcome) {
      webkit_script_message_reply_return_error_message(reply.get(), outcome.error().c_str());
      return;
    }
    JSCValue* text = jsc_value_new_string(context.get(), outcome->c_str());
    webkit_script_message_reply_return_value(reply.get(), text);
    g_object_unref(text);
  }
};

}  // namespace

ShellOperations::ShellOperations(WebKitUserContentManager* manager, std::shared_ptr<PageLink> link,
                                 std::string window_label, WindowColours& colours,
                                 std::function<void()> close_window, state::AppState* state)
    : link_(std::move(link)),
      window_label_(std::move(window_label)),
      colours_(colours),
      close_window_(std::move(close_window)),
      transfer_(link_, state,
                [this](std::uint32_t drop, int x, int y) { announce_drop(drop, x, y); }) {
  const std::string signal =
      std::string("script-message-with-reply-received::") + kShellHandlerName;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(&ShellOperations::on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kShellHandlerName,
                                                                         kShellWorld);
  WebKitUserScript* script = webkit_user_script_new_for_world(
      kShellBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kShellWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

gboolean ShellOperations::on_message(WebKitUserContentManager*, JSCValue* message,
                                     WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<ShellOperations*>(self)->receive(message, reply);
  return TRUE;
}

void ShellOperations::receive(JSCValue* message, WebKitScriptMessageReply* reply) {
  auto pending = std::make_shared<ShellReply>(
      ShellReply{ReplyRef::adopt(webkit_script_message_reply_ref(reply)),
                 ref_object(jsc_value_get_context(message))});
  auto call = [&]() -> std::expected<ShellCall, std::string> {
    if (auto granted = check_shell_grant(window_label_, webkit_web_view_get_uri(link_->view()));
        !granted) {
      return std::unexpected(std::move(granted).error());
    }
    const std::optional<std::string> name = string_property(message, "name");
    const std::optional<std::string> json = string_property(message, "json");
    if (!name || !json) return std::unexpected("the message names no shell operation");
    auto arguments = parse_channel_json(*json);
    if (!arguments) return std::unexpected(std::move(arguments).error());
    return read_shell_call(*name, *arguments, string_property(message, "payload").value_or(""));
  }();
  // Settled behind the events this call sent, so the page sees them before its promise settles.
  auto settle = [link = link_, pending](std::expected<std::string, std::string> outcome) {
    link->settle([pending, outcome = std::move(outcome)] { pending->answer(outcome); });
  };
  if (!call) {
    settle(std::unexpected(std::move(call).error()));
  } else if (auto* clipboard = std::get_if<ClipboardFilesCall>(&*call)) {
    transfer_.read_clipboard(std::move(clipboard->project_id), std::move(settle));
  } else if (auto* dropped = std::get_if<DroppedFilesCall>(&*call)) {
    transfer_.take_drop(dropped->drop, std::move(dropped->project_id), std::move(settle));
  } else {
    settle(run(*call));
  }
}

void ShellOperations::announce_drop(std::uint32_t drop, int x, int y) {
  const std::string payload = fmt::format(R"({{"drop":{},"x":{},"y":{}}})", drop, x, y);
  for (EventDelivery& delivery : listeners_.deliveries(kFileDropEvent, payload)) {
    link_->deliver(link_->generation(), delivery.channel, std::move(delivery.json_text));
  }
}

std::string ShellOperations::run(const ShellCall& call) {
  if (const auto* emit = std::get_if<EmitCall>(&call)) {
    if (emit->target.empty() || emit->target == window_label_) {
      for (EventDelivery& delivery : listeners_.deliveries(emit->event, emit->payload_json)) {
        link_->deliver(link_->generation(), delivery.channel, std::move(delivery.json_text));
      }
    }
    return "null";
  }
  if (const auto* listen = std::get_if<ListenCall>(&call)) {
    return std::to_string(listeners_.add(listen->event, listen->channel));
  }
  if (const auto* unlisten = std::get_if<UnlistenCall>(&call)) {
    listeners_.remove(unlisten->event, unlisten->id);
    return "null";
  }
  if (const auto* window = std::get_if<WindowBackgroundCall>(&call)) {
    colours_.set_window(window->colour);
    return "null";
  }
  if (const auto* view = std::get_if<WebViewBackgroundCall>(&call)) {
    colours_.set_view(view->colour);
    return "null";
  }
  // The window asks the page before it goes, as for its close button; that answer comes later.
  if (close_window_) close_window_();
  return "null";
}

}  // namespace tessel::shell
