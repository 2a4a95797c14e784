#include "journal.hpp"

#include <charconv>

#include "tessel/file/atomic_write.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::migration::backup {
namespace {

// The journal's fields, each ended by a NUL byte (which no name holds): a heading, the phase, the
// version or "-", the backups folder or "", the kept-aside folder or "", then one field per entry
// to move aside.
constexpr std::string_view kHeading = "restore journal 1";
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
  push_field(text, journal.kept_aside.value_or(""));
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
  if (fields.size() < 5 || fields[0] != kHeading) return std::nullopt;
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
  if (!fields[3].empty()) journal.backups_folder = std::string(fields[3]);
  if (!fields[4].empty()) journal.kept_aside = std::string(fields[4]);
  for (std::size_t index = 5; index < fields.size(); ++index) {
    journal.left_out.emplace_back(fields[index]);
  }
  return journal;
}

std::expected<void, Error> write_journal(const Context& context, const Journal& journal) {
  if (auto written =
          file::write_atomic(*context.file_system, journal_path(context), encode_journal(journal));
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
  std::optional<Journal> journal = decode_journal(*bytes);
  if (!journal)
    return std::unexpected(Error::invalid(path, "the journal of a restore cannot be read"));
  return journal;
}

}  // namespace tessel::migration::backup
