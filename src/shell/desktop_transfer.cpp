#include "shell/desktop_transfer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>
#include <utility>

#include "shell/clipboard_offer.hpp"
#include "shell/desktop_files.hpp"
#include "shell/main_thread.hpp"

namespace tessel::shell {
namespace {

// How many outcomes one piece handed to the page holds at most, and how long a piece waits for
// more before it is handed on (so a few large files show one by one as they are stored).
constexpr std::size_t kFilesPerPiece = 200;
constexpr std::chrono::milliseconds kPieceTime{100};
// How many pieces may be on their way to the page at once.
constexpr std::uint64_t kPiecesAhead = 2;

// The clipboard's file lists, the file manager's own first.
constexpr std::string_view kFileListTargets[] = {kCopiedFilesTarget, "text/uri-list"};

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

// Whether `context` drags a URI list from another program, which may name local files: a drag
// from the page itself (the view is its source) stays WebKit's.
bool drags_outside_list(GdkDragContext* context) {
  return gtk_drag_get_source_widget(context) == nullptr &&
         g_list_find(gdk_drag_context_list_targets(context), uri_list_atom()) != nullptr;
}

std::string selection_text(GtkSelectionData* data) {
  gint length = 0;
  const guchar* bytes =
      data != nullptr ? gtk_selection_data_get_data_with_length(data, &length) : nullptr;
  if (bytes == nullptr || length <= 0) return {};
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

bool names_local_file(std::string_view list) { return LocalPaths(list).next().has_value(); }

// The target to take from the clipboard's `offered` targets: its copied files, the file manager's
// list first, or else a picture as the program offers it, PNG first, never converted; none when
// it offers neither.
std::string target_among(const std::vector<std::string>& offered) {
  const auto offers = [&offered](std::string_view name) {
    return std::find(offered.begin(), offered.end(), name) != offered.end();
  };
  for (const std::string_view target : kFileListTargets) {
    if (offers(target)) return std::string(target);
  }
  if (offers("image/png")) return "image/png";
  for (const std::string& name : offered) {
    if (name.starts_with("image/")) return name;
  }
  return {};
}

}  // namespace

DesktopTransfer::DesktopTransfer(std::shared_ptr<PageLink> link, state::AppState* state,
                                 DropAnnouncer announce)
    : link_(std::move(link)),
      state_(state),
      announce_(std::move(announce)),
      view_(GTK_WIDGET(link_->view())),
      reader_(gtk_invisible_new()) {
  g_object_ref_sink(reader_);
  g_signal_connect(reader_, "selection-received",
                   G_CALLBACK(&DesktopTransfer::on_selection_received), this);
  for (const char* name : {"drag-motion", "drag-drop", "drag-data-received"}) {
    const guint signal = g_signal_lookup(name, GTK_TYPE_WIDGET);
    // WebKit's own handlers are the ones the view has before ours.
    std::vector<gulong> found;
    for (;;) {
      const gulong handler = g_signal_handler_find(
          view_, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_UNBLOCKED),
          signal, 0, nullptr, nullptr, nullptr);
      if (handler == 0) break;
      g_signal_handler_block(view_, handler);
      found.push_back(handler);
    }
    for (gulong handler : found) g_signal_handler_unblock(view_, handler);
    webkit_handlers_.insert(webkit_handlers_.end(), found.begin(), found.end());
    // A hook runs before any handler of each emission, so it decides who sees the drag.
    hooks_.emplace_back(
        signal, g_signal_add_emission_hook(signal, 0, &DesktopTransfer::on_hook, this, nullptr));
  }
  own_handlers_ = {
      g_signal_connect(view_, "drag-motion", G_CALLBACK(&DesktopTransfer::on_drag_motion), this),
      g_signal_connect(view_, "drag-drop", G_CALLBACK(&DesktopTransfer::on_drag_drop), this),
      g_signal_connect(view_, "drag-data-received",
                       G_CALLBACK(&DesktopTransfer::on_drag_data_received), this),
  };
}

DesktopTransfer::~DesktopTransfer() {
  {
    std::lock_guard guard(jobs_lock_);
    stopping_ = true;
    stop_flag_ = true;
  }
  jobs_ready_.notify_all();
  {
    std::lock_guard guard(flow_->lock);
    flow_->stopping = true;
  }
  flow_->moved.notify_all();
  if (worker_.joinable()) worker_.join();
  for (const auto& [signal, hook] : hooks_) g_signal_remove_emission_hook(signal, hook);
  for (gulong handler : own_handlers_) g_signal_handler_disconnect(view_, handler);
  g_signal_handlers_disconnect_by_data(reader_, this);
  gtk_widget_destroy(reader_);
  g_object_unref(reader_);
  if (webkit_blocked_) {
    for (gulong handler : webkit_handlers_) g_signal_handler_unblock(view_, handler);
  }
}

gboolean DesktopTransfer::on_hook(GSignalInvocationHint*, guint count, const GValue* values,
                                  gpointer self) {
  auto& transfer = *static_cast<DesktopTransfer*>(self);
  if (count < 2 || g_value_peek_pointer(&values[0]) != transfer.view_) return TRUE;
  auto* context = GDK_DRAG_CONTEXT(g_value_get_object(&values[1]));
  if (context != nullptr) transfer.route(context);
  return TRUE;
}

bool DesktopTransfer::takes(GdkDragContext* context) {
  if (!drags_outside_list(context)) return false;
  if (probed_.get() != context) {
    probed_ = ref_object(context);
    list_kind_ = ListKind::kUnknown;
    list_asked_ = false;
  }
  return list_kind_ != ListKind::kWebLinks;
}

void DesktopTransfer::route(GdkDragContext* context) {
  const bool outside = takes(context);
  if (outside == webkit_blocked_) return;
  for (gulong handler : webkit_handlers_) {
    if (outside) {
      g_signal_handler_block(view_, handler);
    } else {
      g_signal_handler_unblock(view_, handler);
    }
  }
  webkit_blocked_ = outside;
}

gboolean DesktopTransfer::on_drag_motion(GtkWidget* view, GdkDragContext* context, gint x, gint y,
                                         guint time, gpointer self) {
  auto& transfer = *static_cast<DesktopTransfer*>(self);
  if (!transfer.takes(context)) return FALSE;
  if (transfer.list_kind_ == ListKind::kUnknown) {
    // The list is read once, at the first motion; until it is, the drag is offered nothing.
    transfer.point_ = {x, y, time};
    if (!transfer.list_asked_) {
      transfer.list_asked_ = true;
      gtk_drag_get_data(view, context, uri_list_atom(), time);
    }
    gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
    return TRUE;
  }
  transfer.ask_page(context, x, y, time);
  return TRUE;
}

void DesktopTransfer::ask_page(GdkDragContext* context, int x, int y, guint time) {
  point_ = {x, y, time};
  if (asking_) return;
  asking_ = true;
  const Point asked = point_;
  const std::string script = fmt::format(
      "typeof window.tesselTakesFileDrop === 'function' && "
      "window.tesselTakesFileDrop({}, {}) === true",
      x, y);
  struct Question {
    std::weak_ptr<bool> alive;
    DesktopTransfer* transfer;
    GObjectRef<GdkDragContext> context;
    Point asked;
  };
  auto* question = new Question{alive_, this, ref_object(context), asked};
  webkit_web_view_evaluate_javascript(
      link_->view(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer pointer) {
        std::unique_ptr<Question> answered(static_cast<Question*>(pointer));
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
        const bool taken =
            value != nullptr && jsc_value_is_boolean(value) && jsc_value_to_boolean(value) != FALSE;
        if (value != nullptr) g_object_unref(value);
        if (error != nullptr) g_error_free(error);
        if (answered->alive.expired()) return;
        DesktopTransfer& transfer = *answered->transfer;
        transfer.asking_ = false;
        GdkDragContext* dragged = answered->context.get();
        if (dragged != transfer.probed_.get() || transfer.list_kind_ != ListKind::kFiles) return;
        const Point latest = transfer.point_;
        gdk_drag_status(dragged, taken ? GDK_ACTION_COPY : static_cast<GdkDragAction>(0),
                        latest.time);
        if (latest.x != answered->asked.x || latest.y != answered->asked.y) {
          transfer.ask_page(dragged, latest.x, latest.y, latest.time);
        }
      },
      question);
}

gboolean DesktopTransfer::on_drag_drop(GtkWidget* view, GdkDragContext* context, gint x, gint y,
                                       guint time, gpointer self) {
  auto& transfer = *static_cast<DesktopTransfer*>(self);
  if (!transfer.takes(context)) return FALSE;
  transfer.dropping_ = context;
  transfer.drop_x_ = x;
  transfer.drop_y_ = y;
  gtk_drag_get_data(view, context, uri_list_atom(), time);
  return TRUE;
}

void DesktopTransfer::on_drag_data_received(GtkWidget*, GdkDragContext* context, gint, gint,
                                            GtkSelectionData* data, guint, guint time,
                                            gpointer self) {
  auto& transfer = *static_cast<DesktopTransfer*>(self);
  if (context == transfer.probed_.get() && transfer.list_kind_ == ListKind::kUnknown &&
      context != transfer.dropping_) {
    // The list asked for at the first motion: one without local files (web links) is WebKit's
    // from the next motion on, so the editor inserts the link as it would without the shell.
    const bool files = names_local_file(selection_text(data));
    transfer.list_kind_ = files ? ListKind::kFiles : ListKind::kWebLinks;
    transfer.route(context);
    if (files) {
      transfer.ask_page(context, transfer.point_.x, transfer.point_.y, time);
    } else {
      gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
    }
    return;
  }
  if (context != transfer.dropping_) return;
  transfer.dropping_ = nullptr;
  std::string list = selection_text(data);
  const bool files = names_local_file(list);
  gtk_drag_finish(context, files, FALSE, time);
  if (!files) return;
  transfer.pending_drop_ = Drop{transfer.next_drop_++, std::move(list)};
  transfer.announce_(transfer.pending_drop_.id, transfer.drop_x_, transfer.drop_y_);
}

void DesktopTransfer::read_clipboard(std::string project_id, std::uint32_t channel, Answer answer,
                                     bool paste_otherwise) {
  clipboard_reads_.push_back(
      ClipboardRead{std::move(project_id), channel, std::move(answer), paste_otherwise, {}});
  if (clipboard_reads_.size() == 1) convert_next();
}

void DesktopTransfer::convert_next() {
  if (clipboard_reads_.empty()) return;
  const ClipboardRead& read = clipboard_reads_.front();
  const GdkAtom target = read.target.empty() ? gdk_atom_intern_static_string("TARGETS")
                                             : gdk_atom_intern(read.target.c_str(), FALSE);
  if (!gtk_selection_convert(reader_, GDK_SELECTION_CLIPBOARD, target, GDK_CURRENT_TIME)) {
    finish_clipboard_read({});
  }
}

void DesktopTransfer::on_selection_received(GtkWidget*, GtkSelectionData* data, guint,
                                            gpointer self) {
  auto& transfer = *static_cast<DesktopTransfer*>(self);
  if (transfer.clipboard_reads_.empty()) return;
  ClipboardRead& read = transfer.clipboard_reads_.front();
  if (read.target.empty()) {
    read.target = target_among(offered_targets(data));
    if (read.target.empty()) {
      transfer.finish_clipboard_read({});
    } else {
      transfer.convert_next();
    }
    return;
  }
  Handed handed;
  if (read.target.starts_with("image/")) {
    std::string content = selection_text(data);
    if (!content.empty()) handed.picture = clipboard_picture(read.target, std::move(content));
  } else {
    handed.list = selection_text(data);
  }
  transfer.finish_clipboard_read(std::move(handed));
}

void DesktopTransfer::finish_clipboard_read(Handed handed) {
  ClipboardRead read = std::move(clipboard_reads_.front());
  clipboard_reads_.pop_front();
  if (read.paste_otherwise && !handed.picture && count_local_paths(handed.list) == 0) {
    // Text, web links or nothing: the web view pastes it at the focus as the key would have.
    handed = {};
    webkit_web_view_execute_editing_command(link_->view(), WEBKIT_EDITING_COMMAND_PASTE);
    read.answer(files_done_json(0));
  } else {
    store(std::move(read.project_id), read.channel, std::move(handed), std::move(read.answer));
  }
  convert_next();
}

void DesktopTransfer::take_drop(std::uint32_t drop, std::string project_id, std::uint32_t channel,
                                Answer answer) {
  if (drop == 0 || drop != pending_drop_.id) {
    answer(std::unexpected("the dropped files are no longer held"));
    return;
  }
  Drop taken = std::exchange(pending_drop_, Drop{});
  store(std::move(project_id), channel, Handed{{}, std::move(taken.list)}, std::move(answer));
}

void DesktopTransfer::store(std::string project_id, std::uint32_t channel, Handed handed,
                            Answer answer) {
  // Counted in the list's text, so that a list refused holds nothing more than that text.
  const std::size_t count = handed.picture ? 1 : count_local_paths(handed.list);
  if (count > kMaxFilesAtOnce) {
    handed = {};
    answer(files_done_json(0, too_many_files(count)));
    return;
  }
  if (count == 0) {
    answer(files_done_json(0));
    return;
  }
  std::shared_ptr<attachments::FileStore> files = state_ != nullptr ? state_->files() : nullptr;
  if (files == nullptr) {
    answer(std::unexpected("the files cannot be stored: no data folder is open"));
    return;
  }
  {
    std::lock_guard guard(jobs_lock_);
    jobs_.push_back(Job{std::move(files), std::move(project_id), std::move(handed),
                        link_->generation(), link_->current_page_events(), channel,
                        std::move(answer)});
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
  }
  jobs_ready_.notify_one();
}

void DesktopTransfer::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock guard(jobs_lock_);
      jobs_ready_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    const std::optional<std::size_t> count = store_job(job);
    if (!count) return;
    // What the job held is given back before the answer is made.
    Answer answer = std::move(job.answer);
    const std::uint64_t generation = job.generation;
    job = {};
    // Queued behind the last piece's delivery, so the page has every piece before the answer.
    queue_on_main([alive = std::weak_ptr<bool>(alive_), link = link_, generation,
                   answer = std::move(answer), count = *count]() mutable {
      if (alive.expired()) return;
      if (link->generation() != generation) {
        answer(std::unexpected("the page that asked for the files is gone"));
      } else {
        answer(files_done_json(count));
      }
    });
  }
}

std::optional<std::size_t> DesktopTransfer::store_job(Job& job) {
  using Clock = std::chrono::steady_clock;
  StoredFilesPiece piece;
  std::size_t count = 0;
  std::uint64_t sent = 0;
  Clock::time_point piece_started = Clock::now();
  // Hands the piece to the page once the page is near enough: at most kPiecesAhead pieces on
  // their way at once, each acknowledged once the page has taken it.
  const auto hand_on = [&]() -> bool {
    if (piece.size() == 0) return true;
    {
      std::unique_lock guard(flow_->lock);
      flow_->moved.wait(guard,
                        [&] { return flow_->stopping || flow_->delivered + kPiecesAhead > sent; });
      if (flow_->stopping) return false;
    }
    count += piece.size();
    if (job.events->send(job.channel, piece.take())) {
      ++sent;
      link_->settle([flow = flow_] {
        {
          std::lock_guard guard(flow->lock);
          ++flow->delivered;
        }
        flow->moved.notify_all();
      });
    }
    piece_started = Clock::now();
    return true;
  };
  const auto add = [&](const StoredFile& file) -> bool {
    piece.add(file);
    if (piece.size() < kFilesPerPiece && Clock::now() - piece_started < kPieceTime) return true;
    return hand_on();
  };
  {
    std::lock_guard guard(flow_->lock);
    flow_->delivered = 0;
  }
  if (job.handed.picture) {
    if (!add(store_desktop_file(*job.files, job.project_id, *job.handed.picture, stop_flag_))) {
      return std::nullopt;
    }
  }
  LocalPaths paths(job.handed.list);
  while (std::optional<std::string> path = paths.next()) {
    const StoredFile stored = store_desktop_file(
        *job.files, job.project_id, DesktopSource{std::move(*path), {}, {}, {}}, stop_flag_);
    if (stop_flag_.load() || !add(stored)) return std::nullopt;
  }
  if (!hand_on()) return std::nullopt;
  // The last acknowledgements may still be on their way; the next job counts from zero, so it
  // waits for them first.
  std::unique_lock guard(flow_->lock);
  flow_->moved.wait(guard, [&] { return flow_->stopping || flow_->delivered >= sent; });
  if (flow_->stopping) return std::nullopt;
  return count;
}

}  // namespace tessel::shell
