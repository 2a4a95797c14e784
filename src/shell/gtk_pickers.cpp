/*
 * Carries a request from the calling worker to the main thread and brings the answer back through
 * a promise. A Job moves from pick() into waiting_, then into showing_ while its dialog is up, and
 * on_response() fulfils its promise and starts the next one.
 */
#include "shell/gtk_pickers.hpp"

#include <string>
#include <utility>

#include "shell/main_thread.hpp"

namespace tessel::shell {

void GtkPickers::set_parent(GtkWindow* window) { parent_ = window; }

// Must not be called on the main thread: get() would block the loop that has to deliver the
// dialog's response.
GtkPickers::Answer GtkPickers::pick(PickRequest request) {
  auto job = std::make_unique<Job>(Job{std::move(request), {}});
  std::future<Answer> answer = job->answer.get_future();
  run_on_main([this, job = std::move(job)]() mutable { enqueue(std::move(job)); });
  try {
    return answer.get();
  } catch (const std::future_error&) {
    // A closure dropped without running destroys its promise, and get() then throws
    // broken_promise.
    return std::unexpected(PickerError("the file chooser could not be shown"));
  }
}

void GtkPickers::enqueue(std::unique_ptr<Job> job) {
  waiting_.push_back(std::move(job));
  if (!showing_) show_next();
}

void GtkPickers::show_next() {
  if (waiting_.empty()) return;
  showing_ = std::move(waiting_.front());
  waiting_.pop_front();
  const PickRequest& request = showing_->request;
  const bool folder = request.kind == PickRequest::Kind::kFolder;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      request.title.c_str(), parent_,
      folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
      GTK_RESPONSE_CANCEL, folder ? "_Select" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  if (request.filter && !folder) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.filter->name.c_str());
    for (const std::string& extension : request.filter->extensions) {
      // The extension "png" becomes the pattern "*.png"; a folder request ignores its filter.
      gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
    }
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
  }
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(&GtkPickers::on_response), this);
  gtk_widget_show(dialog);
}

void GtkPickers::on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto& self = *static_cast<GtkPickers*>(data);
  // Begins as a success without a location, so cancelling or closing the dialog is an answer and
  // not an error.
  Answer answer = std::optional<PickedLocation>();
  if (response == GTK_RESPONSE_ACCEPT) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // A choice with no local path gives null here and is handed over as its URI.
    if (gchar* path = gtk_file_chooser_get_filename(chooser)) {
      answer = std::optional(PickedLocation{PickedLocation::Form::kPath, path});
      g_free(path);
    } else if (gchar* uri = gtk_file_chooser_get_uri(chooser)) {
      answer = std::optional(PickedLocation{PickedLocation::Form::kUri, uri});
      g_free(uri);
    } else {
      answer = std::unexpected(PickerError("the file chooser gave no location"));
    }
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (self.showing_) {
    self.showing_->answer.set_value(std::move(answer));
    self.showing_.reset();
  }
  self.show_next();
}

}  // namespace tessel::shell
