// The stores of wiki pages, meeting notes and actors, built only from the shared steps of
// project_dirs.hpp. Each lists the records kept in one project's folder (the folder decides, not
// the records' own project ids), looks a record up by id alone, and writes a new or changed
// record into the folder its project id names. Lists are lenient about a missing folder and
// strict about a bad file. The records read are held in memory, each file decoded again only when
// it changed (RecordCache). Safe to share between threads: lists and lookups take the store's lock
// shared, every change takes it exclusively for its whole read-modify-write.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessel/clock/clock.hpp"
#include "tessel/domain/actor.hpp"
#include "tessel/domain/meeting.hpp"
#include "tessel/domain/wiki.hpp"
#include "tessel/domain/with_nodes.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/record_cache.hpp"
#include "tessel/store/repositories.hpp"
#include "tessel/store/store_base.hpp"

namespace tessel::store {

class FillSteps;

// The operations every project-held kind shares, as the kind's repository `Repository` names them.
template <typename Record, typename Repository>
class ProjectRecords : private StoreBase, public Repository {
 public:
  // The store over the data folder `root`; it touches no file until used.
  using StoreBase::StoreBase;

  // Returns the records kept in the project's folder in the kind's order, pages and notes with
  // empty node lists.
  [[nodiscard]] std::expected<std::vector<Record>, StoreError> list_by_project(
      std::string_view project_id) const override;
  // Returns the records kept in the project's folder that `keep` accepts, whole, in the kind's
  // order.
  [[nodiscard]] std::expected<std::vector<Record>, StoreError> list_mentioning(
      std::string_view project_id,
      const MentionFilter<Record>& keep) const requires domain::WithNodes<Record>;
  // Returns the record, nodes included, from whichever project folder holds it first.
  [[nodiscard]] std::expected<Record, StoreError> get_by_id(std::string_view id) const override;
  // Writes a new record into the folder of its project id (made when missing): a new id when it
  // has none, one clock reading as creation and change time. One of the same id there is
  // replaced.
  [[nodiscard]] std::expected<Record, StoreError> create(Record record) const override;
  // Rewrites the record stored under its project id from `record`, keeping the stored creation
  // time (and nodes) and stamping the change time; StoreError::NotFound when that project's
  // folder does not hold it.
  [[nodiscard]] std::expected<Record, StoreError> update(Record record) const override;
  // Removes the record's file; StoreError::NotFound when no project folder holds it.
  [[nodiscard]] std::expected<void, StoreError> delete_(std::string_view id) const override;

  // Holds the records of the project's folder in memory, a step at a time (held_fill.hpp);
  // returns false when `steps` stopped the fill.
  [[nodiscard]] bool fill_held(std::string_view project_id, FillSteps& steps) const;
  // Returns how many records are held.
  [[nodiscard]] std::size_t held_count() const { return cache_.held_count(); }

 protected:
  // Replaces the record's nodes; `changed_at`, when given, becomes its change time.
  [[nodiscard]] std::expected<domain::NodeList, StoreError> replace_nodes(
      std::string_view id, domain::NodeList nodes,
      const std::optional<clock::GoTime>& changed_at) const requires domain::WithNodes<Record>;

  RecordCache<Record> cache_;
};

// The project-held kinds with a content tree: wiki pages and meeting notes.
template <typename Record>
class ProjectContentRecords : public ProjectRecords<Record, ProjectHeldContentRepository<Record>> {
 public:
  using ProjectRecords<Record, ProjectHeldContentRepository<Record>>::ProjectRecords;

  [[nodiscard]] std::expected<std::vector<Record>, StoreError> list_mentioning(
      std::string_view project_id, const MentionFilter<Record>& keep) const override {
    return ProjectRecords<Record, ProjectHeldContentRepository<Record>>::list_mentioning(project_id,
                                                                                         keep);
  }

  // Replaces the record's nodes; `changed_at`, when given, becomes its change time.
  [[nodiscard]] std::expected<domain::NodeList, StoreError> save_nodes(
      std::string_view id, domain::NodeList nodes,
      const std::optional<clock::GoTime>& changed_at) const override {
    return this->replace_nodes(id, std::move(nodes), changed_at);
  }
};

extern template class ProjectRecords<domain::WikiPage, WikiRepository>;
extern template class ProjectRecords<domain::MeetingNote, MeetingRepository>;
extern template class ProjectRecords<domain::Actor, ActorRepository>;

// Wiki pages, listed by position, then id.
class Wiki final : public ProjectContentRecords<domain::WikiPage> {
 public:
  using ProjectContentRecords::ProjectContentRecords;
};

// Meeting notes, listed newest date first, equal dates by id.
class Meetings final : public ProjectContentRecords<domain::MeetingNote> {
 public:
  using ProjectContentRecords::ProjectContentRecords;
};

// Actors, listed by name, then id; they carry no nodes.
class Actors final : public ProjectRecords<domain::Actor, ActorRepository> {
 public:
  using ProjectRecords::ProjectRecords;
};

}  // namespace tessel::store
