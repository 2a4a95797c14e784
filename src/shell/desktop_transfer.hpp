// Files and pictures that other programs hand the window: the clipboard's picture or copied file
// list, read through GTK's clipboard when the page asks, and files dropped on the web view from
// another program, which the shell takes before WebKit sees them (so the page never navigates to a
// dropped file nor types its path). A drop is announced to the page with its point; the page takes
// its files only when the point is in a rich-text field, and otherwise the drop does nothing. The
// files' contents are held for the page to fetch once. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/page_link.hpp"

namespace tessel::shell {

// The event that announces a drop to the page: {"drop": id, "x": x, "y": y}, the point in the
// view's coordinates.
inline constexpr const char* kFileDropEvent = "tessel://file-drop";

class DesktopTransfer {
 public:
  using Answer = std::function<void(std::expected<std::string, std::string>)>;
  using DropAnnouncer = std::function<void(std::uint32_t drop, int x, int y)>;

  // Takes the drops of files from other programs on the view of `link`; each is announced through
  // `announce`.
  DesktopTransfer(std::shared_ptr<PageLink> link, DropAnnouncer announce);
  ~DesktopTransfer();
  DesktopTransfer(const DesktopTransfer&) = delete;
  DesktopTransfer& operator=(const DesktopTransfer&) = delete;

  // Answers with the files the clipboard holds (its copied files, or else its picture) as the
  // page reads them (see handed_files_json); no files when it holds neither.
  void read_clipboard(Answer answer);

  // Answers with the files of drop `drop`, once; a drop taken before or replaced by a later one
  // is refused.
  void take_drop(std::uint32_t drop, Answer answer);

  // Forgets the drop waiting for the page that is going away.
  void page_started() { pending_drop_ = {}; }

 private:
  struct Drop {
    std::uint32_t id = 0;
    std::vector<std::string> paths;
  };

  static gboolean on_hook(GSignalInvocationHint* hint, guint count, const GValue* values,
                          gpointer self);
  static gboolean on_drag_motion(GtkWidget* view, GdkDragContext* context, gint x, gint y,
                                 guint time, gpointer self);
  static gboolean on_drag_drop(GtkWidget* view, GdkDragContext* context, gint x, gint y, guint time,
                               gpointer self);
  static void on_drag_data_received(GtkWidget* view, GdkDragContext* context, gint x, gint y,
                                    GtkSelectionData* data, guint info, guint time, gpointer self);
  static void on_drag_leave(GtkWidget* view, GdkDragContext* context, guint time, gpointer self);
  // Lets WebKit's own handlers see the drag `context` or keeps them from it.
  void route(GdkDragContext* context);

  std::shared_ptr<PageLink> link_;
  DropAnnouncer announce_;
  GtkWidget* view_ = nullptr;
  // WebKit's own drag handlers on the view, blocked while a drag of files from another program
  // is over it.
  std::vector<gulong> webkit_handlers_;
  bool webkit_blocked_ = false;
  std::vector<std::pair<guint, gulong>> hooks_;
  std::vector<gulong> own_handlers_;
  GdkDragContext* dropping_ = nullptr;  // the drag whose list was asked for at its drop
  int drop_x_ = 0;
  int drop_y_ = 0;
  std::uint32_t next_drop_ = 1;
  Drop pending_drop_;
};

}  // namespace tessel::shell
