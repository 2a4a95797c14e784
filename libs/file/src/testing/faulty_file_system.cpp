#include "tessel/file/testing/faulty_file_system.hpp"

#include <cerrno>
#include <cstddef>
#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/gocompat/filepath.hpp"

namespace tessel::file::testing {
namespace {

using gocompat::filepath::clean;

// The model keeps the content of files up to this size; a larger one is modelled as empty.
constexpr std::size_t kLargestModelledFile = std::size_t{1} << 30;

// Whether the fault's (cleaned) path names the cleaned path `path`, or with `inside` one of its
// folders.
[[nodiscard]] bool hits(const Fault& fault, std::string_view path) {
  if (!fault.inside) return fault.path == path;
  return path.size() > fault.path.size() && path.starts_with(fault.path) &&
         (fault.path.ends_with('/') || path[fault.path.size()] == '/');
}

// Returns the cleaned folder and the name of `path`.
[[nodiscard]] std::pair<std::string, std::string> split(std::string_view path) {
  std::string cleaned = clean(path);
  const std::size_t slash = cleaned.rfind('/');
  if (slash == std::string::npos) return {".", cleaned};
  if (slash == 0) return {"/", cleaned.substr(1)};
  return {cleaned.substr(0, slash), cleaned.substr(slash + 1)};
}

[[nodiscard]] std::string child(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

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
  }
  return "?";
}

void PrintTo(const Call& call, std::ostream* out) {
  *out << step_name(call.step) << ' ' << call.path;
  if (!call.to.empty()) *out << " -> " << call.to;
}

// A file open for writing through the double: it passes each call on and keeps the content that
// the model needs.
class FaultyFileSystem::File final : public WritableFile {
 public:
  File(FaultyFileSystem& owner, std::unique_ptr<WritableFile> real, std::string path,
       std::optional<std::size_t> content)
      : owner_(owner),
        real_(std::move(real)),
        path_(std::move(path)),
        content_(content),
        generation_(owner.generation_) {}

  [[nodiscard]] std::expected<void, OsError> append(std::string_view bytes) override {
    const std::lock_guard lock(owner_.mutex_);
    const auto fault = owner_.fault_for(Step::kAppend, path_);
    if (generation_ != owner_.generation_) return dead_file();
    if (fault) {
      const std::string_view written = bytes.substr(0, bytes.size() / 2);
      if (real_->append(written) && content_) owner_.files_[*content_].current.append(written);
      return std::unexpected(*fault);
    }
    TESSEL_TRY_VOID(real_->append(bytes));
    if (content_) owner_.files_[*content_].current.append(bytes);
    return {};
  }

  [[nodiscard]] std::expected<void, OsError> sync() override {
    const std::lock_guard lock(owner_.mutex_);
    const auto fault = owner_.fault_for(Step::kSync, path_);
    if (generation_ != owner_.generation_) return dead_file();
    if (fault) return std::unexpected(*fault);
    TESSEL_TRY_VOID(real_->sync());
    if (content_) owner_.files_[*content_].durable = owner_.files_[*content_].current;
    return {};
  }

  [[nodiscard]] std::expected<void, OsError> close() override {
    const std::lock_guard lock(owner_.mutex_);
    const auto fault = owner_.fault_for(Step::kClose, path_);
    if (generation_ != owner_.generation_) return dead_file();
    auto closed = real_->close();
    if (fault) return std::unexpected(*fault);
    return closed;
  }

 private:
  FaultyFileSystem& owner_;
  std::unique_ptr<WritableFile> real_;
  std::string path_;
  std::optional<std::size_t> content_;  // absent when the model does not follow the file
  int generation_;
};

FaultyFileSystem::FaultyFileSystem(FileSystem& real) : real_(real) {}

FaultyFileSystem::~FaultyFileSystem() = default;

void FaultyFileSystem::inject(Fault fault) {
  const std::lock_guard lock(mutex_);
  if (!fault.path.empty()) fault.path = clean(fault.path);
  faults_.emplace_back(0, std::move(fault));
}

void FaultyFileSystem::fail_call(std::size_t index, int code) {
  const std::lock_guard lock(mutex_);
  call_faults_.emplace_back(calls_.size() + index, code);
}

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
  for (auto& [index, code] : call_faults_) index -= calls_.size();
  calls_.clear();
}

std::optional<OsError> FaultyFileSystem::fault_for(Step step, std::string_view path,
                                                   std::string_view to) {
  const std::size_t index = calls_.size();
  calls_.push_back(Call{step, std::string(path), std::string(to)});
  for (auto it = call_faults_.begin(); it != call_faults_.end(); ++it) {
    if (it->first != index) continue;
    const int code = it->second;
    call_faults_.erase(it);
    return OsError::from_code(code);
  }
  const std::string cleaned = clean(path);
  const std::string cleaned_to = to.empty() ? std::string() : clean(to);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    auto& [seen, fault] = *it;
    if (fault.step != step) continue;
    if (!fault.path.empty() && !hits(fault, cleaned) && !hits(fault, cleaned_to)) continue;
    if (static_cast<int>(seen++) < fault.skip) continue;
    const int code = fault.code;
    if (!fault.every) faults_.erase(it);
    return OsError::from_code(code);
  }
  return std::nullopt;
}

FaultyFileSystem::Folder& FaultyFileSystem::folder_at(const std::string& folder) {
  if (const auto known = folders_.find(folder); known != folders_.end()) return known->second;
  // A folder's own name is known to its parent's model before anything in it is, so that a name
  // missing from both of the parent's maps always means a removal that was synced.
  if (const auto [parent, name] = split(folder); parent != folder && !name.empty()) {
    adopt(parent, name);
  }
  return folders_[folder];
}

void FaultyFileSystem::adopt(const std::string& folder, const std::string& name) {
  Folder& known = folder_at(folder);
  if (known.current.contains(name) || known.durable.contains(name)) return;
  const std::string path = child(folder, name);
  const auto status = real_.status(path, Links::kDoNotFollow);
  if (!status) return;
  Node node;
  switch (status->type) {
    case FileType::kRegular: {
      std::string content = real_.read_file(path, kLargestModelledFile).value_or("");
      node = Node{Node::Kind::kFile, files_.size()};
      files_.push_back(FileContent{content, content});
      break;
    }
    case FileType::kFolder:
      node = Node{Node::Kind::kFolder};
      break;
    case FileType::kSymbolicLink:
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
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kCreateFile, path)) return std::unexpected(*fault);
  const auto [folder, name] = split(path);
  adopt(folder, name);
  auto real = real_.create_file(path, existing, permissions);
  if (!real) return std::unexpected(real.error());
  Folder& known = folder_at(folder);
  std::optional<std::size_t> content;
  const auto at = known.current.find(name);
  if (at != known.current.end() && existing == Existing::kTruncate) {
    // The model follows a truncated file, not what a link leads to.
    if (at->second.kind == Node::Kind::kFile) {
      content = at->second.file;
      files_[*content].current.clear();
    }
  } else {
    content = files_.size();
    files_.push_back(FileContent{});
    known.current[name] = Node{Node::Kind::kFile, *content};
  }
  return std::make_unique<File>(*this, std::move(*real), std::string(path), content);
}

std::expected<std::string, OsError> FaultyFileSystem::read_file(std::string_view path,
                                                                std::size_t max_bytes) {
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kReadFile, path)) return std::unexpected(*fault);
  return real_.read_file(path, max_bytes);
}

std::expected<void, OsError> FaultyFileSystem::rename(std::string_view from, std::string_view to) {
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kRename, from, to)) return std::unexpected(*fault);
  const auto [from_folder, from_name] = split(from);
  const auto [to_folder, to_name] = split(to);
  adopt(from_folder, from_name);
  adopt(to_folder, to_name);
  TESSEL_TRY_VOID(real_.rename(from, to));
  Folder& source = folder_at(from_folder);
  const auto moved = source.current.find(from_name);
  if (moved == source.current.end()) return {};
  const Node node = moved->second;
  source.current.erase(moved);
  folder_at(to_folder).current[to_name] = node;
  if (node.kind == Node::Kind::kFolder) {
    // The folder's own entries go with it, under its new path.
    const std::string old_path = child(from_folder, from_name);
    const std::string new_path = child(to_folder, to_name);
    std::map<std::string, Folder> renamed;
    for (auto it = folders_.begin(); it != folders_.end();) {
      const std::string& key = it->first;
      if (key == old_path || key.starts_with(old_path + "/")) {
        renamed[new_path + key.substr(old_path.size())] = std::move(it->second);
        it = folders_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& [key, folder] : renamed) folders_[key] = std::move(folder);
  }
  return {};
}

std::expected<void, OsError> FaultyFileSystem::remove_file(std::string_view path) {
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kRemoveFile, path)) return std::unexpected(*fault);
  const auto [folder, name] = split(path);
  adopt(folder, name);
  TESSEL_TRY_VOID(real_.remove_file(path));
  folder_at(folder).current.erase(name);
  return {};
}

std::expected<void, OsError> FaultyFileSystem::remove_folder(std::string_view path) {
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kRemoveFolder, path)) return std::unexpected(*fault);
  const auto [folder, name] = split(path);
  adopt(folder, name);
  TESSEL_TRY_VOID(real_.remove_folder(path));
  folder_at(folder).current.erase(name);
  return {};
}

std::expected<void, OsError> FaultyFileSystem::make_folder(std::string_view path,
                                                           unsigned permissions) {
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kMakeFolder, path)) return std::unexpected(*fault);
  const auto [folder, name] = split(path);
  adopt(folder, name);
  TESSEL_TRY_VOID(real_.make_folder(path, permissions));
  folder_at(folder).current[name] = Node{Node::Kind::kFolder};
  folders_[child(folder, name)] = Folder{};
  return {};
}

std::expected<void, OsError> FaultyFileSystem::sync_folder(std::string_view path) {
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kSyncFolder, path)) return std::unexpected(*fault);
  TESSEL_TRY_VOID(real_.sync_folder(path));
  Folder& known = folder_at(clean(path));
  known.durable = known.current;
  return {};
}

std::expected<std::vector<FolderEntry>, OsError> FaultyFileSystem::list_folder(
    std::string_view path) {
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kListFolder, path)) return std::unexpected(*fault);
  return real_.list_folder(path);
}

std::expected<FileStatus, OsError> FaultyFileSystem::status(std::string_view path, Links links) {
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kStatus, path)) return std::unexpected(*fault);
  return real_.status(path, links);
}

std::expected<std::string, OsError> FaultyFileSystem::read_link(std::string_view path) {
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kReadLink, path)) return std::unexpected(*fault);
  return real_.read_link(path);
}

std::expected<std::string, OsError> FaultyFileSystem::canonical_path(std::string_view path) {
  const std::lock_guard lock(mutex_);
  if (const auto fault = fault_for(Step::kCanonicalPath, path)) return std::unexpected(*fault);
  return real_.canonical_path(path);
}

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

void FaultyFileSystem::restore_folder(const std::string& path) {
  if (!real_.status(path, Links::kDoNotFollow)) (void)real_.make_folder(path, 0700);
  Folder& folder = folders_[path];
  std::vector<std::string> names;
  for (const auto& [name, node] : folder.current) names.push_back(name);
  for (const auto& [name, node] : folder.durable) {
    if (!folder.current.contains(name)) names.push_back(name);
  }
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
    if (now && then && current->second == durable->second) {
      if (current->second.kind != Node::Kind::kFile) continue;
      const FileContent& content = files_[current->second.file];
      if (content.current != content.durable) write(entry, content, Existing::kTruncate);
      continue;
    }
    if (now) remove_tree(entry);
    if (!then) continue;
    // Links and special files removed since the last sync are not brought back.
    if (durable->second.kind == Node::Kind::kFile) {
      write(entry, files_[durable->second.file], Existing::kFail);
    } else if (durable->second.kind == Node::Kind::kFolder) {
      (void)real_.make_folder(entry, 0700);
    }
  }
}

void FaultyFileSystem::power_cut() {
  const std::lock_guard lock(mutex_);
  ++generation_;
  std::vector<std::string> surviving;
  for (const auto& [path, folder] : folders_) {
    if (durably_present(path)) surviving.push_back(path);
  }
  // Parents sort before their children, so each folder exists before its entries are restored;
  // a folder that does not survive goes with its parent's restore.
  for (const std::string& path : surviving) restore_folder(path);
  std::map<std::string, Folder> after;
  for (const std::string& path : surviving) {
    Folder& folder = folders_[path];
    folder.current = folder.durable;
    after[path] = std::move(folder);
  }
  folders_ = std::move(after);
  for (FileContent& content : files_) content.current = content.durable;
}

}  // namespace tessel::file::testing
