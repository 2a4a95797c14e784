#include "zip_file.hpp"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>

#include <cerrno>
#include <unordered_map>
#include <utility>

namespace tessel::migration::zip {
namespace {

// 1980-01-01 00:00:00 as a DOS date (high half) and time (low half).
constexpr uLong kEntryStamp = 0x0021UL << 16;
constexpr std::size_t kBufferSize = 64 * 1024;
constexpr uLong kUtf8NameFlag = 0x800;

// ---- The library's file functions over a Stream ----

voidpf open_stream(voidpf, const void* stream, int) { return const_cast<void*>(stream); }

uLong read_stream(voidpf, voidpf opaque, void* buffer, uLong size) {
  auto& stream = *static_cast<Stream*>(opaque);
  uLong done = 0;
  while (done < size) {
    const ssize_t got = ::pread(stream.fd, static_cast<char*>(buffer) + done, size - done,
                                static_cast<off_t>(stream.position));
    if (got < 0) {
      if (errno == EINTR) continue;
      if (!stream.error) stream.error = file::OsError::last();
      break;
    }
    if (got == 0) {
      stream.ended = true;
      break;
    }
    done += static_cast<uLong>(got);
    stream.position += static_cast<std::uint64_t>(got);
  }
  return done;
}

uLong write_stream(voidpf, voidpf opaque, const void* buffer, uLong size) {
  auto& stream = *static_cast<Stream*>(opaque);
  uLong done = 0;
  while (done < size) {
    const ssize_t put = ::pwrite(stream.fd, static_cast<const char*>(buffer) + done, size - done,
                                 static_cast<off_t>(stream.position));
    if (put < 0) {
      if (errno == EINTR) continue;
      if (!stream.error) stream.error = file::OsError::last();
      break;
    }
    if (put == 0) {
      if (!stream.error) stream.error = file::OsError::from_code(EIO);
      break;
    }
    done += static_cast<uLong>(put);
    stream.position += static_cast<std::uint64_t>(put);
  }
  return done;
}

ZPOS64_T tell_stream(voidpf, voidpf opaque) { return static_cast<Stream*>(opaque)->position; }

long seek_stream(voidpf, voidpf opaque, ZPOS64_T offset, int origin) {
  auto& stream = *static_cast<Stream*>(opaque);
  std::uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      break;
    case ZLIB_FILEFUNC_SEEK_CUR:
      base = stream.position;
      break;
    case ZLIB_FILEFUNC_SEEK_END: {
      struct stat status {};
      if (::fstat(stream.fd, &status) != 0) {
        if (!stream.error) stream.error = file::OsError::last();
        return -1;
      }
      base = static_cast<std::uint64_t>(status.st_size);
      break;
    }
    default:
      return -1;
  }
  stream.position = base + offset;
  return 0;
}

int close_stream(voidpf, voidpf) { return 0; }

int stream_error(voidpf, voidpf opaque) { return static_cast<Stream*>(opaque)->error ? 1 : 0; }

zlib_filefunc64_def functions_for() {
  zlib_filefunc64_def functions{};
  functions.zopen64_file = open_stream;
  functions.zread_file = read_stream;
  functions.zwrite_file = write_stream;
  functions.ztell64_file = tell_stream;
  functions.zseek64_file = seek_stream;
  functions.zclose_file = close_stream;
  functions.zerror_file = stream_error;
  functions.opaque = nullptr;
  return functions;
}

// Returns the failure behind the library's result `code`: the stream's system error or early end
// when it met one, else the library's own reason.
Failure failure_of(const Stream& stream, int code, std::string_view doing) {
  if (stream.error) return Failure{*stream.error};
  if (stream.ended) return Failure{Failure::Ended{}};
  std::string_view reason;
  switch (code) {
    case UNZ_BADZIPFILE:
      reason = "the archive is damaged or uses a feature this reader lacks";
      break;
    case UNZ_CRCERROR:
      reason = "invalid checksum";
      break;
    case Z_DATA_ERROR:
      reason = "the compressed data is damaged";
      break;
    case Z_MEM_ERROR:
      reason = "out of memory";
      break;
    case UNZ_ERRNO:
      reason = "input/output error";
      break;
    default:
      return Failure{Failure::Other{fmt::format("{} failed (zip error {})", doing, code)}};
  }
  return Failure{Failure::Other{fmt::format("{}: {}", doing, reason)}};
}

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

bool needs_zip64(std::uint64_t size) {
  return size + size / 4096 + size / 16384 + size / 33554432 + 13 >= 0xFFFFFFFFULL;
}

// ---- Writer ----

struct Writer::State {
  Stream stream;
  zlib_filefunc64_def functions = functions_for();
  zipFile archive = nullptr;
  bool entry_open = false;

  ~State() {
    // An archive that was not finished is discarded by its caller; closing it here only frees
    // the library's memory.
    if (archive != nullptr) zipClose(archive, nullptr);
  }
};

Writer::Writer(std::unique_ptr<State> state) : state_(std::move(state)) {}
Writer::Writer(Writer&&) noexcept = default;
Writer& Writer::operator=(Writer&&) noexcept = default;
Writer::~Writer() = default;

std::expected<Writer, Failure> Writer::start(int fd) {
  auto state = std::make_unique<State>();
  state->stream.fd = fd;
  state->archive = zipOpen2_64(&state->stream, APPEND_STATUS_CREATE, nullptr, &state->functions);
  if (state->archive == nullptr) {
    return std::unexpected(failure_of(state->stream, ZIP_INTERNALERROR, "starting the archive"));
  }
  return Writer(std::move(state));
}

std::expected<void, Failure> Writer::end_entry() {
  if (!state_->entry_open) return {};
  state_->entry_open = false;
  const int result = zipCloseFileInZip(state_->archive);
  if (result != ZIP_OK)
    return std::unexpected(failure_of(state_->stream, result, "ending an entry"));
  return {};
}

std::expected<void, Failure> Writer::begin_entry(std::string_view name, bool large) {
  if (auto ended = end_entry(); !ended) return ended;
  zip_fileinfo info{};
  info.dosDate = kEntryStamp;
  const std::string c_name(name);
  const int result = zipOpenNewFileInZip4_64(state_->archive, c_name.c_str(), &info, nullptr, 0,
                                             nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION,
                                             0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                             is_ascii(name) ? 0 : kUtf8NameFlag, large ? 1 : 0);
  if (result != ZIP_OK) {
    return std::unexpected(failure_of(state_->stream, result, "starting an entry"));
  }
  state_->entry_open = true;
  return {};
}

std::expected<void, Failure> Writer::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t piece = std::min(bytes.size(), kBufferSize);
    const int result =
        zipWriteInFileInZip(state_->archive, bytes.data(), static_cast<unsigned>(piece));
    if (result != ZIP_OK) {
      return std::unexpected(failure_of(state_->stream, result, "writing an entry"));
    }
    bytes.remove_prefix(piece);
  }
  return {};
}

std::expected<void, Failure> Writer::finish() {
  if (auto ended = end_entry(); !ended) return ended;
  zipFile archive = std::exchange(state_->archive, nullptr);
  const int result = zipClose(archive, nullptr);
  if (result != ZIP_OK) {
    return std::unexpected(failure_of(state_->stream, result, "finishing the archive"));
  }
  return {};
}

// ---- Reader ----

struct Reader::State {
  struct Entry {
    std::string name;
    unz64_file_pos position;
    std::uint64_t size;
  };

  Stream stream;
  zlib_filefunc64_def functions = functions_for();
  unzFile archive = nullptr;
  std::vector<Entry> entries;
  std::unordered_map<std::string, std::size_t> by_name;

  ~State() {
    if (archive != nullptr) unzClose(archive);
  }

  Failure failure(int code, std::string_view doing) const {
    return failure_of(stream, code, doing);
  }

  // Makes entry `index` the library's current entry and opens its content.
  std::expected<void, Failure> open_entry(std::size_t index) {
    unz64_file_pos position = entries[index].position;
    if (const int moved = unzGoToFilePos64(archive, &position); moved != UNZ_OK) {
      return std::unexpected(failure(moved, "finding an entry"));
    }
    if (const int opened = unzOpenCurrentFile(archive); opened != UNZ_OK) {
      return std::unexpected(failure(opened, "opening an entry"));
    }
    return {};
  }
};

Reader::Reader(std::unique_ptr<State> state) : state_(std::move(state)) {}
Reader::Reader(Reader&&) noexcept = default;
Reader& Reader::operator=(Reader&&) noexcept = default;
Reader::~Reader() = default;

std::expected<Reader, Failure> Reader::open(int fd) {
  auto state = std::make_unique<State>();
  state->stream.fd = fd;
  state->archive = unzOpen2_64(&state->stream, &state->functions);
  if (state->archive == nullptr) {
    return std::unexpected(state->failure(UNZ_BADZIPFILE, "reading the archive's directory"));
  }
  int step = unzGoToFirstFile(state->archive);
  while (step == UNZ_OK) {
    unz_file_info64 info{};
    step = unzGetCurrentFileInfo64(state->archive, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (step != UNZ_OK) break;
    std::string name(info.size_filename, '\0');
    step = unzGetCurrentFileInfo64(state->archive, nullptr, name.data(), info.size_filename,
                                   nullptr, 0, nullptr, 0);
    if (step != UNZ_OK) break;
    State::Entry entry{std::move(name), {}, info.uncompressed_size};
    step = unzGetFilePos64(state->archive, &entry.position);
    if (step != UNZ_OK) break;
    state->entries.push_back(std::move(entry));
    step = unzGoToNextFile(state->archive);
  }
  if (step != UNZ_END_OF_LIST_OF_FILE) {
    return std::unexpected(state->failure(step, "reading the archive's directory"));
  }
  // One entry per distinct name: a later entry of a name already seen is not listed.
  std::vector<State::Entry> distinct;
  for (State::Entry& entry : state->entries) {
    if (state->by_name.contains(entry.name)) continue;
    distinct.push_back(std::move(entry));
    state->by_name.emplace(distinct.back().name, distinct.size() - 1);
  }
  state->entries = std::move(distinct);
  return Reader(std::move(state));
}

std::size_t Reader::size() const { return state_->entries.size(); }

std::expected<std::string, Failure> Reader::name(std::size_t index) {
  if (auto opened = state_->open_entry(index); !opened) return std::unexpected(opened.error());
  unzCloseCurrentFile(state_->archive);
  return state_->entries[index].name;
}

std::uint64_t Reader::recorded_size(std::size_t index) const { return state_->entries[index].size; }

std::optional<std::size_t> Reader::find(std::string_view name) const {
  const auto found = state_->by_name.find(std::string(name));
  if (found == state_->by_name.end()) return std::nullopt;
  return found->second;
}

std::expected<void, Failure> Reader::read(std::size_t index,
                                          const std::function<bool(std::string_view)>& sink) {
  if (auto opened = state_->open_entry(index); !opened) return opened;
  std::string buffer(kBufferSize, '\0');
  std::uint64_t total = 0;
  while (true) {
    const int got =
        unzReadCurrentFile(state_->archive, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (got < 0) {
      unzCloseCurrentFile(state_->archive);
      return std::unexpected(state_->failure(got, "reading an entry"));
    }
    if (got == 0) break;
    total += static_cast<std::uint64_t>(got);
    if (!sink(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
      unzCloseCurrentFile(state_->archive);
      return std::unexpected(Failure{Failure::Stopped{}});
    }
  }
  if (total != state_->entries[index].size) {
    unzCloseCurrentFile(state_->archive);
    return std::unexpected(
        Failure{Failure::Other{"reading an entry: its content is shorter than recorded"}});
  }
  if (const int closed = unzCloseCurrentFile(state_->archive); closed != UNZ_OK) {
    return std::unexpected(state_->failure(closed, "reading an entry"));
  }
  return {};
}

}  // namespace tessel::migration::zip
