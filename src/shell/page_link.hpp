// The link between the backend and the page shown in the web view: which page is current, the
// events sent to its channels, and the order in which calls are settled. Every page load starts a
// new page generation; events meant for an older page are dropped, so a reloaded page never
// receives the events of a call its predecessor made. A call is settled only after every event
// sent before it has reached its channel's callback, so the page sees a command's events before
// the command's promise settles. The link also holds the answers the current page fetches and the
// bytes it sent ahead of its calls, and lets them go when another page starts.
#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "command/channel.hpp"
#include "shell/bytes_ahead.hpp"
#include "shell/glib_ref.hpp"
#include "shell/held_answers.hpp"

namespace tessel::shell {

class PageLink : public std::enable_shared_from_this<PageLink> {
 public:
  // Links to `view`, whose current page is generation 0, holding the answers to fetch in
  // `answers`. Main thread only.
  explicit PageLink(WebKitWebView* view,
                    std::shared_ptr<HeldAnswers> answers = std::make_shared<HeldAnswers>());

  WebKitWebView* view() const { return view_.get(); }

  // Starts a new page generation (a load started), letting the answers held for the page and the
  // bytes it sent go. Main thread only.
  void page_started();

  // The answers held for the current page to fetch. Main thread only.
  HeldAnswers& answers_to_fetch() { return *answers_to_fetch_; }

  // The bytes the current page sent ahead of its calls. Main thread only.
  BytesAhead& bytes_ahead() { return bytes_ahead_; }

  // Returns the current page generation; any thread.
  std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

  // Returns the event sink of the current page; its sends fail once another page has started.
  std::shared_ptr<EventSink> current_page_events();

  // Runs `settle` (the answer of a call) from the main thread's loop once every event sent before
  // it has been delivered; never at once, so that it follows events still queued there. Any
  // thread.
  void settle(std::move_only_function<void()> settle);

  // Runs `settle` now, unless an event sent before it is still on its way, in which case it runs
  // once that event has been delivered. Main thread only.
  void settle_here(std::move_only_function<void()> settle);

  // Delivers the event `json_text` to channel `channel_id` of page `generation`, unless another
  // page has started since. Main thread only.
  void deliver(std::uint64_t generation, std::uint32_t channel_id, std::string json_text);

  // Runs `script` in page `generation` with `arguments` (a floating vardict, taken) as an event's
  // delivery, unless another page has started since. Main thread only.
  void deliver_script(std::uint64_t generation, const char* script, GVariant* arguments);

 private:
  friend class PageEvents;
  static void on_delivered(GObject* source, GAsyncResult* result, gpointer data);
  // Runs `settle` now, or holds it until the events already handed to the page are delivered.
  void settle_after_delivered(std::move_only_function<void()> settle);
  void delivered();

  GObjectRef<WebKitWebView> view_;
  std::atomic<std::uint64_t> generation_{0};
  // Events sent from any thread and not yet handed to the page by the main thread.
  std::atomic<int> events_to_deliver_{0};
  // Main thread only: events on their way to the page, and the answers held back behind them.
  int events_in_flight_ = 0;
  std::deque<std::move_only_function<void()>> held_answers_;
  std::shared_ptr<HeldAnswers> answers_to_fetch_;
  BytesAhead bytes_ahead_;
};

// The script function, run in the page, that hands one event to its channel's callback.
inline constexpr const char* kDeliverEventScript =
    "return window.__tesselDeliver && window.__tesselDeliver(channel, payload);";

}  // namespace tessel::shell
