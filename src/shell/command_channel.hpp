// The command channel: the channel's own script (web/bridge/command_relay.ts, run in a script world
// of its own in the top frame, where alone the message handler "tessel" is) posts each call the
// page's bridge announces to window.webkit.messageHandlers.tessel and awaits a promise; no script
// of the page's own world can reach the handler, so whatever it makes (a typed array, a huge
// object) never becomes a message, and a text longer in UTF-8 than a call may be is refused there
// before it is posted. A call with JSON arguments posts one text, the command's name, a line break
// and the arguments' JSON text, which the channel reads in one piece; {cmd, json} is read as well.
// A call with a byte argument first posts its bytes in pieces ({bytesId, piece, size}: see
// BytesAhead), then {cmd, json, bytesKey, bytesId}; {cmd, bytesId} is a raw byte payload. Each
// message becomes a CommandRequest for the command handler; its answer resolves the promise with
// the answer's JSON text, exactly as the dispatcher wrote it (the page's bridge parses it, keeping
// the keys in their order), and its rejection rejects it with an Error whose message is the text.
// Only the app's own page (an address under tessel://) reaches the handler; a message from anywhere
// else is refused before its arguments are read. The main thread only takes the posted text out of
// the page's message and decodes a short one itself; a reader thread of the channel decodes the
// long ones, so a large argument never holds up the window's frames. Requests are handed on one at
// a time, in the order their messages came.
#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

#include "command/request.hpp"
#include "command/worker_pool.hpp"
#include "shell/page_link.hpp"

namespace tessel::shell {

// The script world of the channel's own script, and its message handler there.
inline constexpr const char* kCommandWorld = "tessel-commands";
inline constexpr const char* kCommandHandlerName = "tessel";

// The text that refuses a message from a page that is not the app's own.
inline constexpr const char* kForeignPageRefusal =
    "commands are accepted only from Tessel's own page";

using CommandHandler = std::function<void(CommandRequest)>;

class CommandChannel {
 public:
  // Serves the messages of `manager` for the page of `link`, handing each request to `handler`
  // with `context` (whose page events are filled in per call), from the channel's reader thread.
  // Main thread only.
  CommandChannel(WebKitUserContentManager* manager, std::shared_ptr<PageLink> link,
                 CommandHandler handler, CommandContext context);
  CommandChannel(const CommandChannel&) = delete;
  CommandChannel& operator=(const CommandChannel&) = delete;

 private:
  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  void receive(JSCValue* message, WebKitScriptMessageReply* reply);

  std::shared_ptr<PageLink> link_;
  CommandHandler handler_;
  CommandContext context_;
  // Calls received and not yet settled. Main thread only.
  std::shared_ptr<int> calls_in_flight_ = std::make_shared<int>(0);
  // Messages given to the reader and not yet handed over by it. Raised on the main thread only.
  std::atomic<std::size_t> messages_at_reader_{0};
  // Last, so that it ends (after handing over every message it took) before what it uses.
  WorkerPool reader_{1};
};

// Whether `uri` is an address of the app's own page.
bool is_app_page(const char* uri);

}  // namespace tessel::shell
