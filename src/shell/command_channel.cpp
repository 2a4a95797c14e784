#include "shell/command_channel.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "command/channel_json.hpp"
#include "config/app_config.hpp"
#include "shell/glib_ref.hpp"
#include "shell/script_message.hpp"
#include "shell/shell_call.hpp"

namespace tessel::shell {
namespace {

using ReplyRef = GRef<WebKitScriptMessageReply, webkit_script_message_reply_unref>;

ReplyRef ref_reply(WebKitScriptMessageReply* reply) {
  return ReplyRef::adopt(webkit_script_message_reply_ref(reply));
}

// The script reply of one call with the JavaScript context its value is made in. Both are main
// thread objects, so the pending reply travels to the main thread whole and is released there.
struct PendingReply {
  ReplyRef reply;
  GObjectRef<JSCContext> context;

  // The page receives the answer as the text the dispatcher wrote and parses it itself: a value
  // built here would lose the order of the keys, and converting it member by member costs far
  // more than the page's JSON.parse.
  void resolve(const std::string& json_text) {
    GObjectRef<JSCValue> value =
        GObjectRef<JSCValue>::adopt(jsc_value_new_string(context.get(), json_text.c_str()));
    webkit_script_message_reply_return_value(reply.get(), value.get());
  }

  void reject(const std::string& text) {
    webkit_script_message_reply_return_error_message(reply.get(), text.c_str());
  }
};

class PageResponder final : public Responder {
 public:
  PageResponder(std::shared_ptr<PageLink> link, std::unique_ptr<PendingReply> pending)
      : link_(std::move(link)), pending_(std::move(pending)) {}
  PageResponder(const PageResponder&) = delete;
  PageResponder& operator=(const PageResponder&) = delete;

  // A call that ends without an answer still settles, and its reply is released on the main
  // thread.
  ~PageResponder() override {
    if (pending_) reject("the command ended without an answer");
  }

  void resolve(std::string json_text) override {
    link_->settle([pending = std::move(pending_), json_text = std::move(json_text)] {
      pending->resolve(json_text);
    });
  }

  void reject(std::string text) override {
    link_->settle(
        [pending = std::move(pending_), text = std::move(text)] { pending->reject(text); });
  }

 private:
  std::shared_ptr<PageLink> link_;
  std::unique_ptr<PendingReply> pending_;
};

// Reads the arguments of a message: "bytes" (a typed array) as a raw byte payload, else "json",
// the JSON text the page wrote, decoded under the nesting limit.
std::expected<CommandArguments, std::string> read_arguments(JSCValue* message) {
  GObjectRef<JSCValue> bytes =
      GObjectRef<JSCValue>::adopt(jsc_value_object_get_property(message, "bytes"));
  if (bytes && jsc_value_is_typed_array(bytes.get())) {
    const auto* data =
        static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(bytes.get(), nullptr));
    return std::vector<std::uint8_t>(data, data + jsc_value_typed_array_get_size(bytes.get()));
  }
  std::optional<std::string> json = string_property(message, "json");
  if (!json) return std::unexpected("invalid command arguments: not a JSON value");
  auto parsed = parse_channel_json(*json);
  if (!parsed) return std::unexpected(std::move(parsed).error());
  return CommandArguments(std::move(*parsed));
}

}  // namespace

bool is_app_page(const char* uri) {
  return uri != nullptr && std::string_view(uri).starts_with(config::kAppOrigin);
}

CommandChannel::CommandChannel(WebKitUserContentManager* manager, std::shared_ptr<PageLink> link,
                               CommandHandler handler, CommandContext context)
    : link_(std::move(link)), handler_(std::move(handler)), context_(std::move(context)) {
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager, kCommandHandlerName, nullptr);
  const std::string signal =
      std::string("script-message-with-reply-received::") + kCommandHandlerName;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(&CommandChannel::on_message), this);
}

gboolean CommandChannel::on_message(WebKitUserContentManager*, JSCValue* message,
                                    WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<CommandChannel*>(self)->receive(message, reply);
  return TRUE;
}

void CommandChannel::receive(JSCValue* message, WebKitScriptMessageReply* reply) {
  auto pending = std::make_unique<PendingReply>(
      PendingReply{ref_reply(reply), ref_object(jsc_value_get_context(message))});
  if (!is_app_page(webkit_web_view_get_uri(link_->view()))) {
    pending->reject(kForeignPageRefusal);
    return;
  }
  std::optional<std::string> name = string_property(message, "cmd");
  if (!name) {
    pending->reject("the message names no command");
    return;
  }
  // The shell's operations are answered only through the shell's own bridge (ShellOperations).
  if (is_shell_call(*name)) {
    pending->reject(kShellGrantRefusal);
    return;
  }
  auto arguments = read_arguments(message);
  if (!arguments) {
    pending->reject(arguments.error());
    return;
  }
  CommandContext context = context_;
  context.page = link_->current_page_events();
  handler_(CommandRequest(std::move(*name), std::move(*arguments),
                          std::make_unique<PageResponder>(link_, std::move(pending)),
                          std::move(context)));
}

}  // namespace tessel::shell
