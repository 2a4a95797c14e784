// Another program on the test's screen that hands files to Tessel as a person's programs do:
//   desktop_source_probe picture FILE      owns the clipboard with FILE's bytes as image/png
//   desktop_source_probe files FILE...     owns the clipboard with the files as a file manager's
//                                          copy (its copied-files list, a URI list and the paths);
//                                          an argument @LIST names a file of paths, one a line, and
//                                          one with "://" is a location other than a local file
//   desktop_source_probe text TEXT        owns the clipboard with TEXT, as a text editor's copy
//   desktop_source_probe drag X Y FILE...  shows a small window at (X, Y) from which the files
//                                          can be dragged (a URI list) onto another window; @LIST
//                                          as for files
//   desktop_source_probe link X Y URL      the same for a web link, offered as a browser does (a
//                                          URI list, text/x-moz-url and text)
//   desktop_source_probe ping WINDOW       asks the X window WINDOW's program whether it answers
//                                          (_NET_WM_PING), again 10 ms after each answer, and when
//                                          ended (SIGTERM) prints "longest MS": the longest wait
//                                          for an answer, the longest its main loop was kept busy
// Prints "ready" once the clipboard is owned or the window is shown, and runs until it is ended.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string picture;            // the clipboard's image/png bytes
std::vector<std::string> uris;  // the files, as file:// URIs
std::vector<std::string> paths;
std::string copied_text;  // the clipboard's text in the text mode

enum Target : guint { kPicture, kCopiedFiles, kUriList, kText, kMozUrl };

std::string uri_list() {
  std::string text;
  for (const std::string& uri : uris) text += uri + "\r\n";
  return text;
}

void set_bytes(GtkSelectionData* data, const std::string& bytes) {
  gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                         reinterpret_cast<const guchar*>(bytes.data()),
                         static_cast<gint>(bytes.size()));
}

void on_clipboard_get(GtkClipboard*, GtkSelectionData* data, guint info, gpointer) {
  switch (info) {
    case kPicture:
      set_bytes(data, picture);
      break;
    case kCopiedFiles: {
      std::string text = "copy";
      for (const std::string& uri : uris) text += "\n" + uri;
      set_bytes(data, text);
      break;
    }
    case kUriList:
      set_bytes(data, uri_list());
      break;
    default: {
      std::string text = copied_text;
      for (const std::string& path : paths) text += (text.empty() ? "" : "\n") + path;
      gtk_selection_data_set_text(data, text.c_str(), static_cast<gint>(text.size()));
    }
  }
}

void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint info, guint,
                      gpointer) {
  if (info == kText) {
    const std::string text = uris.empty() ? "" : uris.front();
    gtk_selection_data_set_text(data, text.c_str(), static_cast<gint>(text.size()));
  } else if (info == kMozUrl) {
    // UTF-16 "URL\nTITLE", as browsers offer it.
    const std::string text = (uris.empty() ? "" : uris.front()) + "\nlink";
    glong length = 0;
    gunichar2* wide = g_utf8_to_utf16(text.c_str(), -1, nullptr, &length, nullptr);
    gtk_selection_data_set(data, gtk_selection_data_get_target(data), 16,
                           reinterpret_cast<const guchar*>(wide), static_cast<gint>(length * 2));
    g_free(wide);
  } else {
    set_bytes(data, uri_list());
  }
}

void ready() {
  std::puts("ready");
  std::fflush(stdout);
}

void add_file(const char* path) {
  if (std::strstr(path, "://") != nullptr) {
    paths.emplace_back(path);
    uris.emplace_back(path);
    return;
  }
  gchar* absolute = g_canonicalize_filename(path, nullptr);
  gchar* uri = g_filename_to_uri(absolute, nullptr, nullptr);
  paths.emplace_back(absolute);
  uris.emplace_back(uri);
  g_free(uri);
  g_free(absolute);
}

// Adds each file argument, or each line of the file an argument @LIST names.
void add_files(char** arguments, int count) {
  for (int i = 0; i < count; ++i) {
    if (arguments[i][0] != '@') {
      add_file(arguments[i]);
      continue;
    }
    std::ifstream list(arguments[i] + 1);
    for (std::string line; std::getline(list, line);) {
      if (!line.empty()) add_file(line.c_str());
    }
  }
}

// The ping's state: the window asked, the stamp of the ping waiting for its answer (0: none)
// and when it was sent, and the longest wait seen.
struct Pinger {
  Window window = 0;
  long stamp = 0;
  long next_stamp = 1;
  gint64 sent = 0;
  gint64 longest = 0;
};
Pinger pinger;

void send_ping() {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = pinger.window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "_NET_WM_PING", False));
  event.xclient.data.l[1] = pinger.stamp = pinger.next_stamp++;
  event.xclient.data.l[2] = static_cast<long>(pinger.window);
  pinger.sent = g_get_monotonic_time();
  XSendEvent(display, pinger.window, False, NoEventMask, &event);
  XFlush(display);
}

// The answer comes back to the root window as the ping itself.
GdkFilterReturn on_x_event(GdkXEvent* native, GdkEvent*, gpointer) {
  const auto* event = static_cast<XEvent*>(native);
  if (event->type != ClientMessage || pinger.stamp == 0 ||
      event->xclient.data.l[1] != pinger.stamp) {
    return GDK_FILTER_CONTINUE;
  }
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  if (event->xclient.data.l[0] != static_cast<long>(XInternAtom(display, "_NET_WM_PING", False))) {
    return GDK_FILTER_CONTINUE;
  }
  pinger.longest = std::max(pinger.longest, g_get_monotonic_time() - pinger.sent);
  pinger.stamp = 0;
  g_timeout_add(
      10,
      +[](gpointer) -> gboolean {
        send_ping();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  return GDK_FILTER_REMOVE;
}

int ping(const char* window) {
  pinger.window = static_cast<Window>(std::strtoul(window, nullptr, 0));
  GdkWindow* root = gdk_get_default_root_window();
  gdk_window_set_events(
      root, static_cast<GdkEventMask>(gdk_window_get_events(root) | GDK_SUBSTRUCTURE_MASK));
  gdk_window_add_filter(nullptr, on_x_event, nullptr);
  g_unix_signal_add(
      SIGTERM,
      +[](gpointer) -> gboolean {
        // A ping still unanswered counts as waited for until now.
        if (pinger.stamp != 0) {
          pinger.longest = std::max(pinger.longest, g_get_monotonic_time() - pinger.sent);
        }
        std::printf("longest %.1f\n", static_cast<double>(pinger.longest) / 1000.0);
        std::fflush(stdout);
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  send_ping();
  ready();
  gtk_main();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (mode == "picture" && argc == 3) {
    std::ifstream in(argv[2], std::ios::binary);
    picture.assign(std::istreambuf_iterator<char>(in), {});
    const GtkTargetEntry targets[] = {{const_cast<gchar*>("image/png"), 0, kPicture}};
    if (!gtk_clipboard_set_with_data(clipboard, targets, 1, on_clipboard_get, nullptr, nullptr)) {
      return 1;
    }
    ready();
  } else if (mode == "files" && argc > 2) {
    add_files(argv + 2, argc - 2);
    const GtkTargetEntry targets[] = {
        {const_cast<gchar*>("x-special/gnome-copied-files"), 0, kCopiedFiles},
        {const_cast<gchar*>("text/uri-list"), 0, kUriList},
        {const_cast<gchar*>("UTF8_STRING"), 0, kText},
        {const_cast<gchar*>("text/plain;charset=utf-8"), 0, kText},
    };
    if (!gtk_clipboard_set_with_data(clipboard, targets, G_N_ELEMENTS(targets), on_clipboard_get,
                                     nullptr, nullptr)) {
      return 1;
    }
    ready();
  } else if (mode == "ping" && argc == 3) {
    return ping(argv[2]);
  } else if (mode == "text" && argc == 3) {
    copied_text = argv[2];
    const GtkTargetEntry targets[] = {
        {const_cast<gchar*>("UTF8_STRING"), 0, kText},
        {const_cast<gchar*>("text/plain;charset=utf-8"), 0, kText},
    };
    if (!gtk_clipboard_set_with_data(clipboard, targets, G_N_ELEMENTS(targets), on_clipboard_get,
                                     nullptr, nullptr)) {
      return 1;
    }
    ready();
  } else if ((mode == "drag" && argc >= 5) || (mode == "link" && argc == 5)) {
    if (mode == "drag") {
      add_files(argv + 4, argc - 4);
    } else {
      uris.emplace_back(argv[4]);
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
    gtk_window_move(GTK_WINDOW(window), std::atoi(argv[2]), std::atoi(argv[3]));
    GtkWidget* label = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(label), gtk_label_new("file"));
    gtk_container_add(GTK_CONTAINER(window), label);
    const GtkTargetEntry file_targets[] = {{const_cast<gchar*>("text/uri-list"), 0, kUriList}};
    const GtkTargetEntry link_targets[] = {
        {const_cast<gchar*>("text/x-moz-url"), 0, kMozUrl},
        {const_cast<gchar*>("text/uri-list"), 0, kUriList},
        {const_cast<gchar*>("UTF8_STRING"), 0, kText},
        {const_cast<gchar*>("text/plain;charset=utf-8"), 0, kText},
        {const_cast<gchar*>("text/plain"), 0, kText},
    };
    if (mode == "drag") {
      gtk_drag_source_set(label, GDK_BUTTON1_MASK, file_targets, 1, GDK_ACTION_COPY);
    } else {
      gtk_drag_source_set(label, GDK_BUTTON1_MASK, link_targets, G_N_ELEMENTS(link_targets),
                          static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_LINK));
    }
    g_signal_connect(label, "drag-data-get", G_CALLBACK(on_drag_data_get), nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) {
                       ready();
                       return FALSE;
                     }),
                     nullptr);
    gtk_widget_show_all(window);
  } else {
    std::fputs(
        "usage: desktop_source_probe picture FILE | files FILE... | text TEXT | drag X Y FILE... | "
        "link X Y URL | ping WINDOW\n",
        stderr);
    return 2;
  }
  gtk_main();
  return 0;
}
