// Files and pictures that other programs hand the window: the clipboard's picture or copied file
// list, read from the clipboard's owner when the page asks, and files dropped on the web view from
// another program, which the shell takes before WebKit sees them (so the page never navigates to a
// dropped file nor types its path); a dragged list of web links stays WebKit's. A drop is
// announced to the page with its point; the page takes its files only where a note takes them
// (and the drag's pointer says so), and otherwise the drop does nothing. The shell stores the
// files in the project the page names, one after another on a thread of its own, and answers with
// the attachments, handed to the page's channel in pieces as they are stored: no file's content,
// and no outcome once handed on, is held for the page. Main thread only, but for that thread.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.hpp"
#include "shell/desktop_files.hpp"
#include "shell/glib_ref.hpp"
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
  // `announce`. Files are stored in the attachments of `state` (none: every store is refused).
  DesktopTransfer(std::shared_ptr<PageLink> link, state::AppState* state, DropAnnouncer announce);
  ~DesktopTransfer();
  DesktopTransfer(const DesktopTransfer&) = delete;
  DesktopTransfer& operator=(const DesktopTransfer&) = delete;

  // Stores the files the clipboard holds (its copied files, or else its picture) in the project,
  // handing their outcomes to the page's channel `channel` in pieces as they are stored (see
  // stored_files_json), and answers once every piece was delivered (see files_done_json); no
  // files when it holds neither. With `paste_otherwise` (a paste the page took at its key), a
  // clipboard that holds neither is pasted by the web view instead, as the key would have.
  void read_clipboard(std::string project_id, std::uint32_t channel, Answer answer,
                      bool paste_otherwise = false);

  // Stores the files of drop `drop` in the project as read_clipboard does, once; a drop taken
  // before or replaced by a later one is refused.
  void take_drop(std::uint32_t drop, std::string project_id, std::uint32_t channel, Answer answer);

  // Forgets the drop waiting for the page that is going away.
  void page_started() { pending_drop_ = {}; }

 private:
  struct Drop {
    std::uint32_t id = 0;
    std::string list;  // its URI list
  };

  // What one paste or drop hands over: a picture, or the text of a URI list whose files are
  // taken from it one at a time as they are stored, so that no copy of the list is made.
  struct Handed {
    std::optional<DesktopSource> picture;
    std::string list;
  };
  // Stores what was `handed` in the project on the storing thread, handing the outcomes to
  // `channel` in pieces, and answers on the main thread; a list naming more than kMaxFilesAtOnce
  // files is refused whole, nothing read.
  void store(std::string project_id, std::uint32_t channel, Handed handed, Answer answer);

  static gboolean on_hook(GSignalInvocationHint* hint, guint count, const GValue* values,
                          gpointer self);
  static gboolean on_drag_motion(GtkWidget* view, GdkDragContext* context, gint x, gint y,
                                 guint time, gpointer self);
  static gboolean on_drag_drop(GtkWidget* view, GdkDragContext* context, gint x, gint y, guint time,
                               gpointer self);
  static void on_drag_data_received(GtkWidget* view, GdkDragContext* context, gint x, gint y,
                                    GtkSelectionData* data, guint info, guint time, gpointer self);
  static void on_drag_leave(GtkWidget* view, GdkDragContext* context, guint time, gpointer self);
  // Whether the shell takes the drag `context`: a URI list from another program, unless its list
  // was read and holds no local file (web links dragged from a browser stay WebKit's).
  bool takes(GdkDragContext* context);
  // Asks the page whether it takes a drop at (x, y) and answers the drag `context` with a copy or
  // with nothing; one question at a time, the latest point asked again when it moved meanwhile.
  void ask_page(GdkDragContext* context, int x, int y, guint time);
  // Lets WebKit's own handlers see the drag `context` or keeps them from it.
  void route(GdkDragContext* context);

  // One paste's or drop's files waiting to be stored.
  struct Job {
    std::shared_ptr<attachments::FileStore> files;
    std::string project_id;
    Handed handed;
    std::uint64_t generation = 0;
    std::shared_ptr<EventSink> events;  // the page's, which asked
    std::uint32_t channel = 0;
    Answer answer;
  };
  // The storing thread: takes the jobs in turn until the transfer ends.
  void work();
  // Stores the files of `job`, handing their outcomes on in pieces; how many were handed on, or
  // none when the transfer ended first.
  std::optional<std::size_t> store_job(Job& job);

  // How far the page has come with the pieces handed to it: the storing thread waits for the page
  // once kPiecesAhead pieces are on their way, so that a page slower than the store never lets
  // outcomes pile up in the app. Shared with the main thread's acknowledgements, which may come
  // after the transfer ended.
  struct Flow {
    std::mutex lock;
    std::condition_variable moved;
    std::uint64_t delivered = 0;  // guarded by lock
    bool stopping = false;        // guarded by lock
  };
  std::shared_ptr<Flow> flow_ = std::make_shared<Flow>();

  // A paste's read of the clipboard: its targets first, then the one taken (`target`).
  struct ClipboardRead {
    std::string project_id;
    std::uint32_t channel = 0;
    Answer answer;
    bool paste_otherwise = false;
    std::string target;
  };
  // Asks the clipboard's owner for what the first read waits for.
  void convert_next();
  static void on_selection_received(GtkWidget* reader, GtkSelectionData* data, guint time,
                                    gpointer self);
  // Stores what the first read found and goes on with the next.
  void finish_clipboard_read(Handed handed);

  std::shared_ptr<PageLink> link_;
  state::AppState* state_;
  DropAnnouncer announce_;
  GtkWidget* view_ = nullptr;
  // The widget the clipboard is read through, one conversion at a time: a widget of the shell's
  // own, as GTK converts one selection at a time per widget and WebKit's reads of the clipboard
  // (a long list taken in parts) may still hold the clipboard's own widget when the page asks.
  GtkWidget* reader_ = nullptr;
  std::deque<ClipboardRead> clipboard_reads_;
  // WebKit's own drag handlers on the view, blocked while a drag of files from another program
  // is over it.
  std::vector<gulong> webkit_handlers_;
  bool webkit_blocked_ = false;
  std::vector<std::pair<guint, gulong>> hooks_;
  std::vector<gulong> own_handlers_;
  // What the list of the latest drag from another program holds, once it was read.
  enum class ListKind { kUnknown, kFiles, kWebLinks };
  GObjectRef<GdkDragContext> probed_;
  ListKind list_kind_ = ListKind::kUnknown;
  bool list_asked_ = false;
  struct Point {
    int x = 0;
    int y = 0;
    guint time = 0;
  };
  Point point_;  // the latest point of the drag over the view
  bool asking_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  GdkDragContext* dropping_ = nullptr;  // the drag whose list was asked for at its drop
  int drop_x_ = 0;
  int drop_y_ = 0;
  std::uint32_t next_drop_ = 1;
  Drop pending_drop_;
  std::mutex jobs_lock_;
  std::condition_variable jobs_ready_;
  std::deque<Job> jobs_;   // guarded by jobs_lock_
  bool stopping_ = false;  // guarded by jobs_lock_
  std::atomic<bool> stop_flag_ = false;
  std::thread worker_;
};

}  // namespace tessel::shell
