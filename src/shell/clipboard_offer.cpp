#include "shell/clipboard_offer.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace tessel::shell {

std::vector<std::string> offered_targets(GtkSelectionData* data) {
  GdkAtom* atoms = nullptr;
  gint count = 0;
  std::vector<std::string> names;
  if (data == nullptr || !gtk_selection_data_get_targets(data, &atoms, &count)) return names;
  for (gint i = 0; i < count; ++i) {
    gchar* name = gdk_atom_name(atoms[i]);
    if (name != nullptr) names.emplace_back(name);
    g_free(name);
  }
  g_free(atoms);
  return names;
}

ClipboardOffer::ClipboardOffer(Changed changed) : changed_(std::move(changed)) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !gdk_display_supports_selection_notification(display)) return;
  reader_ = gtk_invisible_new();
  g_object_ref_sink(reader_);
  g_signal_connect(reader_, "selection-received",
                   G_CALLBACK(&ClipboardOffer::on_selection_received), this);
  clipboard_ = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
  owner_change_ = g_signal_connect(clipboard_, "owner-change",
                                   G_CALLBACK(&ClipboardOffer::on_owner_change), this);
  files_ = Files::kUnknown;
  ask();
}

ClipboardOffer::~ClipboardOffer() {
  if (reader_ == nullptr) return;
  g_signal_handler_disconnect(clipboard_, owner_change_);
  g_signal_handlers_disconnect_by_data(reader_, this);
  gtk_widget_destroy(reader_);
  g_object_unref(reader_);
}

bool ClipboardOffer::offers_copied_files(const std::vector<std::string>& offered) {
  return std::find(offered.begin(), offered.end(), kCopiedFilesTarget) != offered.end();
}

void ClipboardOffer::on_owner_change(GtkClipboard*, GdkEvent*, gpointer self) {
  auto& offer = *static_cast<ClipboardOffer*>(self);
  offer.set(Files::kUnknown);
  if (offer.asking_) {
    offer.changed_while_asking_ = true;
  } else {
    offer.ask();
  }
}

void ClipboardOffer::ask() {
  // Set first: when the window itself owns the clipboard, the answer comes before this returns.
  asking_ = true;
  if (gtk_selection_convert(reader_, GDK_SELECTION_CLIPBOARD,
                            gdk_atom_intern_static_string("TARGETS"), GDK_CURRENT_TIME)) {
    return;
  }
  // Refused only while a conversion of this widget is under way, which asking_ rules out; were it
  // refused all the same, a paste stays the web view's.
  asking_ = false;
  set(Files::kNo);
}

void ClipboardOffer::on_selection_received(GtkWidget*, GtkSelectionData* data, guint,
                                           gpointer self) {
  auto& offer = *static_cast<ClipboardOffer*>(self);
  offer.asking_ = false;
  // An answer about an owner the clipboard no longer has: the new owner is asked.
  if (std::exchange(offer.changed_while_asking_, false)) {
    offer.ask();
    return;
  }
  offer.set(offers_copied_files(offered_targets(data)) ? Files::kYes : Files::kNo);
}

void ClipboardOffer::set(Files files) {
  if (files == files_) return;
  files_ = files;
  if (changed_) changed_(files);
}

}  // namespace tessel::shell
