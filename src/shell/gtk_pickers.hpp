// The native pickers on GTK: a worker's request is shown on the main thread as a
// GtkFileChooserDialog over the main window, and the worker blocks until the person answers. One
// dialog is shown at a time; further requests wait their turn. A request whose dialog can never be
// shown (the event loop ended) fails instead of leaving its worker waiting.
#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <future>
#include <memory>

#include "command/native_pickers.hpp"

namespace tessel::shell {

class GtkPickers final : public Pickers {
 public:
  GtkPickers() = default;

  // Makes the dialogs transient for `window`. Main thread only.
  void set_parent(GtkWindow* window);

  std::expected<std::optional<PickedLocation>, PickerError> pick(PickRequest request) override;

 private:
  using Answer = std::expected<std::optional<PickedLocation>, PickerError>;
  struct Job {
    PickRequest request;
    std::promise<Answer> answer;
  };

  void enqueue(std::unique_ptr<Job> job);
  void show_next();
  static void on_response(GtkDialog* dialog, gint response, gpointer self);

  // Main thread only.
  GtkWindow* parent_ = nullptr;
  std::deque<std::unique_ptr<Job>> waiting_;
  std::unique_ptr<Job> showing_;
};

}  // namespace tessel::shell
