// Whether the clipboard holds a file manager's copy of files, kept up to date as its owner changes
// and known from the names of the clipboard's targets alone, never from the list itself. With it
// the page takes a paste of copied files at the key, before the web view reads the whole list for
// the paste event. Only the file manager's own target counts: a bare URI list is what a browser's
// web links come as too. Where the display cannot tell the shell that the clipboard changed, the
// clipboard is never said to hold copied files, and such a paste stays the web view's. Main thread
// only.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::shell {

// The target under which a file manager copies files (and, first, whether they were cut).
inline constexpr std::string_view kCopiedFilesTarget = "x-special/gnome-copied-files";

// The names of the targets listed in `data`, an answer to a TARGETS request; none when it is null
// or lists none.
std::vector<std::string> offered_targets(GtkSelectionData* data);

class ClipboardOffer {
 public:
  // Unknown from the moment the clipboard's owner changes until its targets have been answered.
  enum class Files { kUnknown, kYes, kNo };
  using Changed = std::function<void(Files)>;

  // Watches the clipboard of the default display and calls `changed` with each new state.
  explicit ClipboardOffer(Changed changed);
  ~ClipboardOffer();
  ClipboardOffer(const ClipboardOffer&) = delete;
  ClipboardOffer& operator=(const ClipboardOffer&) = delete;

  Files files() const { return files_; }

  // Whether the targets `offered` include a file manager's copy of files.
  static bool offers_copied_files(const std::vector<std::string>& offered);

 private:
  static void on_owner_change(GtkClipboard* clipboard, GdkEvent* event, gpointer self);
  static void on_selection_received(GtkWidget* reader, GtkSelectionData* data, guint time,
                                    gpointer self);
  // Asks the clipboard's owner for its targets, unless an answer is still awaited.
  void ask();
  void set(Files files);

  Changed changed_;
  // A widget of the shell's own, which converts one selection at a time; the clipboard's own
  // widget may be busy with the web view's reads.
  GtkWidget* reader_ = nullptr;
  GtkClipboard* clipboard_ = nullptr;
  gulong owner_change_ = 0;
  Files files_ = Files::kNo;
  bool asking_ = false;
  bool changed_while_asking_ = false;
};

}  // namespace tessel::shell
