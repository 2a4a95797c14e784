// FileStore keeps the files attached to projects: each file's bytes once per project (a second
// upload of the same bytes into the project returns the first attachment), a metadata record
// beside them, and the project's reference file, which records the records that use each
// attachment. Layout under the data folder:
//
//   <root>/<projectId>/attachments/<id><ext>             the bytes as uploaded (mode 0600)
//   <root>/<projectId>/attachments/<id><ext>.meta.json   the Attachment record
//   <root>/<projectId>/attachments/refs.json             attachment id -> its references
//
// where <ext> is the lower-cased extension of the uploaded file name. Project and attachment ids
// must each be one safe path element; an attachment is found by its exact id only.
//
// An attachment does not go the moment its last reference does: the page saves each block of a
// record on its own, so a picture moved from one block or record to another loses its reference
// a moment before the next save records it again, and an upload is answered before the content
// that embeds it is saved. The reference file keeps the attachment's emptied list instead, and
// remove_released, called once at start, removes the attachments whose lists stayed empty. An
// attachment that never had a reference (an upload whose content was never saved, or one that
// content embeds where no reference is recorded) is never removed that way.
//
// One mutex serialises the operations that change files (save, remove, the reference changes and
// remove_released); reads take no lock. Any thread may call any operation.
//
// A save looks for the same bytes through an index of each project's digests, read from its
// metadata once (and again when its attachment folder is another folder than the one read) and
// kept up to date by each save, so that storing many files costs one metadata read each rather
// than a read of every metadata file the project holds. A digest found there is trusted only once
// its metadata file still names it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tessel/attachments/error.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/domain/attachment.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/store/fs.hpp"

namespace tessel::attachments {

// The largest content of one attachment (100 MiB); the whole content passes through memory on
// its way in and again whenever it is read as a data URL, so a content file larger than this is
// reported instead of being read.
inline constexpr std::size_t kMaxContentBytes = std::size_t{100} << 20;

// One project's reference file in memory: attachment id to its references in the order added.
using References = std::map<std::string, std::vector<domain::AttachmentReference>, std::less<>>;

class FileStore {
  struct Key {
    explicit Key() = default;
  };

 public:
  // Returns a store over the data folder `root`, which is created with its parents (mode 0700)
  // when missing; CreateRoot when that fails.
  [[nodiscard]] static std::expected<std::shared_ptr<FileStore>, AttachmentError> open(
      std::string root, std::shared_ptr<const clock::Clock> clock, std::shared_ptr<ids::Ids> ids,
      file::FileSystem& file_system);

  // Use open; the key keeps construction to it.
  FileStore(Key, std::string root, std::shared_ptr<const clock::Clock> clock,
            std::shared_ptr<ids::Ids> ids, file::FileSystem& file_system);
  FileStore(const FileStore&) = delete;
  FileStore& operator=(const FileStore&) = delete;

  // Stores `content` in the project and returns its record; when the project already holds the
  // same bytes, returns that attachment unchanged and writes nothing. Refuses a project that does
  // not exist with "not found". The content and its metadata are synced before this returns; on a
  // failure neither is left behind.
  [[nodiscard]] std::expected<domain::Attachment, AttachmentError> save(std::string_view project_id,
                                                                        std::string_view filename,
                                                                        std::string_view mime_type,
                                                                        std::string_view content);

  // The next piece of a content being stored: the bytes read (empty at its end) or the failure.
  using ReadPiece = std::function<std::expected<std::string_view, file::OsError>()>;

  // Stores the content that `read` gives piece by piece, as save does, holding no more of it than
  // one piece: the pieces go to a hidden file in the project's attachment folder while their
  // digest is taken, and that file becomes the attachment's content (or is removed when the
  // project holds the same bytes already). A content over kMaxContentBytes is Io EFBIG (see
  // OsError::is_too_large) naming `filename`, as is a failure of `read`.
  [[nodiscard]] std::expected<domain::Attachment, AttachmentError> save_streamed(
      std::string_view project_id, std::string_view filename, std::string_view mime_type,
      const ReadPiece& read);

  // Returns the attachment's content as "data:{mime type};base64,{content}"; a content file larger
  // than kMaxContentBytes is Io "File too large" naming it.
  [[nodiscard]] std::expected<std::string, AttachmentError> get_data_url(
      std::string_view attachment_id, std::string_view project_id) const;

  // Returns the path of the attachment's content file (not checking that the file is there).
  [[nodiscard]] std::expected<std::string, AttachmentError> get_path(
      std::string_view attachment_id, std::string_view project_id) const;

  // Returns the project's attachments, oldest first (ties by id); a project without attachments
  // lists as empty. Metadata files that have gone or do not decode are left out, and so is what
  // is not a regular file (a pipe, a folder, a link leading out of the data folder).
  [[nodiscard]] std::expected<std::vector<domain::Attachment>, AttachmentError> list_by_project(
      std::string_view project_id) const;

  // Removes the attachment's content and metadata (their folder synced, so that they stay gone
  // after a power cut) and its references. An attachment that is not there is success; a file
  // that cannot be removed, a folder that cannot be synced, or a reference file that cannot be
  // read or rewritten, is reported.
  [[nodiscard]] std::expected<void, AttachmentError> remove(std::string_view attachment_id,
                                                            std::string_view project_id);

  // Records that the context uses the attachment, once per (context type, context id) pair.
  [[nodiscard]] std::expected<void, AttachmentError> add_reference(std::string_view attachment_id,
                                                                   std::string_view context_type,
                                                                   std::string_view context_id);

  // Drops every reference of the pair and returns how many references remain. When that removed
  // the last one, the attachment stays, its emptied list marking it for remove_released. A pair
  // that is not recorded changes nothing: an attachment without recorded references may still be
  // embedded by content whose reference could not be recorded, and is not marked.
  [[nodiscard]] std::expected<std::size_t, AttachmentError> remove_reference(
      std::string_view attachment_id, std::string_view context_type, std::string_view context_id);

  // Returns how many references the attachment has.
  [[nodiscard]] std::expected<std::size_t, AttachmentError> reference_count(
      std::string_view attachment_id) const;

  // Returns the attachment's references in the order they were added.
  [[nodiscard]] std::expected<std::vector<domain::AttachmentReference>, AttachmentError>
  list_references(std::string_view attachment_id) const;

  // Removes every attachment whose reference list is recorded empty (its last reference went and
  // none came since), with its member of the reference file, and every hidden file a content was
  // still arriving in when an earlier run ended (see save_streamed). Meant for the start, before
  // any command runs, when no content can be arriving. A project whose reference file cannot be
  // read keeps its attachments; returns each failure met, having gone on past it.
  [[nodiscard]] std::vector<AttachmentError> remove_released();

  const std::string& root() const { return root_; }

 private:
  // A stored attachment found by its id: its record and the extension its file names carry.
  struct Found {
    domain::Attachment meta;
    std::string extension;
  };

  // Returns the project's attachment folder.
  std::string folder_of(std::string_view project_id) const;
  // Returns nothing when the folder of `project_id` holds a project; NotFound "not found" when it
  // does not, so that no attachment is filed where no project is.
  std::expected<void, AttachmentError> require_project(std::string_view project_id) const;
  // Returns the attachment whose metadata file is named exactly for `attachment_id`; NotFound
  // "attachment {} not found" when the project's folder cannot be listed, "... not found in
  // project {}" when no such file is there; Io or Decode when the file cannot be read.
  std::expected<Found, AttachmentError> find_meta_for_id(std::string_view project_id,
                                                         std::string_view attachment_id) const;
  // Returns what find_meta_for_id does, from the project folder's listing already read and
  // sorted by name (sort_by_name), for callers that look up many ids in one folder.
  std::expected<Found, AttachmentError> find_meta_in(
      std::string_view project_id, std::span<const store::fs::Entry> sorted_entries,
      std::string_view attachment_id) const;
  // Orders a folder listing by name, as find_meta_in expects.
  static void sort_by_name(std::vector<store::fs::Entry>& entries);
  // Returns the first top-level folder, in name order, that holds the attachment; ReadRoot, or
  // NotFound "attachment {} not found in any project".
  std::expected<std::string, AttachmentError> find_project_for_attachment(
      std::string_view attachment_id) const;
  // What for_each_meta does with a metadata file that cannot be read for another reason than
  // being gone: fail, or pass over it and name it on standard error.
  enum class Unreadable { kFail, kPassOver };
  // Calls `visit` with each readable metadata record of the project and its file's path, in
  // file-name order, until it returns false. A missing folder has none; a folder that cannot be
  // listed fails; files that do not decode are left out.
  template <typename Visit>
  std::expected<void, AttachmentError> for_each_meta(std::string_view project_id,
                                                     Unreadable unreadable, Visit&& visit) const;
  // Returns the project's first attachment with the digest; none when there is none or the
  // project's folder cannot be listed. A metadata file that cannot be read is passed over, so one
  // bad entry cannot make the same bytes a second attachment.
  std::optional<domain::Attachment> find_by_hash(std::string_view project_id,
                                                 std::string_view digest);
  // Notes in the project's index, when it has one, that `meta` was just stored.
  void index_stored(std::string_view project_id, const domain::Attachment& meta,
                    std::string_view extension);
  // Forgets the project's index, so that the next lookup reads its metadata again.
  void forget_index(std::string_view project_id);

  // One project's digests: each to the name of the first metadata file (in name order) naming
  // it, as read from the attachment folder that was at (device, inode).
  struct HashIndex {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::unordered_map<std::string, std::string> meta_names;
  };
  // The body of remove, for callers that hold lock_.
  std::expected<void, AttachmentError> remove_unlocked(std::string_view attachment_id,
                                                       std::string_view project_id);
  // Removes the attachment's content and metadata files and syncs their folder, leaving the
  // reference file alone; an attachment that is not there is success. Callers hold lock_.
  std::expected<void, AttachmentError> remove_files_unlocked(std::string_view attachment_id,
                                                             std::string_view project_id);
  // The body of remove_files_unlocked, given what the lookup of the attachment found.
  std::expected<void, AttachmentError> remove_found_files_unlocked(
      std::string_view attachment_id, std::string_view project_id,
      std::expected<Found, AttachmentError> found);
  // Removes the hidden files of contents that were arriving in the project's attachment folder,
  // adding each failure to `failures`; a missing folder has none. Callers hold lock_.
  void remove_arriving_unlocked(std::string_view project_id,
                                std::vector<AttachmentError>& failures);
  // Returns the project's references; none in a missing file or one holding null.
  std::expected<References, AttachmentError> load_refs(std::string_view project_id) const;
  // Replaces the project's reference file atomically. Callers hold lock_.
  std::expected<void, AttachmentError> save_refs(std::string_view project_id,
                                                 const References& references);

  std::string root_;
  std::shared_ptr<const clock::Clock> clock_;
  std::shared_ptr<ids::Ids> ids_;
  file::FileSystem& file_system_;
  std::mutex lock_;
  std::mutex index_lock_;
  std::map<std::string, HashIndex, std::less<>> indexes_;  // guarded by index_lock_
};

}  // namespace tessel::attachments
