/*
 * Implements the store operations shared by wiki pages, meeting notes and actors, written once as
 * a template. Each operation works under the store's lock and leaves finding, reading and writing
 * files to project_dirs and fs. Listings are sorted by the overloads of sort below, and updates go
 * through keep_stored so that some fields survive from the stored record. The kinds the template
 * serves are fixed by the instantiations at the end.
 */
#include "tessel/store/project_records.hpp"

#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/store/held_fill.hpp"
#include "tessel/store/kind_orders.hpp"
#include "tessel/store/project_dirs.hpp"
#include "tessel/store/record_file.hpp"

namespace tessel::store {
namespace {

// These overloads share one name so that the template can call sort(records) for whichever kind it
// holds.
void sort(std::vector<domain::WikiPage>& pages) { order::sort_wiki_pages(pages); }
void sort(std::vector<domain::MeetingNote>& notes) { order::sort_meetings(notes); }
void sort(std::vector<domain::Actor>& actors) { order::sort_actors(actors); }

// The copy a listing makes of a held record: pages and notes without their content tree.
template <typename Record>
Record listed_copy(const Record& record) {
  // The test must be made at compile time, since naming Record::nodes would not compile for a
  // record without that member.
  if constexpr (domain::WithNodes<Record>) {
    return project_dirs::CopyLeavingOut<&Record::nodes>{}(record);
  } else {
    return record;
  }
}

// What an update takes from the stored record rather than from the caller's.
template <typename Record>
void keep_stored(Record& stored, Record& record) {
  // Whatever the caller put in these fields is overwritten. The nodes are moved out, so stored
  // must not be used for them afterwards.
  record.created_at = stored.created_at;
  if constexpr (domain::WithNodes<Record>) record.nodes = std::move(stored.nodes);
}

}  // namespace

template <typename Record, typename Repository>
std::expected<std::vector<Record>, StoreError> ProjectRecords<Record, Repository>::list_by_project(
    std::string_view project_id) const {
  const auto guard = lock_.read();
  TESSEL_TRY(std::vector<Record> records,
             project_dirs::read_project<Record>(*file_system_, folder_, project_id, cache_, {},
                                                listed_copy<Record>));
  // The records are this call's own copies, so sorting them under a shared read lock disturbs no
  // other reader.
  sort(records);
  return records;
}

template <typename Record, typename Repository>
std::expected<std::vector<Record>, StoreError> ProjectRecords<Record, Repository>::list_mentioning(
    std::string_view project_id,
    const MentionFilter<Record>& keep) const requires domain::WithNodes<Record> {
  const auto guard = lock_.read();
  TESSEL_TRY(std::vector<Record> records,
             project_dirs::read_project<Record>(*file_system_, folder_, project_id, cache_, keep));
  sort(records);
  return records;
}

template <typename Record, typename Repository>
std::expected<Record, StoreError> ProjectRecords<Record, Repository>::get_by_id(
    std::string_view id) const {
  const auto guard = lock_.read();
  TESSEL_TRY(project_dirs::Found<Record> found,
             project_dirs::find<Record>(*file_system_, folder_, id, cache_));
  // A member of a local is not moved automatically on return; without std::move the whole record
  // would be copied.
  return std::move(found.record);
}

template <typename Record, typename Repository>
std::expected<Record, StoreError> ProjectRecords<Record, Repository>::create(Record record) const {
  // An id the caller supplies is kept. The clock is read once, so a new record has exactly equal
  // creation and update times.
  if (record.id.empty()) record.id = ids_->new_id();
  record.created_at = clock_->now();
  record.updated_at = record.created_at;
  const auto guard = lock_.write();
  TESSEL_TRY_VOID(project_dirs::write_new(*file_system_, folder_, record));
  return record;
}

template <typename Record, typename Repository>
std::expected<Record, StoreError> ProjectRecords<Record, Repository>::update(Record record) const {
  // The lock covers both the read and the write, so no other change made under it can slip between
  // them and be lost.
  const auto guard = lock_.write();
  TESSEL_TRY(const std::string file, project_dirs::caller_path(folder_, record));
  // The stored record must be readable: if this fails, the update ends before anything is written.
  TESSEL_TRY(Record stored, fs::read_json<Record>(*file_system_, file));
  keep_stored(stored, record);
  record.updated_at = clock_->now();
  TESSEL_TRY_VOID(fs::write_json(*file_system_, file, record));
  return record;
}

template <typename Record, typename Repository>
std::expected<domain::NodeList, StoreError> ProjectRecords<Record, Repository>::replace_nodes(
    std::string_view id, domain::NodeList nodes,
    const std::optional<clock::GoTime>& changed_at) const requires domain::WithNodes<Record> {
  const auto guard = lock_.write();
  return project_dirs::save_nodes_found<Record>(*file_system_, folder_, id, std::move(nodes),
                                                changed_at, cache_);
}

template <typename Record, typename Repository>
std::expected<void, StoreError> ProjectRecords<Record, Repository>::delete_(
    std::string_view id) const {
  // Taken before the search, so that finding the record and removing it happen under one hold of
  // the lock.
  const auto guard = lock_.write();
  return project_dirs::remove_found<Record>(*file_system_, folder_, id);
}

template <typename Record, typename Repository>
bool ProjectRecords<Record, Repository>::fill_held(std::string_view project_id,
                                                   FillSteps& steps) const {
  // No guard is taken here, unlike in the other operations: the lock itself is passed on with the
  // cache.
  return fill_project_folder(cache_, lock_, *file_system_, folder_, project_id, steps);
}

// The template bodies are in a source file, so other sources can link only to the kinds
// instantiated here. A further kind needs a line here and a matching sort overload above.
template class ProjectRecords<domain::WikiPage, WikiRepository>;
template class ProjectRecords<domain::MeetingNote, MeetingRepository>;
template class ProjectRecords<domain::Actor, ActorRepository>;

}  // namespace tessel::store
