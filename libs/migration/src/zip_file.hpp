// Zip archives behind a small interface: a writer that streams deflated entries with fixed settings
// into a file open for writing (zlib, each entry followed by a data descriptor, so nothing is ever
// written twice), and a reader (minizip over zlib) that lists an archive's entries, finds one by
// its exact raw name and reads an entry's content, checking its size and checksum. Both work on
// files the caller opened through the file layer, so nothing here opens a path; both move data in
// large blocks. The reader keeps one entry per distinct raw name, so an archive that stores a name
// twice lists fewer entries than its directory holds.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessel/file/file_system.hpp"
#include "tessel/file/folder.hpp"
#include "tessel/file/os_error.hpp"

namespace tessel::migration::zip {

// Why the zip library failed.
struct Failure {
  // The file ended before a read of it was complete.
  struct Ended {
    bool operator==(const Ended&) const = default;
  };
  // No entry has the name asked for.
  struct NotFound {
    bool operator==(const NotFound&) const = default;
  };
  // A failure of the library itself, or an archive it cannot make sense of.
  struct Other {
    std::string description;
    bool operator==(const Other&) const = default;
  };
  // The caller's sink asked to stop.
  struct Stopped {
    bool operator==(const Stopped&) const = default;
  };
  std::variant<file::OsError, Ended, NotFound, Other, Stopped> value;
  bool operator==(const Failure&) const = default;
};

// Writes one archive. Every entry is deflated at the default level, stamped 1980-01-01 00:00:00,
// unencrypted and without permissions; its name is flagged as UTF-8 when it is not plain ASCII.
// Sizes and offsets that reach 4 GiB, and more than 65,534 entries, take the zip64 forms.
class Writer {
 public:
  // Starts an archive at the start of the empty file `file`, which must outlive the writer.
  static std::expected<Writer, Failure> start(file::WritableFile& file);
  Writer(Writer&&) noexcept;
  Writer& operator=(Writer&&) noexcept;
  ~Writer();

  // Finishes the current entry, if any, and starts one named `name`.
  std::expected<void, Failure> begin_entry(std::string_view name);
  // Adds bytes to the current entry.
  std::expected<void, Failure> write(std::string_view bytes);
  // Finishes the current entry and writes the central directory and the end records.
  std::expected<void, Failure> finish();

 private:
  struct State;
  explicit Writer(std::unique_ptr<State> state);
  std::expected<void, Failure> end_entry();
  std::unique_ptr<State> state_;
};

// Reads one archive.
class Reader {
 public:
  // Reads the archive's central directory from `file`, which must outlive the reader.
  static std::expected<Reader, Failure> open(file::ReadableFile& file);
  Reader(Reader&&) noexcept;
  Reader& operator=(Reader&&) noexcept;
  ~Reader();

  // Returns the number of entries (one per distinct raw name).
  std::size_t size() const;
  // Returns the raw name of entry `index` after checking its local header.
  std::expected<std::string, Failure> name(std::size_t index);
  // Returns the uncompressed size that entry `index` records.
  std::uint64_t recorded_size(std::size_t index) const;
  // Returns the index of the entry named exactly `name`.
  std::optional<std::size_t> find(std::string_view name) const;
  // Reads entry `index` to its end, handing its content to `sink` piece by piece; fails when the
  // content cannot be inflated, is shorter than recorded or does not match its checksum, and
  // stops with Failure::Stopped when `sink` returns false.
  std::expected<void, Failure> read(std::size_t index,
                                    const std::function<bool(std::string_view)>& sink);

 private:
  struct State;
  explicit Reader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tessel::migration::zip
