/*
 * Carries events from other threads to the page and keeps a call's answer behind the events sent
 * before it. An event is counted in events_to_deliver_ until its main-thread task runs, then in
 * events_in_flight_ until WebKit reports its script finished. Answers that come up meanwhile wait
 * in held_answers_ and run in order once that second count is back at zero. The generation number
 * is compared at each hand-over, so an event for an earlier page is dropped.
 */
#include "shell/page_link.hpp"

#include <utility>

#include "shell/main_thread.hpp"

namespace tessel::shell {

class PageEvents final : public EventSink {
 public:
  PageEvents(std::shared_ptr<PageLink> link, std::uint64_t generation)
      : link_(std::move(link)), generation_(generation) {}

  bool send(std::uint32_t channel_id, std::string json_text) override {
    // False tells the sender that its page is gone. deliver compares again, because another page
    // may start while the task is queued.
    if (link_->generation() != generation_) return false;
    // Counted before the task is queued; otherwise settle_here could see zero and let an answer
    // overtake this event.
    link_->events_to_deliver_.fetch_add(1, std::memory_order_acq_rel);
    run_on_main([link = link_, generation = generation_, channel_id,
                 json_text = std::move(json_text)]() mutable {
      link->events_to_deliver_.fetch_sub(1, std::memory_order_acq_rel);
      link->deliver(generation, channel_id, std::move(json_text));
    });
    return true;
  }

 private:
  std::shared_ptr<PageLink> link_;
  std::uint64_t generation_;
};

PageLink::PageLink(WebKitWebView* view, std::shared_ptr<HeldAnswers> answers)
    : view_(ref_object(view)), answers_to_fetch_(std::move(answers)) {}

void PageLink::page_started() {
  // held_answers_ and events_in_flight_ stay as they are: scripts already started still end in
  // on_delivered, which lowers the count.
  generation_.fetch_add(1, std::memory_order_acq_rel);
  answers_to_fetch_->clear();
  bytes_ahead_.clear();
}

std::shared_ptr<EventSink> PageLink::current_page_events() {
  return std::make_shared<PageEvents>(shared_from_this(), generation());
}

void PageLink::settle(std::move_only_function<void()> settle) {
  queue_on_main([link = shared_from_this(), settle = std::move(settle)]() mutable {
    link->settle_after_delivered(std::move(settle));
  });
}

void PageLink::settle_here(std::move_only_function<void()> settle) {
  // An event on its way through the main loop is delivered first: the answer follows it there.
  if (events_to_deliver_.load(std::memory_order_acquire) > 0) {
    this->settle(std::move(settle));
  } else {
    settle_after_delivered(std::move(settle));
  }
}

void PageLink::settle_after_delivered(std::move_only_function<void()> settle) {
  if (events_in_flight_ > 0) {
    held_answers_.push_back(std::move(settle));
  } else {
    settle();
  }
}

void PageLink::deliver(std::uint64_t generation, std::uint32_t channel_id, std::string json_text) {
  if (generation != this->generation()) return;
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&builder, "{sv}", "channel", g_variant_new_uint32(channel_id));
  g_variant_builder_add(&builder, "{sv}", "payload", g_variant_new_string(json_text.c_str()));
  deliver_script(generation, kDeliverEventScript, g_variant_builder_end(&builder));
}

void PageLink::deliver_script(std::uint64_t generation, const char* script, GVariant* arguments) {
  if (generation != this->generation()) {
    // The arguments arrive floating and are owned here, so a dropped event has to sink and release
    // them itself.
    g_variant_unref(g_variant_ref_sink(arguments));
    return;
  }
  ++events_in_flight_;
  // The heap-allocated shared_ptr keeps the link alive until on_delivered, which takes it over and
  // deletes it.
  webkit_web_view_call_async_javascript_function(view_.get(), script, -1, arguments, nullptr,
                                                 nullptr, nullptr, &PageLink::on_delivered,
                                                 new std::shared_ptr<PageLink>(shared_from_this()));
}

void PageLink::on_delivered(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<PageLink>> link(static_cast<std::shared_ptr<PageLink>*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  if (value != nullptr) g_object_unref(value);
  // A script that failed counts as delivered too, or the answers held behind it would never run.
  if (error != nullptr) g_error_free(error);
  (*link)->delivered();
}

void PageLink::delivered() {
  if (--events_in_flight_ > 0) return;
  // The count is tested on each turn because an answer may itself deliver an event. With two
  // answers held, if the first does so the count becomes 1 and the second waits for that event.
  while (!held_answers_.empty() && events_in_flight_ == 0) {
    std::move_only_function<void()> settle = std::move(held_answers_.front());
    held_answers_.pop_front();
    settle();
  }
}

}  // namespace tessel::shell
