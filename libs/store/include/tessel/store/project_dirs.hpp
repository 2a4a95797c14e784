// The steps shared by the stores of records kept inside a project's folder, as
// <data folder>/<project id>/<kind folder>/<id>.json. A record is found in one of two ways, and
// which one an operation uses is part of its behaviour: by the project id the caller's record
// carries (creating, updating), or by id alone, in the first folder under the data folder, in
// byte order of its name, that holds the kind's file of that id (reading, saving nodes, deleting).
// The steps take no lock: each store calls them under its own.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "tessel/base/expected.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/domain/actor.hpp"
#include "tessel/domain/deadline.hpp"
#include "tessel/domain/meeting.hpp"
#include "tessel/domain/standup.hpp"
#include "tessel/domain/thread.hpp"
#include "tessel/domain/topic.hpp"
#include "tessel/domain/wiki.hpp"
#include "tessel/domain/with_nodes.hpp"
#include "tessel/gocompat/json/record_fields.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/paths.hpp"
#include "tessel/store/record_cache.hpp"
#include "tessel/store/record_file.hpp"
#include "tessel/store/records.hpp"

namespace tessel::store::project_dirs {

// The folder inside a project that holds the records of each kind.
template <typename Record>
inline constexpr std::string_view kKindFolder = {};
template <>
inline constexpr std::string_view kKindFolder<domain::WikiPage> = "wiki";
template <>
inline constexpr std::string_view kKindFolder<domain::MeetingNote> = "meetings";
template <>
inline constexpr std::string_view kKindFolder<domain::Actor> = "actors";
template <>
inline constexpr std::string_view kKindFolder<domain::Standup> = "standups";
template <>
inline constexpr std::string_view kKindFolder<domain::Deadline> = "deadlines";
template <>
inline constexpr std::string_view kKindFolder<domain::Topic> = "topics";
template <>
inline constexpr std::string_view kKindFolder<domain::Thread> = "threads";
template <>
inline constexpr std::string_view kKindFolder<domain::Message> = "messages";

template <typename Record>
concept ProjectHeld = !kKindFolder<Record>.empty();

// A record found by id alone, with the file it was read from.
template <typename Record>
struct Found {
  std::string path;
  Record record;
};

// Returns the file of `record` in the project its project id names; StoreError::NotFound when
// the project id or the id can name no file.
template <ProjectHeld Record>
std::expected<std::string, StoreError> caller_path(std::string_view root, const Record& record) {
  TESSEL_TRY(
      const std::string folder,
      fs::project_kind_dir(root, record.project_id, kKindFolder<Record>, fs::IdUse::kLookup));
  return fs::record_path(folder, record.id, fs::IdUse::kLookup);
}

// Writes `record` into `folder` (a kind folder, made with its parents when missing) as a new
// record; a record of the same id there is replaced.
template <ProjectHeld Record>
std::expected<void, StoreError> write_new_in(file::FileSystem& file_system, std::string_view folder,
                                             const Record& record) {
  return fs::write_in(file_system, folder, record.id, record);
}

// Writes `record` into the kind folder of the project its project id names, made when missing;
// an id or project id that cannot name a file is refused with "invalid id {quoted id}".
template <ProjectHeld Record>
std::expected<void, StoreError> write_new(file::FileSystem& file_system, std::string_view root,
                                          const Record& record) {
  TESSEL_TRY(
      const std::string folder,
      fs::project_kind_dir(root, record.project_id, kKindFolder<Record>, fs::IdUse::kCreate));
  return write_new_in(file_system, folder, record);
}

// Copies a held record with the members `LeftOut` (pointers to its members) left empty, without
// copying them: a listing leaves a record's content tree out, and copying every tree of a project
// only to clear it was most of the listing's time. Copies each member the record declares for its
// file, which are all of a record's members: what is not stored is not part of a record.
template <auto... LeftOut>
struct CopyLeavingOut {
  template <gocompat::json::JsonRecord Record>
  Record operator()(const Record& record) const {
    Record copy;
    std::apply([&](const auto&... spec) { (copy_member(copy, record, spec.member), ...); },
               Record::json_fields().fields);
    return copy;
  }

 private:
  template <typename Record, typename Member>
  static void copy_member(Record& copy, const Record& record, Member Record::*member) {
    if (!(left_out(member, LeftOut) || ...)) copy.*member = record.*member;
  }

  template <typename Record, typename Member, typename Other>
  static bool left_out(Member Record::*member, Other Record::*other) {
    if constexpr (std::is_same_v<Member, Other>) {
      return member == other;
    } else {
      return false;
    }
  }
};

// Returns the records kept in the project's kind folder that `keep` accepts (as records::read_all
// takes it), in file-name order, each as `cache` holds it or read again when its file changed,
// copied out of the cache by `copy`; a missing folder, or a project id that can name none, gives
// an empty list, and the first bad file fails.
template <ProjectHeld Record, typename Keep = records::KeepAll, typename Copy = std::identity>
std::expected<std::vector<Record>, StoreError> read_project(
    file::FileSystem& file_system, std::string_view root, std::string_view project_id,
    const RecordCache<Record>& cache, const Keep& keep = {}, const Copy& copy = {}) {
  auto folder = fs::project_kind_dir(root, project_id, kKindFolder<Record>, fs::IdUse::kLookup);
  if (!folder) return std::vector<Record>();
  TESSEL_TRY(const auto held, records::read_all(file_system, *folder, cache, keep));
  std::vector<Record> records;
  records.reserve(held.size());
  for (const auto& record : held) records.push_back(copy(*record));
  return records;
}

// Returns the record `id` found by id alone, with its file, as `cache` holds it or read again
// when its file changed; StoreError::NotFound when no folder holds it.
template <ProjectHeld Record>
std::expected<Found<Record>, StoreError> find(file::FileSystem& file_system, std::string_view root,
                                              std::string_view id,
                                              const RecordCache<Record>& cache) {
  TESSEL_TRY(std::string path,
             fs::find_across_projects(file_system, root, kKindFolder<Record>, id));
  TESSEL_TRY(const auto record, cache.read(file_system, path));
  return Found<Record>{std::move(path), *record};
}

// Removes the file of the record `id` found by id alone; one that cannot be removed is reported.
template <ProjectHeld Record>
std::expected<void, StoreError> remove_found(file::FileSystem& file_system, std::string_view root,
                                             std::string_view id) {
  TESSEL_TRY(const std::string path,
             fs::find_across_projects(file_system, root, kKindFolder<Record>, id));
  return records::remove_swallowing(file_system, path);
}

// Replaces the nodes of the record `id` found by id alone; `changed_at`, when given, becomes its
// change time. Returns the nodes as written.
template <ProjectHeld Record>
requires domain::WithNodes<Record> std::expected<domain::NodeList, StoreError> save_nodes_found(
    file::FileSystem& file_system, std::string_view root, std::string_view id,
    domain::NodeList nodes, const std::optional<clock::GoTime>& changed_at,
    const RecordCache<Record>& cache) {
  TESSEL_TRY(Found<Record> found, find<Record>(file_system, root, id, cache));
  found.record.set_nodes(std::move(nodes));
  if (changed_at) found.record.updated_at = *changed_at;
  TESSEL_TRY_VOID(fs::write_json(file_system, found.path, found.record));
  return std::move(found.record.nodes);
}

}  // namespace tessel::store::project_dirs
