/*
 * Wraps a real file system for tests: calls go on to it, are recorded, and fail where a fault was
 * set for them. A typical call runs the actions set for it, takes the mutex, asks fault_for, lets
 * adopt note what the disk held, makes the real call and, if that succeeded, updates the model.
 * The model keeps two states, the current one and the durable one that syncs have fixed. power_cut
 * rewrites the real disk to the durable state. Open files, folder handles and watches share the
 * owner's mutex, model and counters.
 */
#include "tessel/file/testing/faulty_file_system.hpp"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/file/change_watch.hpp"
#include "tessel/file/folder.hpp"
#include "tessel/gocompat/filepath.hpp"

namespace tessel::file::testing {
namespace {

using gocompat::filepath::clean;

// The model keeps the content of files up to this size; a larger one is modelled as empty.
constexpr std::size_t kLargestModelledFile = std::size_t{1} << 30;

// Whether the fault's (cleaned) path names the cleaned path `path`, or with `inside` one of its
// folders, or with `directly_in` the folder that holds it.
[[nodiscard]] bool hits(const Fault& fault, std::string_view path) {
  // With neither flag set only the path itself is hit, not what lies beneath it.
  if (!fault.inside && !fault.directly_in) return fault.path == path;
  // The character after the prefix must be a slash, so a fault on "/a" covers "/a/b" but not
  // "/ab". The root already ends with its slash, hence the separate case.
  const bool below = path.size() > fault.path.size() && path.starts_with(fault.path) &&
                     (fault.path.ends_with('/') || path[fault.path.size()] == '/');
  // When both flags are set, `inside` wins and the depth does not matter.
  if (!below || fault.inside) return below;
  const std::size_t name_start =
      fault.path.ends_with('/') ? fault.path.size() : fault.path.size() + 1;
  // For a fault on "/a" the name starts at index 2 + 1 = 3: "/a/b" has no slash from there on and
  // is hit, while "/a/b/c" has one and is not.
  return path.find('/', name_start) == std::string_view::npos;
}

// Returns the cleaned folder and the name of `path`.
[[nodiscard]] std::pair<std::string, std::string> split(std::string_view path) {
  // "/a/b" gives "/a" and "b", "/b" gives "/" and "b". The root gives itself and an empty name,
  // which is what ends the climb to the parents in folder_at and durably_present.
  std::string cleaned = clean(path);
  const std::size_t slash = cleaned.rfind('/');
  if (slash == std::string::npos) return {".", cleaned};
  if (slash == 0) return {"/", cleaned.substr(1)};
  return {cleaned.substr(0, slash), cleaned.substr(slash + 1)};
}

// The root needs its own case, or the key would become "//name" and match no cleaned path.
[[nodiscard]] std::string child(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The answer of a file that was opened before a power cut and is used after it.
[[nodiscard]] std::unexpected<OsError> dead_file() {
  return std::unexpected(OsError::from_code(EIO));
}

}  // namespace

std::string_view step_name(Step step) {
  switch (step) {
    case Step::kCreateFile:
      return "create_file";
    case Step::kAppend:
      return "append";
    case Step::kSync:
      return "sync";
    case Step::kClose:
      return "close";
    case Step::kReadFile:
      return "read_file";
    case Step::kRename:
      return "rename";
    case Step::kRemoveFile:
      return "remove_file";
    case Step::kRemoveFolder:
      return "remove_folder";
    case Step::kMakeFolder:
      return "make_folder";
    case Step::kSyncFolder:
      return "sync_folder";
    case Step::kListFolder:
      return "list_folder";
    case Step::kStatus:
      return "status";
    case Step::kReadLink:
      return "read_link";
    case Step::kCanonicalPath:
      return "canonical_path";
    case Step::kOpenFolder:
      return "open_folder";
    case Step::kExchange:
      return "exchange";
    case Step::kSyncFileSystem:
      return "sync_file_system";
    case Step::kOpenFile:
      return "open_file";
    case Step::kWatch:
      return "watch";
  }
  // Reached only by a value that is none of the cases above. The switch has no default, so that a
  // compiler can point out a step added without a name.
  return "?";
}

// GoogleTest finds this function by its name and uses it to print a call in a failed expectation.
void PrintTo(const Call& call, std::ostream* out) {
  *out << step_name(call.step) << ' ' << call.path;
  // Only rename and exchange record a second path.
  if (!call.to.empty()) *out << " -> " << call.to;
}

// A file open for writing through the double: it passes each call on and keeps the content that
// the model needs.
class FaultyFileSystem::File final : public WritableFile {
 public:
  // Reads the owner's generation, so it is to be made with the owner's mutex held, as both
  // create_file methods do.
  File(FaultyFileSystem& owner, std::unique_ptr<WritableFile> real, std::string path,
       std::optional<std::size_t> content)
      : owner_(owner),
        real_(std::move(real)),
        path_(std::move(path)),
        content_(content),
        generation_(owner.generation_) {}

  // The fault is looked up before the generation is checked, so a call on a dead file is still
  // recorded and can still use up a fault. sync and close keep the same order.
  [[nodiscard]] std::expected<void, OsError> append(std::string_view bytes) override {
    owner_.run_before(Step::kAppend, path_);
    const std::lock_guard lock(owner_.mutex_);
    const auto fault = owner_.fault_for(Step::kAppend, path_);
    if (generation_ != owner_.generation_) return dead_file();
    if (fault) {
      // A failed append leaves a torn write behind: of 5 bytes the first 2 reach the disk, and the
      // model takes them too if the real append worked.
      const std::string_view written = bytes.substr(0, bytes.size() / 2);
      if (real_->append(written) && content_) owner_.files_[*content_].current.append(written);
      return std::unexpected(*fault);
    }
    TESSEL_TRY_VOID(real_->append(bytes));
    if (content_) owner_.files_[*content_].current.append(bytes);
    return {};
  }

  // Makes the content durable, but not the file's name: that takes a sync of the folder holding
  // it. A fault leaves the durable content as it was.
  [[nodiscard]] std::expected<void, OsError> sync() override {
    owner_.run_before(Step::kSync, path_);
    const std::lock_guard lock(owner_.mutex_);
    const auto fault = owner_.fault_for(Step::kSync, path_);
    if (generation_ != owner_.generation_) return dead_file();
    if (fault) return std::unexpected(*fault);
    TESSEL_TRY_VOID(real_->sync());
    if (content_) owner_.files_[*content_].durable = owner_.files_[*content_].current;
    return {};
  }

  [[nodiscard]] std::expected<void, OsError> close() override {
    owner_.run_before(Step::kClose, path_);
    const std::lock_guard lock(owner_.mutex_);
    const auto fault = owner_.fault_for(Step::kClose, path_);
    if (generation_ != owner_.generation_) return dead_file();
    // The real file is closed even when a fault is to be reported, so the failure does not keep
    // its descriptor open. Closing makes nothing durable.
    auto closed = real_->close();
    if (fault) return std::unexpected(*fault);
    return closed;
  }

 private:
  FaultyFileSystem& owner_;
  std::unique_ptr<WritableFile> real_;
  std::string path_;
  // An index into the owner's files_ rather than a pointer, since that vector grows while files
  // are open. Its elements are not erased, so the index stays good.
  std::optional<std::size_t> content_;  // absent when the model does not follow the file
  // The owner's count of power cuts when the file was opened; once the two differ the file is
  // dead.
  int generation_;
};

// `real` is held by reference and must outlive the double.
FaultyFileSystem::FaultyFileSystem(FileSystem& real) : real_(real) {}

FaultyFileSystem::~FaultyFileSystem() = default;

// An empty path is kept empty rather than cleaned, because fault_for takes it to mean any path.
// The 0 counts the matching calls seen so far, for Fault::skip. The two counters make status show
// a later change time and make watches overflow.
void FaultyFileSystem::inject(Fault fault) {
  const std::lock_guard lock(mutex_);
  if (!fault.path.empty()) fault.path = clean(fault.path);
  faults_.emplace_back(0, std::move(fault));
  ++faults_injected_;
  ++disturbances_;
}

// `index` counts from the calls already recorded: after 5 calls, 0 fails the next one and 2 the
// third from now, stored as position 7.
void FaultyFileSystem::fail_call(std::size_t index, int code) {
  const std::lock_guard lock(mutex_);
  call_faults_.emplace_back(calls_.size() + index, code);
  ++faults_injected_;
  ++disturbances_;
}

// Queues nothing itself: each watch finds that the count has moved on when its changes are next
// collected.
void FaultyFileSystem::overflow_changes() {
  const std::lock_guard lock(mutex_);
  ++disturbances_;
}

// A watch through the double: each watch call can be failed like any other call, and the changes
// report an overflow, with the changes queued lost, whenever the double was disturbed since they
// were last collected.
class FaultyFileSystem::Watch final : public ChangeWatch {
 public:
  // Starts from the present count, so faults injected before the watch was made do not show as an
  // overflow. The count is read without a lock here, as watch_changes holds it.
  Watch(FaultyFileSystem& owner, std::unique_ptr<ChangeWatch> real)
      : owner_(owner), real_(std::move(real)), seen_(owner.disturbances_) {}

  [[nodiscard]] std::expected<WatchedFolder, OsError> watch(std::string_view path) override {
    owner_.run_before(Step::kWatch, path);
    const std::lock_guard lock(owner_.mutex_);
    if (const auto fault = owner_.fault_for(Step::kWatch, path)) return std::unexpected(*fault);
    return real_->watch(path);
  }

  // Not recorded and not open to faults, unlike watch.
  void unwatch(std::int64_t token) override { real_->unwatch(token); }

  [[nodiscard]] std::expected<Changes, OsError> changes() override {
    const std::lock_guard lock(owner_.mutex_);
    // The real queue is collected first even if the result is then dropped, so that the lost
    // changes do not turn up in a later call.
    auto found = real_->changes();
    if (found && owner_.disturbances_ != seen_) {
      // As the system's queue when it runs over: what it held is lost.
      found->changes.clear();
      found->overflowed = true;
    }
    seen_ = owner_.disturbances_;
    return found;
  }

 private:
  FaultyFileSystem& owner_;
  std::unique_ptr<ChangeWatch> real_;
  std::size_t seen_;
};

// A real file system that gives no watch makes the double give none either.
std::unique_ptr<ChangeWatch> FaultyFileSystem::watch_changes() {
  auto real = real_.watch_changes();
  if (!real) return nullptr;
  const std::lock_guard lock(mutex_);
  return std::make_unique<Watch>(*this, std::move(real));
}

// The counters stay as they are, so change times that status has already shown do not go back.
void FaultyFileSystem::clear_faults() {
  const std::lock_guard lock(mutex_);
  faults_.clear();
  call_faults_.clear();
}

std::vector<Call> FaultyFileSystem::calls() const {
  const std::lock_guard lock(mutex_);
  return calls_;
}

void FaultyFileSystem::forget_calls() {
  const std::lock_guard lock(mutex_);
  // Positions count from the start of the record, so they move with it: a fault at position 7 with
  // 5 calls recorded becomes position 2 of the emptied record and still hits the same call.
  for (auto& [index, code] : call_faults_) index -= calls_.size();
  calls_.clear();
}

// Records the call, whether it then fails or not, and returns the error it is to fail with. The
// caller must hold the mutex. It is to be asked once per call, since asking again would record a
// second call and use up faults.
std::optional<OsError> FaultyFileSystem::fault_for(Step step, std::string_view path,
                                                   std::string_view to) {
  const std::size_t index = calls_.size();
  calls_.push_back(Call{step, std::string(path), std::string(to)});
  // Faults set by position come first. When one fires, the faults set by path do not count this
  // call towards their skip.
  for (auto it = call_faults_.begin(); it != call_faults_.end(); ++it) {
    if (it->first != index) continue;
    const int code = it->second;
    call_faults_.erase(it);
    return OsError::from_code(code);
  }
  const std::string cleaned = clean(path);
  const std::string cleaned_to = to.empty() ? std::string() : clean(to);
  // Faults are tried in the order injected and the first that fires ends the search, so later ones
  // do not count this call either.
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    auto& [seen, fault] = *it;
    if (fault.step != step) continue;
    // For a rename, either path is enough for a match.
    if (!fault.path.empty() && !hits(fault, cleaned) && !hits(fault, cleaned_to)) continue;
    // With a skip of 2, the calls that find 0 and 1 here pass and the third fails. The count goes
    // up on each match reached, so a fault with `every` keeps failing after that.
    if (static_cast<int>(seen++) < fault.skip) continue;
    // Copied out first, because the erase below destroys the fault that `fault` refers to.
    const int code = fault.code;
    if (!fault.every) faults_.erase(it);
    return OsError::from_code(code);
  }
  return std::nullopt;
}

// Climbs to the top by way of adopt, which calls this again for the parent, until split gives the
// folder itself or an empty name. The returned reference stays valid while more folders are added,
// as folders_ is a std::map; exchanged holds two such references at once.
FaultyFileSystem::ModelFolder& FaultyFileSystem::folder_at(const std::string& folder) {
  if (const auto known = folders_.find(folder); known != folders_.end()) return known->second;
  // A folder's own name is known to its parent's model before anything in it is, so that a name
  // missing from both of the parent's maps always means a removal that was synced.
  if (const auto [parent, name] = split(folder); parent != folder && !name.empty()) {
    adopt(parent, name);
  }
  return folders_[folder];
}

// Takes into the model an entry that the disk held before the double dealt with it, and counts it
// as durable. It must run before the real call that changes the name: afterwards the new state
// would pass for one that had been synced.
void FaultyFileSystem::adopt(const std::string& folder, const std::string& name) {
  ModelFolder& known = folder_at(folder);
  // A name found only in the durable map was removed and not yet synced. Reading the disk again
  // would lose that, so either map is enough to stop here.
  if (known.current.contains(name) || known.durable.contains(name)) return;
  const std::string path = child(folder, name);
  const auto status = real_.status(path, Links::kDoNotFollow);
  // A name that is not there, or whose status fails, is left out of both maps.
  if (!status) return;
  Node node;
  switch (status->type) {
    case FileType::kRegular: {
      std::string content = real_.read_file(path, kLargestModelledFile).value_or("");
      // For a file, the node's number is the index that the push_back below fills. For a folder it
      // is an id from folder_count_, by which the folder is known again after a move.
      node = Node{Node::Kind::kFile, files_.size()};
      files_.push_back(FileContent{content, content});
      break;
    }
    case FileType::kFolder:
      node = Node{Node::Kind::kFolder, ++folder_count_};
      break;
    case FileType::kSymbolicLink:
      // The target is kept in the node, so two links compare equal only if they lead to the same
      // place.
      node = Node{Node::Kind::kLink, 0, real_.read_link(path).value_or("")};
      break;
    case FileType::kOther:
      break;
  }
  known.current[name] = node;
  known.durable[name] = node;
}

std::expected<std::unique_ptr<WritableFile>, OsError> FaultyFileSystem::create_file(
    std::string_view path, Existing existing, unsigned permissions) {
  run_before(Step::kCreateFile, path);
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kCreateFile, path)) return std::unexpected(*fault);
  const auto [folder, name] = split(path);
  // Before the real call, so that an existing file about to be truncated is read while its old
  // content is still there.
  adopt(folder, name);
  auto real = real_.create_file(path, existing, permissions);
  if (!real) return std::unexpected(real.error());
  const std::optional<std::size_t> content = created(folder, name, existing);
  return std::make_unique<File>(*this, std::move(*real), std::string(path), content);
}

// Enters a file just created or truncated and returns the index of its content, or nothing when
// the name led to something other than a regular file.
std::optional<std::size_t> FaultyFileSystem::created(const std::string& folder,
                                                     const std::string& name, Existing existing) {
  ModelFolder& known = folder_at(folder);
  std::optional<std::size_t> content;
  const auto at = known.current.find(name);
  if (at != known.current.end() && existing == Existing::kTruncate) {
    // The model follows a truncated file, not what a link leads to.
    if (at->second.kind == Node::Kind::kFile) {
      content = at->second.file;
      // Only the current content is emptied. Until the file is synced, a power cut brings the old
      // durable content back.
      files_[*content].current.clear();
    }
  } else {
    // A new file gets new content even under a name used before. The durable map goes on pointing
    // at the old content until the folder is synced.
    content = files_.size();
    files_.push_back(FileContent{});
    known.current[name] = Node{Node::Kind::kFile, *content};
  }
  return content;
}

std::expected<std::string, OsError> FaultyFileSystem::read_file(std::string_view path,
                                                                std::size_t max_bytes) {
  run_before(Step::kReadFile, path);
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kReadFile, path)) return std::unexpected(*fault);
  return real_.read_file(path, max_bytes);
}

std::expected<void, OsError> FaultyFileSystem::rename(std::string_view from, std::string_view to) {
  run_before(Step::kRename, from, to);
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kRename, from, to)) return std::unexpected(*fault);
  const auto [from_folder, from_name] = split(from);
  const auto [to_folder, to_name] = split(to);
  adopt(from_folder, from_name);
  // The target is taken in as well, so that a file the rename replaces can come back if the power
  // is cut before a sync.
  adopt(to_folder, to_name);
  TESSEL_TRY_VOID(real_.rename(from, to));
  moved(from_folder, from_name, to_folder, to_name);
  return {};
}

// Changes only the current maps. Until the folders are synced, their durable maps still show the
// entry in its old place. A source that the model does not know changes nothing.
void FaultyFileSystem::moved(const std::string& from_folder, const std::string& from_name,
                             const std::string& to_folder, const std::string& to_name) {
  ModelFolder& source = folder_at(from_folder);
  const auto found = source.current.find(from_name);
  if (found == source.current.end()) return;
  // Copied, since the erase below ends the life of the map's own node.
  const Node node = found->second;
  source.current.erase(found);
  folder_at(to_folder).current[to_name] = node;
  // A folder's own entries go with it, under its new path.
  if (node.kind == Node::Kind::kFolder) {
    move_folders(child(from_folder, from_name), child(to_folder, to_name));
  }
}

// Moves the model of a folder and of those below it to new keys. Renaming "/a" to "/x/b" turns
// "/a/c" into "/x/b/c", and the added slash keeps "/ab" out of it. The renamed ones are gathered
// apart first, so that the loop does not meet a new key and rename it again.
void FaultyFileSystem::move_folders(const std::string& from, const std::string& to) {
  std::map<std::string, ModelFolder> renamed;
  for (auto it = folders_.begin(); it != folders_.end();) {
    const std::string& key = it->first;
    if (key == from || key.starts_with(from + "/")) {
      renamed[to + key.substr(from.size())] = std::move(it->second);
      it = folders_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [key, folder] : renamed) folders_[key] = std::move(folder);
}

// Swaps the two nodes where they stand, then the models below them. Both names must be known, or
// the model is left alone. The durable maps keep the old arrangement until a sync.
void FaultyFileSystem::exchanged(const std::string& folder, const std::string& name,
                                 const std::string& other_folder, const std::string& other_name) {
  ModelFolder& first = folder_at(folder);
  ModelFolder& second = folder_at(other_folder);
  const auto one = first.current.find(name);
  const auto two = second.current.find(other_name);
  if (one == first.current.end() || two == second.current.end()) return;
  std::swap(one->second, two->second);
  const std::string one_path = child(folder, name);
  const std::string two_path = child(other_folder, other_name);
  // A key in the model only, never a name on the disk. Without this third place, moving one tree
  // onto the other's keys would overwrite models still to be moved.
  const std::string aside = one_path + "/\x01exchanging";
  move_folders(one_path, aside);
  move_folders(two_path, one_path);
  move_folders(aside, two_path);
}

// The durable map keeps the name, which is how a power cut can bring back a removal that was not
// synced.
void FaultyFileSystem::removed(const std::string& folder, const std::string& name) {
  folder_at(folder).current.erase(name);
}

void FaultyFileSystem::made_folder(const std::string& folder, const std::string& name) {
  folder_at(folder).current[name] = Node{Node::Kind::kFolder, ++folder_count_};
  // Replaces whatever an earlier folder of this path left in the model; the new folder also has
  // its own id, so it does not compare equal to the old one.
  folders_[child(folder, name)] = ModelFolder{};
}

// Fixes the names in this one folder. The content of its files and the entries of folders below it
// need their own syncs.
void FaultyFileSystem::synced(const std::string& folder) {
  ModelFolder& known = folder_at(folder);
  known.durable = known.current;
}

// Covers both names and contents, of every folder and file in the model, whichever folder handle
// asked for it.
void FaultyFileSystem::synced_everything() {
  for (auto& [path, folder] : folders_) folder.durable = folder.current;
  for (FileContent& content : files_) content.durable = content.current;
}

std::expected<void, OsError> FaultyFileSystem::remove_file(std::string_view path) {
  run_before(Step::kRemoveFile, path);
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kRemoveFile, path)) return std::unexpected(*fault);
  const auto [folder, name] = split(path);
  // Read before the removal, so that the content is there to restore after a power cut.
  adopt(folder, name);
  TESSEL_TRY_VOID(real_.remove_file(path));
  removed(folder, name);
  return {};
}

std::expected<void, OsError> FaultyFileSystem::remove_folder(std::string_view path) {
  run_before(Step::kRemoveFolder, path);
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kRemoveFolder, path)) return std::unexpected(*fault);
  const auto [folder, name] = split(path);
  adopt(folder, name);
  TESSEL_TRY_VOID(real_.remove_folder(path));
  removed(folder, name);
  return {};
}

std::expected<void, OsError> FaultyFileSystem::make_folder(std::string_view path,
                                                           unsigned permissions) {
  run_before(Step::kMakeFolder, path);
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kMakeFolder, path)) return std::unexpected(*fault);
  const auto [folder, name] = split(path);
  adopt(folder, name);
  TESSEL_TRY_VOID(real_.make_folder(path, permissions));
  made_folder(folder, name);
  return {};
}

std::expected<void, OsError> FaultyFileSystem::sync_folder(std::string_view path) {
  run_before(Step::kSyncFolder, path);
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kSyncFolder, path)) return std::unexpected(*fault);
  TESSEL_TRY_VOID(real_.sync_folder(path));
  synced(clean(path));
  return {};
}

std::expected<std::vector<FolderEntry>, OsError> FaultyFileSystem::list_folder(
    std::string_view path) {
  run_before(Step::kListFolder, path);
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kListFolder, path)) return std::unexpected(*fault);
  return real_.list_folder(path);
}

std::expected<FileStatus, OsError> FaultyFileSystem::status(std::string_view path, Links links) {
  run_before(Step::kStatus, path);
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kStatus, path)) return std::unexpected(*fault);
  auto status = real_.status(path, links);
  // An injected fault stands for a change on the disk (a permission taken away, a damaged
  // sector), which a real disk shows in the file's change time.
  if (status) status->changed_nanoseconds += static_cast<std::int64_t>(faults_injected_);
  // The path is cleaned to match the lists of as_seen, which hold cleaned paths.
  return as_seen(clean(path), std::move(status));
}

std::expected<std::string, OsError> FaultyFileSystem::read_link(std::string_view path) {
  run_before(Step::kReadLink, path);
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kReadLink, path)) return std::unexpected(*fault);
  return real_.read_link(path);
}

std::expected<std::string, OsError> FaultyFileSystem::canonical_path(std::string_view path) {
  run_before(Step::kCanonicalPath, path);
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kCanonicalPath, path)) return std::unexpected(*fault);
  return real_.canonical_path(path);
}

// Whether the folder would still be there after a power cut: each step up must stand as a folder
// in its parent's durable map. The climb ends with true at the top, or at a parent that the model
// does not hold.
bool FaultyFileSystem::durably_present(const std::string& path) const {
  const auto [parent, name] = split(path);
  if (parent == path || name.empty()) return true;
  const auto known = folders_.find(parent);
  if (known == folders_.end()) return true;
  const auto durable = known->second.durable.find(name);
  if (durable == known->second.durable.end() || durable->second.kind != Node::Kind::kFolder) {
    return false;
  }
  return durably_present(parent);
}

// Clears a path on the real disk only: the calls are not recorded, cannot be failed and leave the
// model alone. Failures are ignored, and a link is removed itself rather than followed.
void FaultyFileSystem::remove_tree(const std::string& path) {
  const auto status = real_.status(path, Links::kDoNotFollow);
  if (!status) return;
  if (status->type != FileType::kFolder) {
    (void)real_.remove_file(path);
    return;
  }
  for (const FolderEntry& entry : real_.list_folder(path).value_or(std::vector<FolderEntry>())) {
    remove_tree(child(path, entry.name));
  }
  (void)real_.remove_folder(path);
}

// Brings one real folder to its durable state: names not synced go, and durable ones that were
// removed or replaced come back. It reads both maps and changes neither, since power_cut needs
// them for the other folders too.
void FaultyFileSystem::restore_folder(const std::string& path) {
  if (!real_.status(path, Links::kDoNotFollow)) (void)real_.make_folder(path, 0700);
  ModelFolder& folder = folders_[path];
  std::vector<std::string> names;
  for (const auto& [name, node] : folder.current) names.push_back(name);
  for (const auto& [name, node] : folder.durable) {
    // Names in both maps were added above, so each name is handled once.
    if (!folder.current.contains(name)) names.push_back(name);
  }
  // Writes the durable content, not the current one. kTruncate is for a file still in place, kFail
  // for one whose name has just been cleared.
  const auto write = [&](const std::string& file_path, const FileContent& content,
                         Existing existing) {
    if (auto file = real_.create_file(file_path, existing, 0600)) {
      (void)(*file)->append(content.durable);
      (void)(*file)->close();
    }
  };
  for (const std::string& name : names) {
    const std::string entry = child(path, name);
    const auto current = folder.current.find(name);
    const auto durable = folder.durable.find(name);
    const bool now = current != folder.current.end();
    const bool then = durable != folder.durable.end();
    // The same entry then and now. A folder gets its own restore, so only a file whose content
    // changed is rewritten: with "abc" synced and "def" appended since, it goes back to "abc".
    if (now && then && current->second == durable->second) {
      if (current->second.kind != Node::Kind::kFile) continue;
      const FileContent& content = files_[current->second.file];
      if (content.current != content.durable) write(entry, content, Existing::kTruncate);
      continue;
    }
    // The name is new, or stands for another entry than the durable one, so what is there now
    // goes, with all that it holds.
    if (now) remove_tree(entry);
    if (!then) continue;
    // Links and special files removed since the last sync are not brought back.
    if (durable->second.kind == Node::Kind::kFile) {
      // The handle of the durable node still leads to its content, as files_ keeps the content of
      // removed files.
      write(entry, files_[durable->second.file], Existing::kFail);
    } else if (durable->second.kind == Node::Kind::kFolder &&
               !durable_where_it_is(durable->second.file)) {
      (void)real_.make_folder(entry, 0700);
    }
  }
}

// Whether the folder's present place is itself durable. If "/a/d" was moved to "/b/d" and only
// "/b" was synced, "/a" still lists the folder as durable, but so does "/b" under the same id: it
// stays in "/b" and is not made again in "/a". A removed folder has no present place, which gives
// false.
bool FaultyFileSystem::durable_where_it_is(std::size_t folder_id) const {
  const auto at = current_path_of(folder_id);
  if (!at) return false;
  const auto [parent, name] = split(*at);
  const auto known = folders_.find(parent);
  if (known == folders_.end()) return false;
  const auto durable = known->second.durable.find(name);
  return durable != known->second.durable.end() && durable->second.kind == Node::Kind::kFolder &&
         durable->second.file == folder_id && durably_present(parent);
}

// Searches the current maps of all known folders. Each folder gets an id of its own, so the first
// match is the right one.
std::optional<std::string> FaultyFileSystem::current_path_of(std::size_t folder_id) const {
  for (const auto& [path, folder] : folders_) {
    for (const auto& [name, node] : folder.current) {
      if (node.kind == Node::Kind::kFolder && node.file == folder_id) return child(path, name);
    }
  }
  return std::nullopt;
}

void FaultyFileSystem::put_back_moved_folders() {
  // A folder renamed or exchanged since its old name was synced is back under that name after
  // the cut, with its content: first every such folder is taken aside, then each is put in its
  // place, so that two folders that traded places can trade back.
  struct Move {
    std::string aside;
    std::string home;
  };
  std::vector<Move> moves;
  // Gathered in full before anything moves, because moved changes the very map that the loop below
  // walks.
  std::vector<std::pair<std::string, std::string>> wanted;  // (current path, durable path)
  for (const auto& [path, folder] : folders_) {
    // A folder that will not survive itself can take nothing back.
    if (!durably_present(path)) continue;
    for (const auto& [name, node] : folder.durable) {
      if (node.kind != Node::Kind::kFolder) continue;
      const auto now = folder.current.find(name);
      if (now != folder.current.end() && now->second == node) continue;
      // A move is durable once the folder it went into was synced (a journaling file system
      // commits both of its names at once).
      if (durable_where_it_is(node.file)) continue;
      // A folder that was removed rather than moved has no current path; restore_folder makes it
      // again instead.
      const auto at = current_path_of(node.file);
      if (at) wanted.emplace_back(*at, child(path, name));
    }
  }
  for (const auto& [at, home] : wanted) {
    const auto [folder, name] = split(at);
    // The number keeps the names apart. If "/a" and "/b" traded places, both are set aside as 0
    // and 1 before either goes home, so neither is in the way of the other.
    const std::string aside = child(folder, "\x01aside-" + std::to_string(moves.size()));
    if (!real_.rename(at, aside)) continue;
    // The model follows each rename on the disk, so that the restores afterwards find the folder's
    // entries under its new path.
    moved(folder, name, folder, split(aside).second);
    moves.push_back(Move{aside, home});
  }
  for (const Move& move : moves) {
    // Whatever has taken the old name since is cleared away, on the disk here and in the model
    // below, or the rename home could fail on it.
    remove_tree(move.home);
    const auto [home_folder, home_name] = split(move.home);
    removed(home_folder, home_name);
    if (!real_.rename(move.aside, move.home)) continue;
    const auto [aside_folder, aside_name] = split(move.aside);
    moved(aside_folder, aside_name, home_folder, home_name);
  }
  // The places taken aside are no names of the model's disk.
  for (const Move& move : moves) {
    const auto [aside_folder, aside_name] = split(move.aside);
    folder_at(aside_folder).current.erase(aside_name);
  }
}

// Holds for this path alone, not for what lies below it, and for the rest of the double's life.
// as_seen applies it to the statuses returned.
void FaultyFileSystem::report_other_device(std::string_view path) {
  const std::lock_guard lock(mutex_);
  other_devices_.push_back(clean(path));
}

void FaultyFileSystem::report_mount_root(std::string_view path) {
  const std::lock_guard lock(mutex_);
  mount_roots_.push_back(clean(path));
}

// The action runs on each matching call, not just the first. One that makes the same call through
// the double would therefore start itself again and needs its own way to stop.
void FaultyFileSystem::before(Step step, std::string_view path, std::function<void()> action) {
  const std::lock_guard lock(mutex_);
  before_.push_back(
      Before{step, clean(path), std::make_shared<std::function<void()>>(std::move(action))});
}

// Takes the mutex itself, so it must be called before the caller locks it.
void FaultyFileSystem::run_before(Step step, std::string_view path, std::string_view to) {
  std::vector<std::shared_ptr<std::function<void()>>> actions;
  {
    const std::lock_guard lock(mutex_);
    if (before_.empty()) return;
    const std::string cleaned = clean(path);
    const std::string cleaned_to = to.empty() ? std::string() : clean(to);
    for (const Before& one : before_) {
      if (one.step == step && (one.path == cleaned || one.path == cleaned_to)) {
        actions.push_back(one.action);
      }
    }
  }
  // Run with the mutex released, so that an action may use the double. What it calls is recorded
  // ahead of the call it was set for. The shared pointers keep the actions alive even if the list
  // changes meanwhile.
  for (const auto& action : actions) (*action)();
}

std::expected<FileStatus, OsError> FaultyFileSystem::as_seen(
    const std::string& path, std::expected<FileStatus, OsError> status) {
  if (status && std::ranges::find(other_devices_, path) != other_devices_.end()) {
    // Flipping the lowest bit gives a number sure to differ from the real one: 8 becomes 9, and 9
    // becomes 8.
    status->device ^= 1;
  }
  if (status && std::ranges::find(mount_roots_, path) != mount_roots_.end()) {
    status->mount_root = true;
  }
  return status;
}

// Affects only the rename of folder handles; the rename by path passes no flags.
void FaultyFileSystem::refuse_rename_flags() {
  const std::lock_guard lock(mutex_);
  without_rename_flags_ = true;
}

// Leaves on the real disk what had been synced. A file synced in a folder that was not synced
// since its creation disappears; one whose folder was synced but not the file itself stays, with
// its content as of its last sync, empty if there was none.
void FaultyFileSystem::power_cut() {
  const std::lock_guard lock(mutex_);
  ++generation_;
  ++disturbances_;
  // Comes before the surviving folders are listed, since it changes the paths they are known by.
  put_back_moved_folders();
  std::vector<std::string> surviving;
  for (const auto& [path, folder] : folders_) {
    if (durably_present(path)) surviving.push_back(path);
  }
  // Parents sort before their children, so each folder exists before its entries are restored;
  // a folder that does not survive goes with its parent's restore.
  for (const std::string& path : surviving) restore_folder(path);
  // The current maps are reset only now that all folders are restored: restore_folder looks
  // through those of other folders to tell where a moved folder is. Folders that did not survive
  // are left out.
  std::map<std::string, ModelFolder> after;
  for (const std::string& path : surviving) {
    ModelFolder& folder = folders_[path];
    folder.current = folder.durable;
    after[path] = std::move(folder);
  }
  folders_ = std::move(after);
  for (FileContent& content : files_) content.current = content.durable;
}

}  // namespace tessel::file::testing

namespace tessel::file::testing {

// A folder handle through the double: each call is checked against the faults under the path of
// the entry it names and changes the model as the path-based call does.
class FaultyFileSystem::FolderHandle final : public file::Folder {
 public:
  // `path_` stays as given, for callers and for the record; `cleaned_` is the folder's key in the
  // model.
  FolderHandle(FaultyFileSystem& owner, std::unique_ptr<file::Folder> real, std::string path)
      : owner_(owner), real_(std::move(real)), path_(std::move(path)), cleaned_(clean(path_)) {}

  [[nodiscard]] const std::string& path() const override { return path_; }

  [[nodiscard]] std::expected<std::unique_ptr<file::Folder>, OsError> open_folder(
      std::string_view name) override {
    owner_.run_before(Step::kOpenFolder, entry(name));
    const std::lock_guard lock(owner_.mutex_);
    if (const auto fault = owner_.fault_for(Step::kOpenFolder, entry(name))) {
      return std::unexpected(*fault);
    }
    owner_.adopt(cleaned_, std::string(name));
    TESSEL_TRY(auto folder, real_->open_folder(name));
    // Wrapped again, so that calls made through the inner folder are recorded, failed and modelled
    // too.
    return std::make_unique<FolderHandle>(owner_, std::move(folder), entry(name));
  }

  [[nodiscard]] std::expected<void, OsError> make_folder(std::string_view name,
                                                         unsigned permissions) override {
    owner_.run_before(Step::kMakeFolder, entry(name));
    const std::lock_guard lock(owner_.mutex_);
    if (const auto fault = owner_.fault_for(Step::kMakeFolder, entry(name))) {
      return std::unexpected(*fault);
    }
    owner_.adopt(cleaned_, std::string(name));
    TESSEL_TRY_VOID(real_->make_folder(name, permissions));
    owner_.made_folder(cleaned_, std::string(name));
    return {};
  }

  [[nodiscard]] std::expected<std::unique_ptr<WritableFile>, OsError> create_file(
      std::string_view name, Existing existing, unsigned permissions) override {
    owner_.run_before(Step::kCreateFile, entry(name));
    const std::lock_guard lock(owner_.mutex_);
    if (const auto fault = owner_.fault_for(Step::kCreateFile, entry(name))) {
      return std::unexpected(*fault);
    }
    owner_.adopt(cleaned_, std::string(name));
    TESSEL_TRY(auto real, real_->create_file(name, existing, permissions));
    const auto content = owner_.created(cleaned_, std::string(name), existing);
    return std::make_unique<File>(owner_, std::move(real), entry(name), content);
  }

  [[nodiscard]] std::expected<std::unique_ptr<ReadableFile>, OsError> open_file(
      std::string_view name) override {
    owner_.run_before(Step::kOpenFile, entry(name));
    const std::lock_guard lock(owner_.mutex_);
    if (const auto fault = owner_.fault_for(Step::kOpenFile, entry(name))) {
      return std::unexpected(*fault);
    }
    // The real file is returned as it is: opening can be failed, but reads from it do not pass
    // through the double.
    return real_->open_file(name);
  }

  [[nodiscard]] std::expected<std::unique_ptr<ReadableFile>, OsError> open_file_beneath(
      std::string_view path) override {
    // Counts as the same step as open_file, so one fault can cover both.
    owner_.run_before(Step::kOpenFile, entry(path));
    const std::lock_guard lock(owner_.mutex_);
    if (const auto fault = owner_.fault_for(Step::kOpenFile, entry(path))) {
      return std::unexpected(*fault);
    }
    return real_->open_file_beneath(path);
  }

  [[nodiscard]] std::expected<std::vector<FolderEntry>, OsError> list() override {
    owner_.run_before(Step::kListFolder, path_);
    const std::lock_guard lock(owner_.mutex_);
    if (const auto fault = owner_.fault_for(Step::kListFolder, path_)) {
      return std::unexpected(*fault);
    }
    return real_->list();
  }

  [[nodiscard]] std::expected<FileStatus, OsError> status(std::string_view name) override {
    owner_.run_before(Step::kStatus, entry(name));
    const std::lock_guard lock(owner_.mutex_);
    if (const auto fault = owner_.fault_for(Step::kStatus, entry(name))) {
      return std::unexpected(*fault);
    }
    auto status = real_->status(name);
    // As FaultyFileSystem::status: an injected fault shows in the change time.
    if (status) status->changed_nanoseconds += static_cast<std::int64_t>(owner_.faults_injected_);
    return owner_.as_seen(clean(entry(name)), std::move(status));
  }

  [[nodiscard]] std::expected<FileStatus, OsError> status_beneath(std::string_view path) override {
    owner_.run_before(Step::kStatus, entry(path));
    const std::lock_guard lock(owner_.mutex_);
    if (const auto fault = owner_.fault_for(Step::kStatus, entry(path))) {
      return std::unexpected(*fault);
    }
    auto status = real_->status_beneath(path);
    if (status) status->changed_nanoseconds += static_cast<std::int64_t>(owner_.faults_injected_);
    return owner_.as_seen(clean(entry(path)), std::move(status));
  }

  [[nodiscard]] std::expected<void, OsError> remove_file(std::string_view name) override {
    return remove(Step::kRemoveFile, name);
  }

  [[nodiscard]] std::expected<void, OsError> remove_folder(std::string_view name) override {
    return remove(Step::kRemoveFolder, name);
  }

  [[nodiscard]] std::expected<void, OsError> rename(std::string_view name, file::Folder& to,
                                                    std::string_view to_name,
                                                    Replace how) override {
    // The real rename needs the real handle behind `to`, which only a handle of this class can
    // give. Another kind is refused as if it lay on another device, before anything is recorded.
    auto* other = dynamic_cast<FolderHandle*>(&to);
    if (other == nullptr) return std::unexpected(OsError::from_code(EXDEV));
    // An exchange is a step of its own, so a fault set for kRename does not touch it.
    const Step step = how == Replace::kExchange ? Step::kExchange : Step::kRename;
    owner_.run_before(step, entry(name), other->entry(to_name));
    const std::lock_guard lock(owner_.mutex_);
    if (const auto fault = owner_.fault_for(step, entry(name), other->entry(to_name))) {
      return std::unexpected(*fault);
    }
    const std::string from_name(name);
    const std::string target_name(to_name);
    owner_.adopt(cleaned_, from_name);
    owner_.adopt(other->cleaned_, target_name);
    // Plays a system without rename flags: an exchange fails with EINVAL, and any other rename is
    // made by path after a look at the target, failing with EEXIST if something is there.
    if (owner_.without_rename_flags_) {
      if (how == Replace::kExchange) return std::unexpected(OsError::from_code(EINVAL));
      const std::string target = other->entry(to_name);
      // Asks the real file system directly: the double's own status would lock the mutex already
      // held here and add a call to the record.
      auto there = owner_.real_.status(target, Links::kDoNotFollow);
      if (there) return std::unexpected(OsError::from_code(EEXIST));
      if (!there.error().is_not_found()) return std::unexpected(there.error());
      TESSEL_TRY_VOID(owner_.real_.rename(entry(name), target));
    } else {
      TESSEL_TRY_VOID(real_->rename(name, *other->real_, to_name, how));
    }
    // Reached only after the real rename has worked, so a failed one leaves the model as it was.
    if (how == Replace::kExchange) {
      owner_.exchanged(cleaned_, from_name, other->cleaned_, target_name);
    } else {
      owner_.moved(cleaned_, from_name, other->cleaned_, target_name);
    }
    return {};
  }

  [[nodiscard]] std::expected<void, OsError> sync() override {
    owner_.run_before(Step::kSyncFolder, path_);
    const std::lock_guard lock(owner_.mutex_);
    if (const auto fault = owner_.fault_for(Step::kSyncFolder, path_)) {
      return std::unexpected(*fault);
    }
    TESSEL_TRY_VOID(real_->sync());
    owner_.synced(cleaned_);
    return {};
  }

  // Recorded under this folder's path, though its effect on the model is not limited to that
  // folder.
  [[nodiscard]] std::expected<void, OsError> sync_file_system() override {
    owner_.run_before(Step::kSyncFileSystem, path_);
    const std::lock_guard lock(owner_.mutex_);
    if (const auto fault = owner_.fault_for(Step::kSyncFileSystem, path_)) {
      return std::unexpected(*fault);
    }
    TESSEL_TRY_VOID(real_->sync_file_system());
    owner_.synced_everything();
    return {};
  }

 private:
  [[nodiscard]] std::string entry(std::string_view name) const { return path_in(*this, name); }

  // Shared by remove_file and remove_folder, which differ only in the step recorded and the real
  // call made.
  [[nodiscard]] std::expected<void, OsError> remove(Step step, std::string_view name) {
    owner_.run_before(step, entry(name));
    const std::lock_guard lock(owner_.mutex_);
    if (const auto fault = owner_.fault_for(step, entry(name))) return std::unexpected(*fault);
    owner_.adopt(cleaned_, std::string(name));
    TESSEL_TRY_VOID(step == Step::kRemoveFile ? real_->remove_file(name)
                                              : real_->remove_folder(name));
    owner_.removed(cleaned_, std::string(name));
    return {};
  }

  FaultyFileSystem& owner_;
  std::unique_ptr<file::Folder> real_;
  std::string path_;
  std::string cleaned_;
};

// Opening changes nothing on the disk, so the folder is not entered in the model here; that
// happens when a call through the handle first needs it.
std::expected<std::unique_ptr<file::Folder>, OsError> FaultyFileSystem::open_folder(
    std::string_view path, Links links) {
  run_before(Step::kOpenFolder, path);
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kOpenFolder, path)) return std::unexpected(*fault);
  TESSEL_TRY(auto real, real_.open_folder(path, links));
  return std::make_unique<FolderHandle>(*this, std::move(real), std::string(path));
}

}  // namespace tessel::file::testing
