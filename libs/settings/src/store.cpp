/*
 * Moves the settings record between file and memory: bytes are read and decoded on one side,
 * encoded and passed to replace_file on the other. At start-up, record_to_start_from first decides
 * whether the file may be replaced at all. save takes no lock itself, so load_for_startup and
 * update can call it while they hold write_lock.
 */
#include "tessel/settings/store.hpp"

#include <fmt/format.h>

#include "replace.hpp"
#include "tessel/clock/system.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/store/fs.hpp"

namespace tessel::settings {
namespace {

// Returns the settings file's bytes; none when it does not exist.
std::expected<std::optional<std::string>, SettingsError> read_settings(
    file::FileSystem& file_system, const std::string& path) {
  auto bytes = store::fs::read_file(file_system, path);
  if (bytes) return std::optional<std::string>(std::move(*bytes));
  if (bytes.error().is<store::StoreError::NotFound>()) return std::optional<std::string>();
  const auto* io = bytes.error().get_if<store::StoreError::Io>();
  return std::unexpected(SettingsError::io(kReading, path, io->source));
}

std::expected<Config, SettingsError> decode(const std::string& path, std::string_view bytes) {
  auto config = gocompat::json::from_slice<Config>(bytes);
  if (!config) return std::unexpected(SettingsError::decode(path, std::move(config).error()));
  return std::move(*config);
}

// Returns `time` as whole nanoseconds since 1970 in decimal; "0" for a time before that.
std::string nanos_since_epoch(const time::GoTime& time) {
  if (time.seconds < 0) return "0";
  // Without this case, 5 nanoseconds would print as "0000000005".
  if (time.seconds == 0) return fmt::format("{}", time.nanos);
  // Padding to nine digits makes both parts one number: 1714979289 s and 123 ns give
  // 1714979289000000123.
  return fmt::format("{}{:09}", time.seconds, time.nanos);
}

}  // namespace

std::mutex& write_lock() {
  // Initialised once even when threads race to the first call, and shared by every Store, whatever
  // file it uses.
  static std::mutex lock;
  return lock;
}

// The file system is held by reference, so it must outlive the store.
Store::Store(Locations locations, file::FileSystem& file_system,
             std::shared_ptr<const clock::Clock> clock)
    : locations_(std::move(locations)),
      clock_(clock ? std::move(clock) : std::make_shared<const clock::SystemClock>()),
      file_system_(file_system) {}

std::expected<Config, SettingsError> Store::load() const {
  TESSEL_TRY(const std::optional<std::string> bytes,
             read_settings(file_system_, locations_.settings_file));
  if (!bytes) return Config{};
  return decode(locations_.settings_file, *bytes);
}

std::optional<Config> Store::record_to_start_from(std::vector<SettingsError>& warnings) const {
  auto bytes = read_settings(file_system_, locations_.settings_file);
  if (!bytes) {
    warnings.push_back(std::move(bytes).error());
    return std::nullopt;
  }
  if (!*bytes) return Config{};
  auto config = decode(locations_.settings_file, **bytes);
  if (config) return std::move(*config);
  warnings.push_back(std::move(config).error());
  const std::string time = nanos_since_epoch(clock_->now());
  // The link is resolved first, so the copy lies beside the real file.
  const std::string copy =
      fmt::format("{}.corrupt-{}", save_target(file_system_, locations_.settings_file), time);
  // The copy holds the very bytes that failed to decode, and is synced before the caller's save
  // replaces the original.
  if (auto kept = replace_file(file_system_, copy, **bytes, time); !kept) {
    warnings.push_back(SettingsError::keep_undecodable(std::move(kept).error()));
    return std::nullopt;
  }
  return Config{};
}

Startup Store::load_for_startup() const {
  // The mutex is not recursive: a caller must not already hold it.
  std::lock_guard guard(write_lock());
  Startup startup;
  std::optional<Config> config = record_to_start_from(startup.warnings);
  if (!config) {
    // The defaults go into memory only here, because the file must stay as it is.
    startup.config.apply_defaults(locations_);
    return startup;
  }
  startup.config = std::move(*config);
  if (startup.config.apply_defaults(locations_)) {
    if (auto saved = save(startup.config); !saved) {
      startup.warnings.push_back(SettingsError::persist_defaults(std::move(saved).error()));
    }
  }
  return startup;
}

std::expected<void, SettingsError> Store::save(const Config& config) const {
  const std::string target = save_target(file_system_, locations_.settings_file);
  auto bytes = gocompat::json::to_vec_indent(config);
  if (!bytes) return std::unexpected(SettingsError::encode(std::move(bytes).error()));
  return replace_file(file_system_, target, *bytes, nanos_since_epoch(clock_->now()));
}

}  // namespace tessel::settings
