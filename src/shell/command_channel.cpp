#include "shell/command_channel.hpp"

#include <cstdint>
#include <cstring>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command/channel_json.hpp"
#include "config/app_config.hpp"
#include "shell/answer_wait.hpp"
#include "shell/bridge_scripts.hpp"
#include "shell/deflated_answer.hpp"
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
  void resolve(std::string&& json_text) {
    GObjectRef<JSCValue> value =
        GObjectRef<JSCValue>::adopt(jsc_value_new_string(context.get(), json_text.c_str()));
    webkit_script_message_reply_return_value(reply.get(), value.get());
  }

  // A large answer is held for the page to fetch from the app's scheme, and the reply names where:
  // {fetch: path}.
  void resolve_fetched(PageLink& link, std::shared_ptr<DeflatedAnswer> answer) {
    std::optional<std::string> path = link.answers_to_fetch().hold(std::move(answer));
    if (!path) {
      reject("the answer could not be handed to the page: no random path could be made for it");
      return;
    }
    GObjectRef<JSCValue> where =
        GObjectRef<JSCValue>::adopt(jsc_value_new_object(context.get(), nullptr, nullptr));
    GObjectRef<JSCValue> path_value =
        GObjectRef<JSCValue>::adopt(jsc_value_new_string(context.get(), path->c_str()));
    jsc_value_object_set_property(where.get(), "fetch", path_value.get());
    webkit_script_message_reply_return_value(reply.get(), where.get());
  }

  void reject(const std::string& text) {
    webkit_script_message_reply_return_error_message(reply.get(), text.c_str());
  }
};

class PageResponder final : public Responder {
 public:
  // `calls` counts the calls not yet settled, on the main thread; `waiting`, when given, is the
  // main thread waiting a moment for this answer.
  PageResponder(std::shared_ptr<PageLink> link, std::unique_ptr<PendingReply> pending,
                std::shared_ptr<int> calls, std::shared_ptr<AnswerWait> waiting)
      : link_(std::move(link)),
        pending_(std::move(pending)),
        calls_(std::move(calls)),
        waiting_(std::move(waiting)) {}
  PageResponder(const PageResponder&) = delete;
  PageResponder& operator=(const PageResponder&) = delete;

  // A call that ends without an answer still settles, and its reply is released on the main
  // thread.
  ~PageResponder() override {
    if (pending_) reject("the command ended without an answer");
  }

  void resolve(std::string json_text) override {
    if (json_text.size() >= kFetchedAnswerSize) {
      return hand_over(std::make_shared<DeflatedAnswer>(std::move(json_text)));
    }
    settle([pending = std::move(pending_), json_text = std::move(json_text)]() mutable {
      pending->resolve(std::move(json_text));
    });
  }

  // A long list is handed over before any of it is written: each run is written and deflated on
  // the thread that takes it, while the page reads the runs before it.
  void resolve_runs(const AnswerRuns& runs) override {
    if (runs.size() < kFetchedAnswerSize) return Responder::resolve_runs(runs);
    hand_over(std::make_shared<DeflatedAnswer>(runs.count(), [&runs](std::size_t run,
                                                                     std::string& scratch) {
      return runs.append(run, scratch) ? std::optional<std::string_view>(scratch) : std::nullopt;
    }));
  }

  void reject(std::string text) override {
    settle([pending = std::move(pending_), text = std::move(text)] { pending->reject(text); });
  }

 private:
  // A large answer is handed over at once and deflated here, on the command's own thread (and a
  // few others), while the page reads what is ready of it.
  void hand_over(std::shared_ptr<DeflatedAnswer> answer) {
    settle([link = link_, pending = std::move(pending_), answer]() mutable {
      pending->resolve_fetched(*link, std::move(answer));
    });
    answer->deflate();
  }

  void settle(AnswerWait::Settle answer) {
    AnswerWait::Settle settle = [calls = std::move(calls_), answer = std::move(answer)]() mutable {
      --*calls;
      answer();
    };
    if (waiting_ && waiting_->offer(settle)) return;
    link_->settle(std::move(settle));
  }

  std::shared_ptr<PageLink> link_;
  std::unique_ptr<PendingReply> pending_;
  std::shared_ptr<int> calls_;
  std::shared_ptr<AnswerWait> waiting_;
};

// The text of a JavaScript string, as GLib allocated it; released with g_free on any thread.
using PostedText = std::unique_ptr<char, decltype(&g_free)>;

// A message as the main thread takes it from the page, before any of it is decoded: one posted
// text ("name\njson"), or an object's name with its JSON text, the number of the bytes it sent
// ahead (BytesAhead) or both, with the key of the argument the bytes stand for. The main thread
// puts the bytes named in `bytes`.
struct PostedMessage {
  PostedText text{nullptr, &g_free};
  // Set when the call's JSON text is longer than a call may be: none of it was taken.
  bool too_long = false;
  std::optional<std::string> name;
  std::optional<std::string> json;
  std::optional<std::uint64_t> bytes_id;
  std::optional<std::string> bytes_key;
  std::optional<std::vector<std::uint8_t>> bytes;
};

// Takes what the message holds out of its JavaScript value. Main thread only: the value lives in
// the page's JavaScript context.
// A text longer than a call may be is measured where it lies and never copied out.
PostedMessage take_message(JSCValue* message) {
  PostedMessage posted;
  if (jsc_value_is_string(message)) {
    if (string_length(message).value_or(0) > kMostCallBytes) {
      posted.too_long = true;
      return posted;
    }
    posted.text.reset(jsc_value_to_string(message));
    return posted;
  }
  posted.name = string_property(message, "cmd");
  if (!posted.name) return posted;
  if (property_length(message, "json").value_or(0) > kMostCallBytes) {
    posted.too_long = true;
    return posted;
  }
  posted.json = string_property(message, "json");
  posted.bytes_id = count_property(message, "bytesId");
  if (posted.bytes_id) posted.bytes_key = string_property(message, "bytesKey");
  return posted;
}

// The length of what a message holds, as the page posted it.
std::size_t posted_size(const PostedMessage& posted) {
  if (posted.text) return std::strlen(posted.text.get());
  return (posted.bytes ? posted.bytes->size() : 0) + (posted.json ? posted.json->size() : 0);
}

// A message at least this long is decoded on the channel's reader, away from the window's frames;
// a shorter one costs less to decode than the hop to another thread.
constexpr std::size_t kReaderMessageSize = 64 * 1024;

// A message as the channel reads it: the command's name and its arguments, or why there are none.
struct ReadMessage {
  std::optional<std::string> name;
  std::expected<CommandArguments, std::string> arguments;
};

// Decodes the JSON text of a call's arguments under the nesting limit.
std::expected<CommandArguments, std::string> json_arguments(std::string_view json) {
  auto parsed = parse_channel_json(json);
  if (!parsed) return std::unexpected(std::move(parsed).error());
  return CommandArguments(std::move(*parsed));
}

// Reads a posted message. A call posted as one text is the name, a line break, and the JSON text
// of the arguments: JSON text written in one line holds no line break of its own, so the last one
// ends the name. A call posted as an object is "cmd", the name, with "json", the JSON text of the
// arguments, and "bytesId", the bytes sent ahead of it, which stand for the argument "bytesKey";
// the bytes without arguments are a raw byte payload.
ReadMessage read_message(PostedMessage posted) {
  ReadMessage read{std::move(posted.name),
                   std::unexpected("invalid command arguments: not a JSON value")};
  if (posted.text) {
    const std::string_view whole(posted.text.get());
    const std::size_t end_of_name = whole.rfind('\n');
    if (end_of_name != std::string_view::npos) {
      read.name.emplace(whole.substr(0, end_of_name));
      read.arguments = json_arguments(whole.substr(end_of_name + 1));
    }
  } else if (posted.bytes_id && !posted.bytes) {
    read.arguments = std::unexpected("invalid command arguments: its bytes were not sent first");
  } else if (posted.bytes && posted.bytes_key && posted.json) {
    auto json = parse_channel_json(*posted.json);
    if (!json) {
      read.arguments = std::unexpected(std::move(json).error());
    } else {
      read.arguments =
          CommandArguments(ArgumentsWithBytes{.json = std::move(*json),
                                              .bytes_key = std::move(*posted.bytes_key),
                                              .bytes = std::move(*posted.bytes)});
    }
  } else if (posted.bytes) {
    read.arguments = std::move(*posted.bytes);
  } else if (posted.json) {
    read.arguments = json_arguments(*posted.json);
  }
  return read;
}

// Reads a posted message and hands its request to `handler`, or rejects it with why it cannot be
// one. Runs on the channel's reader, so the main thread never decodes a message.
void hand_over(PostedMessage posted, std::unique_ptr<Responder> responder, CommandContext context,
               const CommandHandler& handler) {
  if (posted.too_long) {
    responder->reject(call_too_long());
    return;
  }
  ReadMessage read = read_message(std::move(posted));
  if (!read.name) {
    responder->reject("the message names no command");
    return;
  }
  // The shell's operations are answered only through the shell's own bridge (ShellOperations).
  if (is_shell_call(*read.name)) {
    responder->reject(kShellGrantRefusal);
    return;
  }
  if (!read.arguments) {
    responder->reject(read.arguments.error());
    return;
  }
  handler(CommandRequest(std::move(*read.name), std::move(*read.arguments), std::move(responder),
                         std::move(context)));
}

}  // namespace

bool is_app_page(const char* uri) {
  return uri != nullptr && std::string_view(uri).starts_with(config::kAppOrigin);
}

CommandChannel::CommandChannel(WebKitUserContentManager* manager, std::shared_ptr<PageLink> link,
                               CommandHandler handler, CommandContext context)
    : link_(std::move(link)), handler_(std::move(handler)), context_(std::move(context)) {
  const std::string signal =
      std::string("script-message-with-reply-received::") + kCommandHandlerName;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(&CommandChannel::on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager, kCommandHandlerName, kCommandWorld);
  const std::string relay = bridge_script(BridgeScript::kCommandRelay);
  WebKitUserScript* script = webkit_user_script_new_for_world(
      relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kCommandWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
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
  // A piece of a call's bytes, sent ahead of the call: held until the call names it.
  if (const std::optional<std::uint64_t> id =
          jsc_value_is_object(message) ? count_property(message, "bytesId") : std::nullopt;
      id && !jsc_value_object_has_property(message, "cmd")) {
    if (property_length(message, "piece").value_or(0) > kMostCallBytes) {
      pending->reject(call_too_long());
      return;
    }
    const std::optional<std::string> piece = text_property(message, "piece");
    const std::optional<std::uint64_t> total = count_property(message, "size");
    if (!piece || !total) {
      pending->reject("a piece of a call's bytes holds a text \"piece\" and their \"size\"");
      return;
    }
    if (auto held = link_->bytes_ahead().append(*id, *piece, *total); !held) {
      pending->reject(held.error());
      return;
    }
    pending->resolve("null");
    return;
  }
  CommandContext context = context_;
  context.page = link_->current_page_events();
  PostedMessage posted = take_message(message);
  if (posted.bytes_id) posted.bytes = link_->bytes_ahead().take(*posted.bytes_id);
  // The answer of a call made alone is waited for a moment here; the calls of a burst are each
  // handed on at once, so that they run side by side.
  const bool alone = *calls_in_flight_ == 0;
  ++*calls_in_flight_;
  // Messages are handed over in the order they came: a short one goes straight on only when the
  // reader has handed over every message it was given.
  if (posted_size(posted) < kReaderMessageSize &&
      messages_at_reader_.load(std::memory_order_acquire) == 0) {
    auto waiting = alone ? std::make_shared<AnswerWait>() : nullptr;
    hand_over(std::move(posted),
              std::make_unique<PageResponder>(link_, std::move(pending), calls_in_flight_, waiting),
              std::move(context), handler_);
    if (!waiting) return;
    if (std::optional<AnswerWait::Settle> settle = waiting->wait()) {
      link_->settle_here(std::move(*settle));
    }
    return;
  }
  auto responder =
      std::make_unique<PageResponder>(link_, std::move(pending), calls_in_flight_, nullptr);
  messages_at_reader_.fetch_add(1, std::memory_order_relaxed);
  reader_.spawn([this, posted = std::move(posted), responder = std::move(responder),
                 context = std::move(context)]() mutable {
    hand_over(std::move(posted), std::move(responder), std::move(context), handler_);
    messages_at_reader_.fetch_sub(1, std::memory_order_release);
  });
}

}  // namespace tessel::shell
