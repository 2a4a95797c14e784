#include "shell/desktop_transfer.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "commands/attachments/attachments_api.hpp"
#include "shell/desktop_files.hpp"

namespace tessel::shell {
namespace {

constexpr std::size_t kMaxBytes = attachments_api::kMaxAttachmentBytes;

// The clipboard's file lists, the file manager's own first.
constexpr const char* kFileListTargets[] = {"x-special/gnome-copied-files", "text/uri-list"};

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

// Whether `context` drags files from another program: a drag from the page itself (the view is
// its source) stays WebKit's.
bool drags_outside_files(GdkDragContext* context) {
  return gtk_drag_get_source_widget(context) == nullptr &&
         g_list_find(gdk_drag_context_list_targets(context), uri_list_atom()) != nullptr;
}

std::string atom_name(GdkAtom atom) {
  gchar* name = gdk_atom_name(atom);
  std::string text = name != nullptr ? name : "";
  g_free(name);
  return text;
}

std::string selection_text(GtkSelectionData* data) {
  gint length = 0;
  const guchar* bytes =
      data != nullptr ? gtk_selection_data_get_data_with_length(data, &length) : nullptr;
  if (bytes == nullptr || length <= 0) return {};
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

std::vector<DesktopFile> read_paths(const std::vector<std::string>& paths) {
  std::vector<DesktopFile> files;
  files.reserve(paths.size());
  for (const std::string& path : paths) files.push_back(read_desktop_file(path, kMaxBytes));
  return files;
}

// Holds each file's content for the page of `generation` to fetch, and answers with the list.
void hand_over(PageLink& link, std::uint64_t generation, std::vector<DesktopFile> files,
               const DesktopTransfer::Answer& answer) {
  if (link.generation() != generation) {
    answer(std::unexpected("the page that asked for the files is gone"));
    return;
  }
  std::vector<HandedFile> handed;
  for (DesktopFile& file : files) {
    HandedFile entry{file.name, file.mime_type, file.content.size(), {}, file.refusal};
    if (!file.refused()) {
      std::optional<std::string> path = link.answers_to_fetch().hold(std::move(file.content));
      if (path) {
        entry.fetch = std::move(*path);
      } else {
        entry.refusal = "it could not be handed to the page";
      }
    }
    handed.push_back(std::move(entry));
  }
  answer(handed_files_json(handed));
}

struct ClipboardRequest {
  std::shared_ptr<PageLink> link;
  std::uint64_t generation = 0;
  DesktopTransfer::Answer answer;
  std::string target;
};

void on_clipboard_contents(GtkClipboard*, GtkSelectionData* data, gpointer pointer) {
  std::unique_ptr<ClipboardRequest> request(static_cast<ClipboardRequest*>(pointer));
  std::vector<DesktopFile> files;
  if (request->target.starts_with("image/")) {
    std::string content = selection_text(data);
    if (!content.empty()) {
      files.push_back(clipboard_picture(request->target, std::move(content), kMaxBytes));
    }
  } else {
    files = read_paths(local_paths_of_uri_list(selection_text(data)));
  }
  hand_over(*request->link, request->generation, std::move(files), request->answer);
}

void on_clipboard_targets(GtkClipboard* clipboard, GdkAtom* atoms, gint count, gpointer pointer) {
  std::unique_ptr<ClipboardRequest> request(static_cast<ClipboardRequest*>(pointer));
  std::vector<std::string> offered;
  for (gint i = 0; i < count; ++i) offered.push_back(atom_name(atoms[i]));
  const auto offers = [&offered](std::string_view name) {
    return std::find(offered.begin(), offered.end(), name) != offered.end();
  };
  for (const char* target : kFileListTargets) {
    if (offers(target)) {
      request->target = target;
      break;
    }
  }
  // A picture is taken as the program offers it, PNG first, never converted.
  if (request->target.empty() && offers("image/png")) request->target = "image/png";
  for (std::size_t i = 0; request->target.empty() && i < offered.size(); ++i) {
    if (offered[i].starts_with("image/")) request->target = offered[i];
  }
  if (request->target.empty()) {
    hand_over(*request->link, request->generation, {}, request->answer);
    return;
  }
  const GdkAtom target = gdk_atom_intern(request->target.c_str(), FALSE);
  gtk_clipboard_request_contents(clipboard, target, on_clipboard_contents, request.release());
}

}  // namespace

DesktopTransfer::DesktopTransfer(std::shared_ptr<PageLink> link, DropAnnouncer announce)
    : link_(std::move(link)), announce_(std::move(announce)), view_(GTK_WIDGET(link_->view())) {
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
  for (const auto& [signal, hook] : hooks_) g_signal_remove_emission_hook(signal, hook);
  for (gulong handler : own_handlers_) g_signal_handler_disconnect(view_, handler);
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

void DesktopTransfer::route(GdkDragContext* context) {
  const bool outside = drags_outside_files(context);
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

gboolean DesktopTransfer::on_drag_motion(GtkWidget*, GdkDragContext* context, gint, gint,
                                         guint time, gpointer) {
  if (!drags_outside_files(context)) return FALSE;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

gboolean DesktopTransfer::on_drag_drop(GtkWidget* view, GdkDragContext* context, gint x, gint y,
                                       guint time, gpointer self) {
  if (!drags_outside_files(context)) return FALSE;
  auto& transfer = *static_cast<DesktopTransfer*>(self);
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
  if (context != transfer.dropping_) return;
  transfer.dropping_ = nullptr;
  std::vector<std::string> paths = local_paths_of_uri_list(selection_text(data));
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
  if (paths.empty()) return;
  transfer.pending_drop_ = Drop{transfer.next_drop_++, std::move(paths)};
  transfer.announce_(transfer.pending_drop_.id, transfer.drop_x_, transfer.drop_y_);
}

void DesktopTransfer::read_clipboard(Answer answer) {
  auto* request = new ClipboardRequest{link_, link_->generation(), std::move(answer), {}};
  gtk_clipboard_request_targets(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), on_clipboard_targets,
                                request);
}

void DesktopTransfer::take_drop(std::uint32_t drop, Answer answer) {
  if (drop == 0 || drop != pending_drop_.id) {
    answer(std::unexpected("the dropped files are no longer held"));
    return;
  }
  Drop taken = std::exchange(pending_drop_, Drop{});
  hand_over(*link_, link_->generation(), read_paths(taken.paths), answer);
}

}  // namespace tessel::shell
