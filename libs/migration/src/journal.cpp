#include "journal.hpp"

#include <fmt/format.h>

#include <charconv>

#include "tessel/base/utf8.hpp"
#include "tessel/file/atomic_write.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/migration/backup.hpp"
#include "tessel/migration/runner.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::migration::backup {
namespace {

// The journal's fields, each ended by a NUL byte (which no name holds): a heading, the phase, the
// version or "-", the backups folder or "", the kept-aside folder ("backups:" or "data:" and its
// path relative to that folder) or "", then one field per entry to move aside. The first form
// named the kept-aside folder by its path as the restore made it (Journal::earlier_kept_aside).
constexpr std::string_view kHeading = "restore journal 2";
constexpr std::string_view kFirstHeading = "restore journal 1";
// The note written in place of a journal whose work folder was set aside and could not be put
// back: the heading, then the path where it is.
constexpr std::string_view kSetAsideHeading = "restore set aside";
constexpr std::string_view kInBackups = "backups:";
constexpr std::string_view kInData = "data:";
constexpr std::string_view kPhases[] = {"staging", "moving out", "moving in"};
// The largest journal read: far above any list of entries to move aside.
constexpr std::size_t kLargestJournal = 256 * 1024 * 1024;

void push_field(std::string& text, std::string_view field) {
  text += field;
  text += '\0';
}

}  // namespace

std::string journal_path(const Context& context) {
  return store::fs::append_name(store::fs::append_name(context.data_dir, kRestoreFolder),
                                "journal");
}

std::string encode_journal(const Journal& journal) {
  std::string text;
  push_field(text, kHeading);
  push_field(text, kPhases[static_cast<int>(journal.phase)]);
  push_field(text, journal.version ? std::to_string(*journal.version) : "-");
  push_field(text, journal.backups_folder.value_or(""));
  std::string kept_aside;
  if (journal.kept_aside) {
    kept_aside = journal.kept_aside->root == KeptAside::Root::kBackups ? kInBackups : kInData;
    kept_aside += journal.kept_aside->relative;
  }
  push_field(text, kept_aside);
  for (const std::string& relative : journal.left_out) push_field(text, relative);
  return text;
}

std::optional<Journal> decode_journal(std::string_view bytes) {
  std::vector<std::string_view> fields;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    fields.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
  }
  if (fields.size() < 5 || (fields[0] != kHeading && fields[0] != kFirstHeading)) {
    return std::nullopt;
  }
  Journal journal;
  bool known = false;
  for (int phase = 0; phase < 3; ++phase) {
    if (fields[1] == kPhases[phase]) {
      journal.phase = static_cast<Journal::Phase>(phase);
      known = true;
    }
  }
  if (!known) return std::nullopt;
  if (fields[2] != "-") {
    std::int64_t value = 0;
    const auto [end, error] =
        std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), value);
    if (error != std::errc() || end != fields[2].data() + fields[2].size()) return std::nullopt;
    journal.version = value;
  }
  if (!fields[3].empty()) {
    if (!is_plain_relative(fields[3])) return std::nullopt;
    journal.backups_folder = std::string(fields[3]);
  }
  if (fields[0] == kFirstHeading) {
    if (!fields[4].empty()) journal.earlier_kept_aside = std::string(fields[4]);
  } else if (!fields[4].empty()) {
    KeptAside kept;
    std::string_view relative = fields[4];
    if (relative.starts_with(kInBackups)) {
      relative.remove_prefix(kInBackups.size());
    } else if (relative.starts_with(kInData)) {
      relative.remove_prefix(kInData.size());
      kept.root = KeptAside::Root::kData;
      // In the data folder, a kept-aside folder lies in the folder a restore keeps.
      if (!relative.starts_with(std::string(kKeptFolder) + "/")) return std::nullopt;
    } else {
      return std::nullopt;
    }
    if (!is_plain_relative(relative)) return std::nullopt;
    kept.relative = std::string(relative);
    journal.kept_aside = std::move(kept);
  }
  for (std::size_t index = 5; index < fields.size(); ++index) {
    if (!is_plain_relative(fields[index])) return std::nullopt;
    journal.left_out.emplace_back(fields[index]);
  }
  return journal;
}

bool is_plain_relative(std::string_view path) {
  if (path.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    const std::string_view part = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::optional<KeptAside> place_of_earlier(const Context& context, std::string_view path,
                                          const std::optional<std::string>& backups_dir) {
  const std::string cleaned = gocompat::filepath::clean(path);
  // Returns what follows `folder` in the cleaned path, when that is a plain relative path.
  const auto below = [&cleaned](std::string_view folder) -> std::optional<std::string> {
    std::string prefix = gocompat::filepath::clean(folder);
    if (!prefix.ends_with('/')) prefix += '/';
    if (!cleaned.starts_with(prefix)) return std::nullopt;
    std::string relative = cleaned.substr(prefix.size());
    if (!is_plain_relative(relative)) return std::nullopt;
    return relative;
  };
  if (auto relative = below(store::fs::append_name(context.data_dir, kKeptFolder))) {
    return KeptAside{KeptAside::Root::kData, fmt::format("{}/{}", kKeptFolder, *relative)};
  }
  if (backups_dir && !backups_dir->empty()) {
    if (auto relative = below(*backups_dir)) {
      return KeptAside{KeptAside::Root::kBackups, std::move(*relative)};
    }
  }
  return std::nullopt;
}

std::expected<void, Error> write_journal(const Context& context, const Journal& journal) {
  if (auto written =
          file::write_atomic(*context.file_system, journal_path(context), encode_journal(journal));
      !written) {
    return std::unexpected(Error::io(written.error().path, written.error().source));
  }
  return {};
}

std::expected<void, Error> write_set_aside_journal(const Context& context,
                                                   std::string_view set_aside) {
  std::string text;
  push_field(text, kSetAsideHeading);
  push_field(text, set_aside);
  if (auto written = file::write_atomic(*context.file_system, journal_path(context), text);
      !written) {
    return std::unexpected(Error::io(written.error().path, written.error().source));
  }
  return {};
}

std::expected<std::optional<Journal>, Error> read_journal(const Context& context) {
  const std::string path = journal_path(context);
  auto bytes = context.file_system->read_file(path, kLargestJournal);
  if (!bytes) {
    if (bytes.error().is_not_found() || bytes.error().code() == ENOTDIR) {
      return std::optional<Journal>();
    }
    return std::unexpected(Error::io(path, bytes.error()));
  }
  if (const std::string heading = std::string(kSetAsideHeading) + '\0';
      bytes->starts_with(heading)) {
    std::string_view where = std::string_view(*bytes).substr(heading.size());
    where = where.substr(0, where.find('\0'));
    return std::unexpected(Error::invalid(
        path, fmt::format("the restore cut short was set aside in {} and could not be put back",
                          base::utf8::replace_invalid_sequences(where))));
  }
  std::optional<Journal> journal = decode_journal(*bytes);
  if (!journal)
    return std::unexpected(Error::invalid(path, "the journal of a restore cannot be read"));
  // The version is recorded into the settings as the data's own: it must be one a backup's
  // manifest may name, from 0 to this build's, as a restore checks it before it begins.
  if (journal->version && (*journal->version < 0 || *journal->version > runner::latest_version())) {
    return std::unexpected(Error::invalid(
        path, fmt::format("the journal of a restore names the data version {}, which no restore "
                          "records",
                          *journal->version)));
  }
  return journal;
}

}  // namespace tessel::migration::backup
