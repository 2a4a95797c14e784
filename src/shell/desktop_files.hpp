// Files that reach the window from other programs (a copied picture or file list, files dropped on
// the view): which local paths a URI list names, each file read under the attachments' size bound,
// and the answer that hands them to the page. A file the person cannot attach (a folder, one that
// cannot be read, one over the bound) becomes a refusal naming it; its content is never read.
// Needs no display.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::shell {

// One file for the page: its name, media type and content, or the reason it is refused.
struct DesktopFile {
  std::string name;
  std::string mime_type;
  std::string content;
  std::string refusal;  // empty when the file was read

  bool refused() const { return !refusal.empty(); }
};

// Returns the local paths of the file:// entries of `text`, a text/uri-list (lines, "#" comments,
// CRLF or LF) or the file manager's copied-files list (a first line "copy" or "cut"), each
// percent-decoded, in order; entries of other schemes or hosts are left out.
[[nodiscard]] std::vector<std::string> local_paths_of_uri_list(std::string_view text);

// Reads the file at `path` when it is a regular file of at most `max_bytes`; the size is checked
// before anything is read. Its name is the path's last element as UTF-8 (invalid bytes replaced).
[[nodiscard]] DesktopFile read_desktop_file(const std::string& path, std::size_t max_bytes);

// A picture taken from the clipboard as `mime_type` ("image/png"), named after its kind.
[[nodiscard]] DesktopFile clipboard_picture(std::string mime_type, std::string content,
                                            std::size_t max_bytes);

// The name of the file's content the page fetches, or the refusal, for one file of the answer.
struct HandedFile {
  std::string name;
  std::string mime_type;
  std::size_t size = 0;
  std::string fetch;    // the path the page fetches the content from
  std::string refusal;  // set instead of `fetch` for a refused file
};

// The answer the page reads: {"files": [{"name", "mimeType", "size", "fetch"} or
// {"name", "refused"}, ...]}.
[[nodiscard]] std::string handed_files_json(const std::vector<HandedFile>& files);

}  // namespace tessel::shell
