/*
 * Files each thread in the project that holds its topic, and each message in the project that
 * holds its thread. The project is not asked of the caller on create: it is found by searching the
 * projects for the parent, and a parent found in none is refused. Listing by parent makes the same
 * search, then reads all the project's records of the child's kind and keeps those naming the
 * parent. Creating locks the child's store exclusively and then the parent's shared, so code that
 * holds several of these locks must take messages before threads and threads before topics.
 */
#include "tessel/store/threads.hpp"

#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/gocompat/quote.hpp"
#include "tessel/gocompat/strings.hpp"
#include "tessel/store/held_fill.hpp"
#include "tessel/store/kind_orders.hpp"
#include "tessel/store/paths.hpp"
#include "tessel/store/project_dirs.hpp"
#include "tessel/store/record_file.hpp"
#include "tessel/store/records.hpp"

namespace tessel::store {
namespace {

using project_dirs::kKindFolder;

// Returns the folder under `root` holding the parent record `id` of the kind `Parent`, or the
// refusal "{parent word} {quoted id} not found in any project".
template <typename Parent>
std::expected<std::string, StoreError> project_of(file::FileSystem& file_system,
                                                  std::string_view root, std::string_view id,
                                                  std::string_view parent_word) {
  TESSEL_TRY(std::optional<std::string> folder,
             fs::find_project_holding(file_system, root, kKindFolder<Parent>, id));
  // Empty means the search went through and no project holds the id. A search that failed has
  // already returned its own error above, so a disk error is not reported as a missing parent.
  if (!folder) {
    return std::unexpected(StoreError::refused(domain::Refusal(
        std::string(parent_word) + " " + gocompat::quote(gocompat::strings::from_bytes(id)) +
        " not found in any project")));
  }
  return std::move(*folder);
}

// Returns the children of `parent_id` filed in the project that holds the parent, oldest first;
// the parent's refusal when no project holds it (a deleted parent included), so that a parent
// that is gone is never shown as one without children.
template <typename Child, typename Parent, typename ParentIdOf, typename Sort>
std::expected<std::vector<Child>, StoreError> list_children(file::FileSystem& file_system,
                                                            std::string_view root,
                                                            std::string_view parent_id,
                                                            std::string_view parent_word,
                                                            ParentIdOf parent_id_of, Sort sort,
                                                            const RecordCache<Child>& cache) {
  // The search comes first because the parent id alone does not say which folder to read.
  TESSEL_TRY(const std::string project,
             project_of<Parent>(file_system, root, parent_id, parent_word));
  TESSEL_TRY(const std::string folder,
             fs::project_kind_dir(root, project, kKindFolder<Child>, fs::IdUse::kLookup));
  TESSEL_TRY(const auto held, records::read_skipping(file_system, folder, cache));
  std::vector<Child> children;
  for (const auto& child : held) {
    // The folder mixes the children of all the project's parents. If it holds threads of topics A,
    // B and A, asking for A keeps the first and the third, which are then sorted.
    if (parent_id_of(*child) == parent_id) children.push_back(*child);
  }
  sort(children);
  return children;
}

// Returns the children filed in the project's folder that `keep` accepts (as
// records::read_skipping takes it), in `sort`'s order; a missing folder, or a project id that can
// name none, gives none.
template <typename Child, typename Keep, typename Sort>
std::expected<std::vector<Child>, StoreError> filed_in(file::FileSystem& file_system,
                                                       std::string_view root,
                                                       std::string_view project_id,
                                                       const RecordCache<Child>& cache,
                                                       const Keep& keep, Sort sort) {
  auto folder = fs::project_kind_dir(root, project_id, kKindFolder<Child>, fs::IdUse::kLookup);
  // Here the project id comes straight from the caller, so one that cannot name a folder means
  // nothing is filed there. In list_children the project has just been found, and the same failure
  // is passed on.
  if (!folder) return std::vector<Child>();
  // `keep` is applied during the read, so only accepted records are copied and sorted.
  TESSEL_TRY(const auto held, records::read_skipping(file_system, *folder, cache, keep));
  std::vector<Child> children;
  children.reserve(held.size());
  for (const auto& child : held) children.push_back(*child);
  sort(children);
  return children;
}

// Files `child` in the kind folder of the project that holds its parent; the caller holds the
// child store's lock exclusively and the parent store's shared.
template <typename Child, typename Parent>
std::expected<void, StoreError> file_child(file::FileSystem& file_system, std::string_view root,
                                           const Child& child, std::string_view parent_id,
                                           std::string_view parent_word) {
  // The locks the caller holds cover both this search and the write below. Without the parent
  // store's, the parent could be deleted in between and the child filed under nothing.
  TESSEL_TRY(const std::string project,
             project_of<Parent>(file_system, root, parent_id, parent_word));
  TESSEL_TRY(const std::string folder,
             fs::project_kind_dir(root, project, kKindFolder<Child>, fs::IdUse::kCreate));
  return project_dirs::write_new_in(file_system, folder, child);
}

constexpr std::string_view kTopicWord = "topic";
constexpr std::string_view kThreadWord = "thread";

}  // namespace

// Takes no lock, unlike the store methods, so the answer stays true only while the caller keeps
// the topic from being deleted.
std::expected<std::string, StoreError> project_of_topic(file::FileSystem& file_system,
                                                        std::string_view root,
                                                        std::string_view topic_id) {
  return project_of<domain::Topic>(file_system, root, topic_id, kTopicWord);
}

// Takes no lock either; a caller that goes on to write by the answer needs the thread store's
// lock.
std::expected<std::string, StoreError> project_of_thread(file::FileSystem& file_system,
                                                         std::string_view root,
                                                         std::string_view thread_id) {
  return project_of<domain::Thread>(file_system, root, thread_id, kThreadWord);
}

std::expected<std::vector<domain::Thread>, StoreError> Threads::list_by_topic(
    std::string_view topic_id) const {
  const auto guard = lock_.read();
  // A topic that no project holds is refused, while a topic without threads gives an empty list,
  // so a caller can tell the two apart.
  return list_children<domain::Thread, domain::Topic>(
      *file_system_, folder_, topic_id, kTopicWord,
      [](const domain::Thread& thread) { return thread.topic_id; }, order::sort_threads, cache_);
}

std::expected<std::vector<domain::Thread>, StoreError> Threads::list_by_project(
    std::string_view project_id) const {
  const auto guard = lock_.read();
  // Unlike list_by_topic, this does not check that the project exists: an unknown one gives an
  // empty list.
  return filed_in(*file_system_, folder_, project_id, cache_, records::KeepAll{},
                  order::sort_threads);
}

std::expected<domain::Thread, StoreError> Threads::create(domain::Thread thread) const {
  if (thread.id.empty()) thread.id = ids_->new_id();
  thread.created_at = clock_->now();
  const auto guard = lock_.write();
  // Shared is enough, as the topic is only looked up: other readers of topics go on, while
  // Topics::delete_ waits until the thread is written. It is taken after the threads' own lock,
  // and taking the two the other way round elsewhere could deadlock.
  const auto topics_guard = topics_->lock_.read();
  // The extra parentheses keep the comma between the template arguments from being read as one
  // between macro arguments.
  TESSEL_TRY_VOID((file_child<domain::Thread, domain::Topic>(*file_system_, folder_, thread,
                                                             thread.topic_id, kTopicWord)));
  return thread;
}

std::expected<void, StoreError> Threads::rename(std::string_view id, std::string_view name) const {
  const auto guard = lock_.write();
  // find gives the path along with the record, so the thread is written back to the project folder
  // it was found in, without the caller naming a project.
  TESSEL_TRY(project_dirs::Found<domain::Thread> found,
             project_dirs::find<domain::Thread>(*file_system_, folder_, id, cache_));
  found.record.name = std::string(name);
  return fs::write_json(*file_system_, found.path, found.record);
}

std::expected<void, StoreError> Threads::delete_(std::string_view id) const {
  // Messages::create holds this lock shared while it files a message, so the deletion waits for
  // it. Afterwards Messages::list_by_thread refuses this id.
  const auto guard = lock_.write();
  return project_dirs::remove_found<domain::Thread>(*file_system_, folder_, id);
}

std::expected<std::vector<domain::Message>, StoreError> Messages::list_by_thread(
    std::string_view thread_id) const {
  const auto guard = lock_.read();
  return list_children<domain::Message, domain::Thread>(
      *file_system_, folder_, thread_id, kThreadWord,
      [](const domain::Message& message) { return message.thread_id; }, order::sort_messages,
      cache_);
}

std::expected<std::vector<domain::Message>, StoreError> Messages::list_mentioning(
    std::string_view project_id, const MentionFilter<domain::Message>& keep) const {
  const auto guard = lock_.read();
  // Looks at one project only, and does not ask whether the thread of each message still exists.
  return filed_in(*file_system_, folder_, project_id, cache_, keep, order::sort_messages);
}

std::expected<domain::Message, StoreError> Messages::get_by_id(std::string_view id) const {
  const auto guard = lock_.read();
  TESSEL_TRY(project_dirs::Found<domain::Message> found,
             project_dirs::find<domain::Message>(*file_system_, folder_, id, cache_));
  // `found` is a local with its own record, so moving out of it saves a second copy and leaves the
  // cache as it was.
  return std::move(found.record);
}

std::expected<domain::Message, StoreError> Messages::create(domain::Message message) const {
  if (message.id.empty()) message.id = ids_->new_id();
  message.created_at = clock_->now();
  const auto guard = lock_.write();
  // Keeps the thread in place until the message is written. The topics' lock is not needed, since
  // the thread's own place already tells the project.
  const auto threads_guard = threads_->lock_.read();
  TESSEL_TRY_VOID((file_child<domain::Message, domain::Thread>(*file_system_, folder_, message,
                                                               message.thread_id, kThreadWord)));
  return message;
}

std::expected<void, StoreError> Messages::delete_(std::string_view id) const {
  const auto guard = lock_.write();
  return project_dirs::remove_found<domain::Message>(*file_system_, folder_, id);
}

bool Threads::fill_held(std::string_view project_id, FillSteps& steps) const {
  // The lock is handed over rather than taken here, so that the fill decides when to hold it as it
  // goes through its steps.
  return fill_project_folder(cache_, lock_, *file_system_, folder_, project_id, steps);
}

bool Messages::fill_held(std::string_view project_id, FillSteps& steps) const {
  return fill_project_folder(cache_, lock_, *file_system_, folder_, project_id, steps);
}

}  // namespace tessel::store
