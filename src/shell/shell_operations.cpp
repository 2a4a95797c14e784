/*
 * Answers the shell calls that the page's bridge posts, and sends shell events back to the page. A
 * message goes from on_message to receive, which checks the grant and the length, reads the call,
 * and then hands a file call to transfer_ or has run carry out any other at once. Events from an
 * emit, a drop or the clipboard meet in send_event, which asks listeners_ for the recipients and
 * delivers one script through link_. Answers pass through the same link_, which keeps them behind
 * the events.
 */
#include "shell/shell_operations.hpp"

#include <fmt/format.h>

#include <optional>
#include <string_view>
#include <utility>

#include "command/channel_json.hpp"
#include "shell/bridge_scripts.hpp"
#include "shell/glib_ref.hpp"
#include "shell/script_message.hpp"

namespace tessel::shell {
namespace {

// Hands one shell event to its listeners in the page: its payload travels once, whatever their
// number (web/bridge/page_bridge.ts).
constexpr const char* kDeliverShellEventScript =
    "return window.__tesselDeliverEvent && "
    "window.__tesselDeliverEvent(event, listeners, payload);";

// A GVariant string that owns `text`, without copying it.
GVariant* string_variant(std::string text) {
  // On the heap, so that the buffer stays at one address until GLib calls the deleter below.
  auto* owned = new std::string(std::move(text));
  // The size counts the closing NUL, which GVariant's string form includes: "null" is passed as 5
  // bytes. The variant returned is floating, so the builder it is added to becomes its owner.
  return g_variant_new_from_data(
      G_VARIANT_TYPE_STRING, owned->c_str(), owned->size() + 1, FALSE,
      [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
}

using ReplyRef = GRef<WebKitScriptMessageReply, webkit_script_message_reply_unref>;

// The reply of one call with the JavaScript context its answer is made in; both belong to the main
// thread.
struct ShellReply {
  ReplyRef reply;
  GObjectRef<JSCContext> context;

  // An error rejects the page's promise with its text; a value resolves it with a string holding
  // JSON text, not with the parsed value.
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

// Members are made in the order the header declares them, so link_ is already filled when
// transfer_ is given it; the parameter `link` has been moved from by then.
ShellOperations::ShellOperations(WebKitUserContentManager* manager, std::shared_ptr<PageLink> link,
                                 std::string window_label, WindowColours& colours,
                                 std::function<void()> close_window, state::AppState* state)
    : link_(std::move(link)),
      window_label_(std::move(window_label)),
      colours_(colours),
      close_window_(std::move(close_window)),
      transfer_(link_, state,
                [this](std::uint32_t drop, int x, int y) { announce_drop(drop, x, y); }),
      clipboard_([this](ClipboardOffer::Files files) { announce_clipboard(files); }) {
  const std::string signal =
      std::string("script-message-with-reply-received::") + kShellHandlerName;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(&ShellOperations::on_message), this);
  // Registered after the signal is connected, so that no message arrives with nobody to take it.
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kShellHandlerName,
                                                                         kShellWorld);
  const std::string relay = bridge_script(BridgeScript::kShellRelay);
  // The two null lists put no limit on the addresses the script runs at; check_shell_grant decides
  // for each call whether the page may make it.
  WebKitUserScript* script = webkit_user_script_new_for_world(
      relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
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
    // Asked first, against the address the view shows at this moment, so that nothing of a refused
    // page's message is read.
    if (auto granted = check_shell_grant(window_label_, webkit_web_view_get_uri(link_->view()));
        !granted) {
      return std::unexpected(std::move(granted).error());
    }
    // Measured where it lies, so that a call past the bound is never copied out; the relay
    // refuses one in UTF-8 bytes before posting it.
    if (property_length(message, "json").value_or(0) +
            property_length(message, "payload").value_or(0) >
        kMostCallBytes) {
      return std::unexpected(call_too_long());
    }
    // Name and arguments are required; a missing payload passes as empty text, and a present one
    // goes on unparsed.
    const std::optional<std::string> name = string_property(message, "name");
    const std::optional<std::string> json = string_property(message, "json");
    if (!name || !json) return std::unexpected("the message names no shell operation");
    auto arguments = parse_channel_json(*json);
    if (!arguments) return std::unexpected(std::move(arguments).error());
    return read_shell_call(*name, *arguments, string_property(message, "payload").value_or(""));
  }();
  // Settled behind the events this call sent, so the page sees them before its promise settles.
  auto settle = [link = link_, pending](std::expected<std::string, std::string> outcome) {
    // Holds the link and the reply rather than this object, so an outcome that comes after receive
    // has returned can still be answered.
    link->settle([pending, outcome = std::move(outcome)] { pending->answer(outcome); });
  };
  if (!call) {
    settle(std::unexpected(std::move(call).error()));
  } else if (auto* clipboard = std::get_if<ClipboardFilesCall>(&*call)) {
    transfer_.read_clipboard(std::move(clipboard->project_id), clipboard->channel,
                             std::move(settle), clipboard->paste_otherwise);
  } else if (auto* dropped = std::get_if<DroppedFilesCall>(&*call)) {
    transfer_.take_drop(dropped->drop, std::move(dropped->project_id), dropped->channel,
                        std::move(settle));
  } else {
    settle(run(std::move(*call)));
  }
}

void ShellOperations::announce_drop(std::uint32_t drop, int x, int y) {
  // Doubled braces are fmt's escape for single ones: drop 3 at (10, 20) becomes
  // {"drop":3,"x":10,"y":20}.
  send_event(kFileDropEvent, fmt::format(R"({{"drop":{},"x":{},"y":{}}})", drop, x, y));
}

void ShellOperations::announce_clipboard(ClipboardOffer::Files files) {
  // A state that is neither yes nor no goes out as null, not as false.
  const char* value = files == ClipboardOffer::Files::kYes  ? "true"
                      : files == ClipboardOffer::Files::kNo ? "false"
                                                            : "null";
  send_event(kClipboardFilesEvent, fmt::format(R"({{"files":{}}})", value));
}

void ShellOperations::send_event(std::string_view event, std::string payload_json) {
  std::optional<EventDelivery> delivery = listeners_.delivery(event);
  if (!delivery) return;
  // The keys are the argument names that kDeliverShellEventScript uses, so a change to one needs
  // the same change in the other.
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&builder, "{sv}", "event", string_variant(std::move(delivery->event)));
  g_variant_builder_add(&builder, "{sv}", "listeners",
                        string_variant(std::move(delivery->listeners_json)));
  g_variant_builder_add(&builder, "{sv}", "payload", string_variant(std::move(payload_json)));
  link_->deliver_script(link_->generation(), kDeliverShellEventScript,
                        g_variant_builder_end(&builder));
}

// Expects no file call, since receive gives those to transfer_. Closing the window is what remains
// after the tests below, so a new kind of ShellCall needs a branch of its own or it would close
// the window.
std::expected<std::string, std::string> ShellOperations::run(ShellCall&& call) {
  if (auto* emit = std::get_if<EmitCall>(&call)) {
    // An emit to another window's label sends nothing but still succeeds: in the window "main",
    // the target "other" just answers "null".
    if (emit->target.empty() || emit->target == window_label_) {
      send_event(emit->event, std::move(emit->payload_json));
    }
    return "null";
  }
  if (auto* listen = std::get_if<ListenCall>(&call)) {
    // Compared now, because the next line moves the event's name away.
    const bool clipboard = listen->event == kClipboardFilesEvent;
    auto id = listeners_.add(std::move(listen->event), listen->channel);
    // A refused listener ends the call before any state is announced. For an accepted one the
    // state goes out through send_event, ahead of the id this call answers.
    if (!id) return std::unexpected(std::move(id).error());
    // The present state, which no change may announce for a long while.
    if (clipboard) announce_clipboard(clipboard_.files());
    return std::to_string(*id);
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
