/*
 * Passes closures through GLib's C callbacks as heap pointers that GLib owns once released:
 * destroy_work frees the closure whether or not run_work ran.
 */
#include "shell/main_thread.hpp"

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace tessel::shell {
namespace {

using Work = std::move_only_function<void()>;

gboolean run_work(gpointer data) {
  (*static_cast<Work*>(data))();
  return G_SOURCE_REMOVE;
}

void destroy_work(gpointer data) { delete static_cast<Work*>(data); }

}  // namespace

void run_on_main(std::move_only_function<void()> work) {
  auto owned = std::make_unique<Work>(std::move(work));
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_work, owned.release(), destroy_work);
}

void queue_on_main(std::move_only_function<void()> work) {
  auto owned = std::make_unique<Work>(std::move(work));
  // The default priority, higher than the usual idle one, keeps pending redraws from holding the
  // work back.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_work, owned.release(), destroy_work);
}

void end_process(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace tessel::shell
