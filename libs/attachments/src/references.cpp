// The reference operations of FileStore and the project's reference file they read and write.
#include <algorithm>

#include "layout.hpp"
#include "tessel/attachments/filestore.hpp"
#include "tessel/base/expected.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/gocompat/json/record_writer.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/store/fs.hpp"

namespace tessel::attachments {

using domain::AttachmentReference;

namespace {

// The attachment id is left out of the comparison because callers search only the list filed under
// that id.
bool same_pair(const AttachmentReference& reference, std::string_view context_type,
               std::string_view context_id) {
  return reference.context_type == context_type && reference.context_id == context_id;
}

}  // namespace

std::expected<References, AttachmentError> FileStore::load_refs(std::string_view project_id) const {
  const std::string path = gocompat::filepath::join({folder_of(project_id), layout::kRefsFile});
  auto bytes = file_system_.read_file(path, store::fs::kMaxRecordFileBytes);
  if (!bytes) {
    // A project without a reference file has no references yet; other read errors are passed on,
    // so that a later save cannot replace references that merely could not be read.
    if (bytes.error().is_not_found()) return References{};
    return std::unexpected(AttachmentError::io(path, bytes.error()));
  }
  auto references = gocompat::json::from_slice<std::optional<References>>(*bytes);
  if (!references) {
    return std::unexpected(AttachmentError::decode(path, std::move(references).error()));
  }
  // A decoded value that is absent counts as no references too.
  return std::move(*references).value_or(References{});
}

// Replaces the whole file, so callers pass the complete map they loaded, with their change made in
// it.
std::expected<void, AttachmentError> FileStore::save_refs(std::string_view project_id,
                                                          const References& references) {
  const std::string path = gocompat::filepath::join({folder_of(project_id), layout::kRefsFile});
  auto bytes = gocompat::json::to_vec_indent(references);
  if (!bytes) return std::unexpected(AttachmentError::encode(path, std::move(bytes).error()));
  if (auto written = file::write_atomic(file_system_, path, *bytes); !written) {
    // The path comes from the write itself, as the step that failed may have been working on the
    // temporary file and not on the reference file.
    return std::unexpected(AttachmentError::io(written.error().path, written.error().source));
  }
  return {};
}

// Loads, changes and saves under one hold of the lock, since two calls that both loaded the old
// map would lose one of the changes. The project is searched for because callers know only the
// attachment id.
std::expected<void, AttachmentError> FileStore::add_reference(std::string_view attachment_id,
                                                              std::string_view context_type,
                                                              std::string_view context_id) {
  std::lock_guard guard(lock_);
  TESSEL_TRY(const std::string project_id, find_project_for_attachment(attachment_id));
  TESSEL_TRY(References references, load_refs(project_id));
  // The first reference of an attachment creates its list here; on the early return below that new
  // list cannot exist, as an empty list holds no match.
  std::vector<AttachmentReference>& list = references[std::string(attachment_id)];
  // Adding a pair that is already there succeeds without writing the file, so repeated calls keep
  // the count at one per pair.
  if (std::ranges::any_of(list, [&](const AttachmentReference& reference) {
        return same_pair(reference, context_type, context_id);
      })) {
    return {};
  }
  list.push_back(AttachmentReference{std::string(attachment_id), std::string(context_type),
                                     std::string(context_id)});
  return save_refs(project_id, references);
}

// Returns how many references are left, so 0 tells the caller that nothing refers to the
// attachment now.
std::expected<std::size_t, AttachmentError> FileStore::remove_reference(
    std::string_view attachment_id, std::string_view context_type, std::string_view context_id) {
  std::lock_guard guard(lock_);
  TESSEL_TRY(const std::string project_id, find_project_for_attachment(attachment_id));
  TESSEL_TRY(References references, load_refs(project_id));
  const auto member = references.find(attachment_id);
  if (member == references.end()) return 0;
  const std::size_t removed =
      std::erase_if(member->second, [&](const AttachmentReference& reference) {
        return same_pair(reference, context_type, context_id);
      });
  // Nothing matched, so the file is left unwritten and the unchanged count is returned.
  if (removed == 0) return member->second.size();
  // An emptied list stays as the member: it marks the attachment for removal at the next start.
  TESSEL_TRY_VOID(save_refs(project_id, references));
  return member->second.size();
}

// Counts through list_references, so it fails in the same cases and gives 0 for an attachment
// without a list.
std::expected<std::size_t, AttachmentError> FileStore::reference_count(
    std::string_view attachment_id) const {
  TESSEL_TRY(const std::vector<AttachmentReference> references, list_references(attachment_id));
  return references.size();
}

std::expected<std::vector<AttachmentReference>, AttachmentError> FileStore::list_references(
    std::string_view attachment_id) const {
  TESSEL_TRY(const std::string project_id, find_project_for_attachment(attachment_id));
  TESSEL_TRY(References references, load_refs(project_id));
  auto member = references.find(attachment_id);
  if (member == references.end()) return std::vector<AttachmentReference>{};
  // The map was loaded for this call alone, so its list can be moved out instead of copied.
  return std::move(member->second);
}

}  // namespace tessel::attachments
