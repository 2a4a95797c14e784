// Files that reach the window from other programs (a copied picture or file list, files dropped on
// the view): which local paths a URI list names, and each file streamed into the project's
// attachments under the attachments' size bound, one read buffer at a time, with the outcomes
// that tell the page what was stored. A file the person cannot attach (a folder, one that cannot be
// read, one over the bound) becomes a refusal naming it; its content is never read. Needs no
// display.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/attachments/filestore.hpp"
#include "tessel/dto/attachments.hpp"

namespace tessel::shell {

// The most files one paste or drop attaches; a longer list is refused whole.
inline constexpr std::size_t kMaxFilesAtOnce = 20000;

// One thing to store: the local file at `path`, or (with no path) a picture the clipboard held.
struct DesktopSource {
  std::string path;
  std::string name;  // the picture's name
  std::string mime_type;
  std::string content;  // the picture's bytes
};

// What became of one source: its attachment, or the reason it was refused.
struct StoredFile {
  std::string name;
  std::optional<dto::attachments::AttachmentDto> attachment;
  std::string refusal;  // set when there is no attachment
};

// The local paths of the file:// entries of a text/uri-list (lines, "#" comments, CRLF or LF) or
// of the file manager's copied-files list (a first line "copy" or "cut"), each percent-decoded,
// in order, taken one at a time from the list's text, which must outlive the walk; entries of
// other schemes or hosts are left out.
class LocalPaths {
 public:
  explicit LocalPaths(std::string_view text) : rest_(text) {}
  // The next path; none after the last.
  [[nodiscard]] std::optional<std::string> next();

 private:
  std::string_view rest_;
};

// Returns every path LocalPaths gives for `text`.
[[nodiscard]] std::vector<std::string> local_paths_of_uri_list(std::string_view text);

// Returns how many paths LocalPaths gives for `text`, holding none of them.
[[nodiscard]] std::size_t count_local_paths(std::string_view text);

// The picture the clipboard holds as `mime_type` ("image/png"), named after its kind.
[[nodiscard]] DesktopSource clipboard_picture(std::string mime_type, std::string content);

// Returns the refusal of a paste or drop of `count` files, more than kMaxFilesAtOnce.
[[nodiscard]] std::string too_many_files(std::size_t count);

// Stores `source` in the project through `store`, reading a file in pieces of one buffer, after
// checking that it is a regular file within the attachments' bound; a file is named by its path's
// last element as UTF-8 (invalid bytes replaced). Gives up between pieces once `stop` is set.
[[nodiscard]] StoredFile store_desktop_file(attachments::FileStore& store,
                                            std::string_view project_id,
                                            const DesktopSource& source,
                                            const std::atomic<bool>& stop);

// The outcomes of files stored, as the page reads them: [{"name", "attachment": AttachmentDto} or
// {"name", "refused"}, ...].
[[nodiscard]] std::string stored_files_json(const std::vector<StoredFile>& files);

// The answer that ends a paste or drop whose outcomes were handed over in pieces: {"count": N},
// with "refused" beside it when the whole list was refused.
[[nodiscard]] std::string files_done_json(std::size_t count, std::string_view refusal = {});

// One piece of outcomes, written one file at a time as each is stored, so that only its text is
// kept until the piece is handed on.
class StoredFilesPiece {
 public:
  void add(const StoredFile& file);
  [[nodiscard]] std::size_t size() const { return count_; }
  // The piece's text (see stored_files_json); the piece is empty after it.
  [[nodiscard]] std::string take();

 private:
  std::string text_;
  std::size_t count_ = 0;
};

}  // namespace tessel::shell
