/*
 * Keeps each attachment as a content file and a metadata file, and treats the metadata file as
 * what makes it exist: lookups and listings start from it, so saving writes the content first. A
 * save goes from require_project through the digest and find_by_hash to the content file,
 * write_meta and index_stored. Removal takes both files first and the reference entry after them,
 * so a removal that stopped part way can be repeated. Where both mutexes are held, lock_ is taken
 * before index_lock_; find_by_hash may also run with index_lock_ alone.
 */
#include "tessel/attachments/filestore.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "layout.hpp"
#include "tessel/attachments/sha256.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/base/utf8.hpp"
#include "tessel/gocompat/data_url.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/gocompat/json/record_writer.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/kind_orders.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::attachments {

using domain::Attachment;
using store::fs::is_safe_id;

namespace {

// Writes `bytes` to the new file `path` (mode 0600) and syncs it. A file that was created but not
// completely written is removed again.
std::expected<void, AttachmentError> write_new_file(file::FileSystem& file_system,
                                                    const std::string& path,
                                                    std::string_view bytes) {
  // A name that is already taken fails here and returns before the clean-up below, so a file that
  // was there before is neither overwritten nor removed.
  auto file = file_system.create_file(path, file::Existing::kFail, 0600);
  if (!file) return std::unexpected(AttachmentError::io(path, file.error()));
  // The append and the sync share one result, so a failure of either goes through the same
  // clean-up.
  auto written = [&]() -> std::expected<void, file::OsError> {
    TESSEL_TRY_VOID((*file)->append(bytes));
    return (*file)->sync();
  }();
  if (!written) {
    file->reset();
    (void)file_system.remove_file(path);
    return std::unexpected(AttachmentError::io(path, written.error()));
  }
  // The bytes are on stable storage: a failure to close can lose nothing.
  (void)(*file)->close();
  return {};
}

// Writes the metadata file of `meta` into `folder` and syncs the folder, so that the attachment's
// names survive a power cut together with the bytes they name. Leaves no metadata file behind
// when it fails.
std::expected<void, AttachmentError> write_meta(file::FileSystem& file_system,
                                                const std::string& folder,
                                                std::string_view extension,
                                                const Attachment& meta) {
  const std::string path = layout::meta_path(folder, meta.id, extension);
  // The record is encoded before any file is created, so an encoding failure leaves nothing on
  // disk to take back.
  auto bytes = gocompat::json::to_vec_indent(meta);
  if (!bytes) return std::unexpected(AttachmentError::encode(path, std::move(bytes).error()));
  TESSEL_TRY_VOID(write_new_file(file_system, path, *bytes));
  if (auto synced = file_system.sync_folder(folder); !synced) {
    (void)file_system.remove_file(path);
    return std::unexpected(AttachmentError::io(folder, synced.error()));
  }
  return {};
}

}  // namespace

FileStore::FileStore(Key, std::string root, std::shared_ptr<const clock::Clock> clock,
                     std::shared_ptr<ids::Ids> ids, file::FileSystem& file_system)
    : root_(std::move(root)),
      clock_(std::move(clock)),
      ids_(std::move(ids)),
      file_system_(file_system) {}

std::expected<std::shared_ptr<FileStore>, AttachmentError> FileStore::open(
    std::string root, std::shared_ptr<const clock::Clock> clock, std::shared_ptr<ids::Ids> ids,
    file::FileSystem& file_system) {
  if (auto made = file::make_dir(file_system, root); !made) {
    return std::unexpected(AttachmentError::create_root(root, made.error()));
  }
  return std::make_shared<FileStore>(Key{}, std::move(root), std::move(clock), std::move(ids),
                                     file_system);
}

// The id is joined as it stands, so it must have passed is_safe_id before: an id such as "../x"
// would lead to a folder outside the root.
std::string FileStore::folder_of(std::string_view project_id) const {
  return gocompat::filepath::join({root_, project_id, layout::kFolder});
}

std::expected<Attachment, AttachmentError> FileStore::save(std::string_view project_id,
                                                           std::string_view filename,
                                                           std::string_view mime_type,
                                                           std::string_view content) {
  if (!is_safe_id(project_id)) return std::unexpected(AttachmentError::invalid_id(project_id));
  // This has to come before make_dir below, which also creates missing parents: without it an
  // upload would bring a project folder into being.
  TESSEL_TRY_VOID(require_project(project_id));
  // The digest is taken before lock_, so hashing a large content does not hold up the other
  // operations that change files.
  std::string digest = sha256_hex(content);
  // Held from the lookup to index_stored. Were it released in between, two uploads of the same
  // bytes could both find no duplicate and both be stored.
  std::lock_guard guard(lock_);
  if (std::optional<Attachment> same = find_by_hash(project_id, digest)) return std::move(*same);

  const std::string extension = layout::extension_of(filename);
  std::string id = ids_->new_id();
  const std::string folder = folder_of(project_id);
  if (auto made = file::make_dir(file_system_, folder); !made) {
    return std::unexpected(AttachmentError::io(folder, made.error()));
  }
  const std::string content_path = layout::bin_path(folder, id, extension);
  // The content goes first because an attachment is found through its metadata file. A stop
  // between the two writes leaves a content file that no listing shows, not a record whose bytes
  // are missing.
  TESSEL_TRY_VOID(write_new_file(file_system_, content_path, content));

  Attachment meta{
      .id = std::move(id),
      .project_id = std::string(project_id),
      .filename = std::string(filename),
      .mime_type = std::string(mime_type),
      .size = static_cast<std::int64_t>(content.size()),
      .sha256 = std::move(digest),
      .created_at = clock_->now(),
  };
  // write_meta has already taken back its own file when it fails, so the content file is what
  // remains to be removed.
  if (auto written = write_meta(file_system_, folder, extension, meta); !written) {
    (void)file_system_.remove_file(content_path);
    return std::unexpected(std::move(written).error());
  }
  // Noted once the metadata file is in place, so a save that failed adds no name to the index.
  index_stored(project_id, meta, extension);
  return meta;
}

// Receives, hashes and syncs the content without holding lock_, so a slow upload does not block
// the other changes. The duplicate lookup therefore runs twice: once before the sync, to spare
// that cost, and once under lock_, where the answer holds until the new attachment is recorded.
std::expected<Attachment, AttachmentError> FileStore::save_streamed(std::string_view project_id,
                                                                    std::string_view filename,
                                                                    std::string_view mime_type,
                                                                    const ReadPiece& read) {
  if (!is_safe_id(project_id)) return std::unexpected(AttachmentError::invalid_id(project_id));
  TESSEL_TRY_VOID(require_project(project_id));
  const std::string folder = folder_of(project_id);
  if (auto made = file::make_dir(file_system_, folder); !made) {
    return std::unexpected(AttachmentError::io(folder, made.error()));
  }
  // A name beginning with "." is passed over by every listing, so a content still arriving is
  // never taken for an attachment.
  const std::string part =
      gocompat::filepath::join({folder, layout::arriving_name(ids_->new_id())});
  auto file = file_system_.create_file(part, file::Existing::kFail, 0600);
  if (!file) return std::unexpected(AttachmentError::io(part, file.error()));
  // For failures while the arriving file is still open under its hidden name. After the rename the
  // bytes go by content_path, so the later failures clean up by themselves.
  const auto fail = [&](AttachmentError error) -> std::expected<Attachment, AttachmentError> {
    file->reset();
    (void)file_system_.remove_file(part);
    return std::unexpected(std::move(error));
  };
  Sha256Digest digest;
  std::size_t size = 0;
  for (;;) {
    auto piece = read();
    if (!piece) return fail(AttachmentError::io(filename, piece.error()));
    if (piece->empty()) break;
    // The size is checked before the piece is hashed or written, so the file does not grow past
    // the limit. With pieces of 60 MiB the first brings size to 60 MiB and is written, the second
    // brings it to 120 MiB and is refused; a content of exactly 100 MiB passes.
    size += piece->size();
    if (size > kMaxContentBytes)
      return fail(AttachmentError::io(filename, file::OsError::from_code(EFBIG)));
    digest.add(*piece);
    if (auto written = (*file)->append(*piece); !written) {
      return fail(AttachmentError::io(part, written.error()));
    }
  }
  std::string hex = digest.hex();
  // Bytes the project holds already need no sync: the arriving file just goes.
  if (std::optional<Attachment> same = find_by_hash(project_id, hex)) {
    file->reset();
    (void)file_system_.remove_file(part);
    return std::move(*same);
  }
  // Synced while the name is still hidden, so that the content name given by the rename below
  // stands for bytes already on stable storage.
  if (auto synced = (*file)->sync(); !synced) {
    return fail(AttachmentError::io(part, synced.error()));
  }
  // The bytes are on stable storage: a failure to close can lose nothing.
  (void)(*file)->close();
  file->reset();

  // Another upload of the same bytes may have been recorded since the first lookup, so the lookup
  // below is repeated under lock_, which is then kept until index_stored.
  std::lock_guard guard(lock_);
  if (std::optional<Attachment> same = find_by_hash(project_id, hex)) {
    (void)file_system_.remove_file(part);
    return std::move(*same);
  }
  const std::string extension = layout::extension_of(filename);
  std::string id = ids_->new_id();
  const std::string content_path = layout::bin_path(folder, id, extension);
  // Both names lie in the same folder, so the file changes its name without its bytes being
  // copied. The folder sync in write_meta covers this new name together with that of the metadata
  // file.
  if (auto renamed = file_system_.rename(part, content_path); !renamed) {
    (void)file_system_.remove_file(part);
    return std::unexpected(AttachmentError::io(content_path, renamed.error()));
  }
  Attachment meta{
      .id = std::move(id),
      .project_id = std::string(project_id),
      .filename = std::string(filename),
      .mime_type = std::string(mime_type),
      .size = static_cast<std::int64_t>(size),
      .sha256 = std::move(hex),
      .created_at = clock_->now(),
  };
  if (auto written = write_meta(file_system_, folder, extension, meta); !written) {
    (void)file_system_.remove_file(content_path);
    return std::unexpected(std::move(written).error());
  }
  index_stored(project_id, meta, extension);
  return meta;
}

std::expected<void, AttachmentError> FileStore::require_project(std::string_view project_id) const {
  const std::string folder = gocompat::filepath::join({root_, project_id});
  auto is_project = store::fs::is_project_dir(file_system_, folder);
  if (!is_project) {
    // An Io failure keeps its path and cause, so a disk problem is not told as a missing project.
    // Another kind of StoreError is answered like a folder that holds no project: "not found".
    const auto* failure = is_project.error().get_if<store::StoreError::Io>();
    return std::unexpected(failure != nullptr ? AttachmentError::io(failure->path, failure->source)
                                              : AttachmentError::project_not_found());
  }
  if (!*is_project) return std::unexpected(AttachmentError::project_not_found());
  return {};
}

template <typename Visit>
std::expected<void, AttachmentError> FileStore::for_each_meta(std::string_view project_id,
                                                              Unreadable unreadable,
                                                              Visit&& visit) const {
  const std::string folder = folder_of(project_id);
  // Only regular files (or links to one inside the data folder) are metadata: a pipe, a folder or
  // a link leading elsewhere so named is passed over, so that one bad entry hides no attachment.
  auto files = store::fs::record_files(file_system_, folder);
  if (!files) return std::unexpected(AttachmentError::io(folder, files.error()));
  // The result has two layers: the outer one is a failed listing, the inner one is empty when
  // there is no folder to list, which counts as zero records.
  if (!*files) return {};
  for (const std::string& path : **files) {
    if (!layout::is_meta_name(path)) continue;
    auto bytes = file_system_.read_file(path, store::fs::kMaxRecordFileBytes);
    if (!bytes) {
      // Reads take no lock, so a removal can take a file away between the listing and this read.
      // That is no failure, whatever `unreadable` says.
      if (bytes.error().is_not_found()) continue;
      AttachmentError error = AttachmentError::io(path, bytes.error());
      if (unreadable == Unreadable::kFail) return std::unexpected(std::move(error));
      fmt::print(stderr, "attachments: passed over a metadata file that cannot be read: {}\n",
                 error.display());
      continue;
    }
    auto meta = gocompat::json::from_slice<Attachment>(*bytes);
    if (!meta) continue;
    if (!visit(path, std::move(*meta))) break;
  }
  return {};
}

std::optional<Attachment> FileStore::find_by_hash(std::string_view project_id,
                                                  std::string_view digest) {
  const std::string folder = folder_of(project_id);
  // The folder's identity is taken before its files are listed. If the folder is replaced in
  // between, the new index carries the old identity, and the next lookup sees the difference and
  // reads again.
  auto folder_status = file_system_.status(folder, file::Links::kFollow);
  std::lock_guard guard(index_lock_);
  auto at = indexes_.find(project_id);
  if (!folder_status || folder_status->type != file::FileType::kFolder) {
    // A project with no attachment folder holds no duplicate that could be found.
    if (at != indexes_.end()) indexes_.erase(at);
    return std::nullopt;
  }
  // A folder that was removed and made again, or swapped for another, has another device and inode
  // pair, so what was read from the earlier one is not used for it.
  const bool current = at != indexes_.end() && at->second.device == folder_status->device &&
                       at->second.inode == folder_status->inode;
  // An index that names a metadata file which no longer holds the digest is read again, once.
  for (bool read_again = !current;; read_again = true) {
    // At most two rounds. With a current index the first round looks the digest up as it is; if
    // the named file is gone or holds another digest, the second rebuilds the index and looks once
    // more. Without a current index the first round rebuilds and is also the last.
    if (read_again) {
      HashIndex fresh{folder_status->device, folder_status->inode, {}};
      // A project whose folder cannot be listed holds no duplicate that could be found.
      const auto listed = for_each_meta(
          project_id, Unreadable::kPassOver, [&](std::string_view path, Attachment meta) {
            // try_emplace keeps the entry already there, so when several files carry one digest
            // the first in name order stays. The visitor gets a full path, and base cuts it to the
            // file name.
            fresh.meta_names.try_emplace(std::move(meta.sha256), gocompat::filepath::base(path));
            return true;
          });
      if (!listed) {
        if (at != indexes_.end()) indexes_.erase(at);
        return std::nullopt;
      }
      at = indexes_.insert_or_assign(std::string(project_id), std::move(fresh)).first;
    }
    const auto named = at->second.meta_names.find(std::string(digest));
    // A digest missing from a current index is taken as absent without reading the folder again.
    // Code that stores an attachment must therefore call index_stored, or the next upload of the
    // same bytes would become a second attachment.
    if (named == at->second.meta_names.end()) return std::nullopt;
    auto bytes = file_system_.read_file(gocompat::filepath::join({folder, named->second}),
                                        store::fs::kMaxRecordFileBytes);
    if (bytes) {
      auto meta = gocompat::json::from_slice<Attachment>(*bytes);
      if (meta && meta->sha256 == digest) return std::move(*meta);
    }
    // The index was just rebuilt and its file still does not confirm the digest, so the bytes
    // count as new instead of the folder being read over and over.
    if (read_again) return std::nullopt;
  }
}

void FileStore::index_stored(std::string_view project_id, const Attachment& meta,
                             std::string_view extension) {
  std::lock_guard guard(index_lock_);
  const auto at = indexes_.find(project_id);
  // A project has no index yet when its attachment folder did not exist at the lookup before this
  // save. Nothing is noted then, as the next lookup reads the whole folder and meets this record
  // there.
  if (at == indexes_.end()) return;
  // The index holds bare file names, which find_by_hash joins to the folder, so the path is built
  // under "." and cut to its last element.
  at->second.meta_names.try_emplace(
      meta.sha256, gocompat::filepath::base(layout::meta_path(".", meta.id, extension)));
}

void FileStore::forget_index(std::string_view project_id) {
  std::lock_guard guard(index_lock_);
  if (const auto at = indexes_.find(project_id); at != indexes_.end()) indexes_.erase(at);
}

std::expected<FileStore::Found, AttachmentError> FileStore::find_meta_for_id(
    std::string_view project_id, std::string_view attachment_id) const {
  // An unsafe project id is told as a missing attachment here, whereas save answers it with
  // InvalidId.
  if (!is_safe_id(project_id)) return std::unexpected(AttachmentError::not_found(attachment_id));
  auto entries = store::fs::read_dir(file_system_, folder_of(project_id));
  if (!entries) return std::unexpected(AttachmentError::not_found(attachment_id));
  sort_by_name(*entries);
  return find_meta_in(project_id, *entries, attachment_id);
}

void FileStore::sort_by_name(std::vector<store::fs::Entry>& entries) {
  std::ranges::sort(entries, {}, &store::fs::Entry::name);
}

// Needs the entries sorted by name, since it finds its place by binary search. For id "a1" among
// "a0.png.meta.json", "a1.png.meta.json" and "a2.png.meta.json", lower_bound lands on the second,
// and the third ends the loop because it does not begin with "a1".
std::expected<FileStore::Found, AttachmentError> FileStore::find_meta_in(
    std::string_view project_id, std::span<const store::fs::Entry> sorted_entries,
    std::string_view attachment_id) const {
  const std::string folder = folder_of(project_id);
  if (is_safe_id(attachment_id)) {
    // Every metadata file of the id begins with it, so only the run of names from the id on that
    // still begin with it is looked at: a lookup costs the same however many files the folder has.
    auto from =
        std::ranges::lower_bound(sorted_entries, attachment_id, {}, &store::fs::Entry::name);
    for (auto at = from; at != sorted_entries.end() && at->name.starts_with(attachment_id); ++at) {
      const store::fs::Entry& entry = *at;
      if (entry.is_dir) continue;
      const std::optional<std::string_view> extension =
          layout::meta_name_extension(entry.name, attachment_id);
      if (!extension) continue;
      const std::string path = gocompat::filepath::join({folder, entry.name});
      auto bytes = file_system_.read_file(path, store::fs::kMaxRecordFileBytes);
      // An unreadable file fails the lookup and is not passed over: NotFound would make a removal
      // report success while the files are still there.
      if (!bytes) return std::unexpected(AttachmentError::io(path, bytes.error()));
      auto meta = gocompat::json::from_slice<Attachment>(*bytes);
      if (!meta) return std::unexpected(AttachmentError::decode(path, std::move(meta).error()));
      // The name's extension must be the one the record's file name gives; otherwise the file
      // belongs to another id that merely begins with this one.
      if (layout::extension_of(meta->filename) != *extension) continue;
      return Found{std::move(*meta), std::string(*extension)};
    }
  }
  return std::unexpected(AttachmentError::not_found_in_project(attachment_id, project_id));
}

std::expected<std::string, AttachmentError> FileStore::find_project_for_attachment(
    std::string_view attachment_id) const {
  auto entries = store::fs::read_dir(file_system_, root_);
  if (!entries) return std::unexpected(AttachmentError::read_root(entries.error()));
  for (store::fs::Entry& entry : *entries) {
    if (!entry.is_dir || !base::utf8::is_valid(entry.name)) continue;
    // A lookup that fails for whatever reason counts as "not in this project" and the search goes
    // on, so a damaged record in one project does not hide the attachment in another.
    if (find_meta_for_id(entry.name, attachment_id)) return std::move(entry.name);
  }
  return std::unexpected(AttachmentError::not_found_in_any_project(attachment_id));
}

std::expected<std::string, AttachmentError> FileStore::get_data_url(
    std::string_view attachment_id, std::string_view project_id) const {
  TESSEL_TRY(const Found found, find_meta_for_id(project_id, attachment_id));
  // The metadata and content names share the id and the extension, so the extension read from the
  // metadata file's name is enough to name the content file.
  const std::string path = layout::bin_path(folder_of(project_id), attachment_id, found.extension);
  auto bytes = file_system_.read_file(path, kMaxContentBytes);
  if (!bytes) return std::unexpected(AttachmentError::io(path, bytes.error()));
  return gocompat::data_url::data_url(found.meta.mime_type, *bytes);
}

std::expected<std::string, AttachmentError> FileStore::get_path(std::string_view attachment_id,
                                                                std::string_view project_id) const {
  TESSEL_TRY(const Found found, find_meta_for_id(project_id, attachment_id));
  return layout::bin_path(folder_of(project_id), attachment_id, found.extension);
}

std::expected<std::vector<Attachment>, AttachmentError> FileStore::list_by_project(
    std::string_view project_id) const {
  std::vector<Attachment> attachments;
  if (!is_safe_id(project_id)) return attachments;
  // Uses kFail, unlike find_by_hash: a list with an unreadable record left out would look complete
  // to the caller.
  TESSEL_TRY_VOID(
      for_each_meta(project_id, Unreadable::kFail, [&](std::string_view, Attachment meta) {
        attachments.push_back(std::move(meta));
        return true;
      }));
  store::order::sort_attachments(attachments);
  return attachments;
}

std::expected<void, AttachmentError> FileStore::remove(std::string_view attachment_id,
                                                       std::string_view project_id) {
  // std::mutex cannot be locked twice by one thread, so code that already holds lock_ must call
  // the _unlocked bodies and not this method.
  std::lock_guard guard(lock_);
  return remove_unlocked(attachment_id, project_id);
}

std::expected<void, AttachmentError> FileStore::remove_unlocked(std::string_view attachment_id,
                                                                std::string_view project_id) {
  // The files go before the references. If this step fails, the references stay as they were. If
  // the reference step fails, calling remove again finds no metadata, takes that as success and
  // goes on to the references.
  TESSEL_TRY_VOID(remove_files_unlocked(attachment_id, project_id));
  auto references = load_refs(project_id);
  if (!references) {
    // A reference file that does not decode fails every reference operation until it is
    // repaired; the attachment itself is gone, so there is nothing left to do here.
    if (references.error().is<AttachmentError::Decode>()) return {};
    return std::unexpected(std::move(references).error());
  }
  const auto member = references->find(attachment_id);
  // Without an entry to drop, the reference file is not rewritten.
  if (member == references->end()) return {};
  references->erase(member);
  return save_refs(project_id, *references);
}

std::expected<void, AttachmentError> FileStore::remove_files_unlocked(
    std::string_view attachment_id, std::string_view project_id) {
  return remove_found_files_unlocked(attachment_id, project_id,
                                     find_meta_for_id(project_id, attachment_id));
}

std::expected<void, AttachmentError> FileStore::remove_found_files_unlocked(
    std::string_view attachment_id, std::string_view project_id,
    std::expected<Found, AttachmentError> found) {
  if (!found) {
    // Covers an attachment already removed. Io and Decode are passed on, because then a metadata
    // file is there and its attachment has not been removed.
    if (found.error().is<AttachmentError::NotFound>()) return {};
    return std::unexpected(std::move(found).error());
  }
  const std::string folder = folder_of(project_id);
  // Drops the index before the first file goes, so that it is not left over when the removal stops
  // half way. A streamed save looking up outside lock_ may rebuild it meanwhile; find_by_hash then
  // notices that the named file has gone and reads again.
  forget_index(project_id);
  // Content first, metadata last: if removing the metadata fails, the attachment can still be
  // found by its id, and a repeated call passes over the content already gone and finishes.
  for (const std::string& path : {layout::bin_path(folder, attachment_id, found->extension),
                                  layout::meta_path(folder, attachment_id, found->extension)}) {
    if (auto removed = store::fs::remove_file(file_system_, path);
        !removed && !removed.error().is_not_found()) {
      return std::unexpected(AttachmentError::io(path, removed.error()));
    }
  }
  if (auto synced = file_system_.sync_folder(folder); !synced) {
    return std::unexpected(AttachmentError::io(folder, synced.error()));
  }
  return {};
}

// Holding lock_ does not shield an upload in progress, since save_streamed writes its hidden file
// before taking that lock. Run while a content arrives, this would remove the file from under it.
void FileStore::remove_arriving_unlocked(std::string_view project_id,
                                         std::vector<AttachmentError>& failures) {
  const std::string folder = folder_of(project_id);
  auto files = store::fs::read_dir(file_system_, folder);
  if (!files) {
    // ENOTDIR means that something other than a folder has the name, so no arriving file can be
    // inside and there is nothing to report.
    if (!files.error().is_not_found() && files.error().code() != ENOTDIR) {
      failures.push_back(AttachmentError::io(folder, files.error()));
    }
    return;
  }
  for (const store::fs::Entry& file : *files) {
    if (file.is_dir || !layout::is_arriving_name(file.name)) continue;
    const std::string path = gocompat::filepath::join({folder, file.name});
    if (auto removed = file_system_.remove_file(path);
        !removed && !removed.error().is_not_found()) {
      failures.push_back(AttachmentError::io(path, removed.error()));
    }
  }
}

std::vector<AttachmentError> FileStore::remove_released() {
  std::lock_guard guard(lock_);
  std::vector<AttachmentError> failures;
  auto entries = store::fs::read_dir(file_system_, root_);
  if (!entries) {
    failures.push_back(AttachmentError::read_root(entries.error()));
    return failures;
  }
  for (const store::fs::Entry& entry : *entries) {
    if (!entry.is_dir || !is_safe_id(entry.name)) continue;
    // Comes before the reference file is read, so leftover uploads go even in a project whose
    // references cannot be loaded.
    remove_arriving_unlocked(entry.name, failures);
    auto references = load_refs(entry.name);
    if (!references) {
      failures.push_back(std::move(references).error());
      continue;
    }
    // Spares projects without an emptied list the folder listing and the rewrite.
    const bool any_released =
        std::ranges::any_of(*references, [](const auto& member) { return member.second.empty(); });
    if (!any_released) continue;
    // The folder is listed once for the project, however many emptied lists its file holds.
    auto files = store::fs::read_dir(file_system_, folder_of(entry.name));
    if (!files) {
      failures.push_back(AttachmentError::io(folder_of(entry.name), files.error()));
      continue;
    }
    sort_by_name(*files);
    bool changed = false;
    for (auto member = references->begin(); member != references->end();) {
      if (!member->second.empty()) {
        ++member;
        continue;
      }
      // An id whose files have already gone comes back as NotFound, which counts as removed, so
      // its entry is dropped as well.
      if (auto removed = remove_found_files_unlocked(
              member->first, entry.name, find_meta_in(entry.name, *files, member->first));
          !removed) {
        failures.push_back(std::move(removed).error());
        // The emptied list stays in the file, so the next run tries this attachment again.
        ++member;
        continue;
      }
      member = references->erase(member);
      changed = true;
    }
    // One rewrite serves the whole project. From a: [], b: [one reference], c: [] with c failing
    // to be removed, a is erased and the file is saved with b and c.
    if (!changed) continue;
    // If this fails the old file still lists the removed ids as empty. The next run finds no files
    // for them, drops the entries and saves again.
    if (auto saved = save_refs(entry.name, *references); !saved) {
      failures.push_back(std::move(saved).error());
    }
  }
  return failures;
}

}  // namespace tessel::attachments
