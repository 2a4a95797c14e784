/*
 * Writes and reads zip archives over the file layer's handles. The writer emits the zip records
 * itself and compresses through zlib: each entry goes out as header, deflated bytes and a trailing
 * descriptor, so the output is appended and never revisited, and finish() then writes the
 * directory from the entries remembered in memory. The reader leaves parsing to the unzip library,
 * which reaches the file through callbacks over a Stream; that stream also keeps the system error
 * or early end behind a failed library call. Opening lists the entries once, and later calls
 * address them by index in that list.
 */
#include "zip_file.hpp"

#include <fmt/format.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <unordered_map>
#include <utility>

namespace tessel::migration::zip {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr uLong kUtf8NameFlag = 0x800;

// The size of the blocks read from an archive: the library's own reads are a few bytes long
// (each header is read byte by byte), so they are served from one block read ahead.
constexpr std::size_t kReadBlock = 256 * 1024;

// The read position in one archive as the library sees it, the block read ahead, and the first
// system error met, which the library itself reports only as a failed call.
struct Stream {
  file::ReadableFile* file = nullptr;
  // Seeking changes only this number; the file is touched at the next read.
  std::uint64_t position = 0;
  std::optional<file::OsError> error;
  // Set when a read wants bytes past the end of the file. Like `error` it is never cleared, so it
  // still explains a library failure that surfaces some calls later.
  bool ended = false;
  std::string block;
  // The block holds the file's bytes from block_start up to, but not including, block_start +
  // block_length; a length of 0 means that it holds nothing.
  std::uint64_t block_start = 0;
  std::size_t block_length = 0;
};

// Reads up to `size` bytes at the stream's position into `buffer` straight from the file.
uLong read_direct(Stream& stream, char* buffer, uLong size) {
  uLong done = 0;
  while (done < size) {
    auto got = stream.file->read_at(stream.position, std::span<char>(buffer + done, size - done));
    if (!got) {
      if (!stream.error) stream.error = got.error();
      break;
    }
    if (*got == 0) {
      stream.ended = true;
      break;
    }
    done += static_cast<uLong>(*got);
    stream.position += *got;
  }
  return done;
}

// Fills the block from the stream's position; false when nothing could be read.
bool refill(Stream& stream) {
  stream.block.resize(kReadBlock);
  stream.block_start = stream.position;
  stream.block_length = 0;
  while (stream.block_length < kReadBlock) {
    auto got = stream.file->read_at(stream.block_start + stream.block_length,
                                    std::span<char>(stream.block.data() + stream.block_length,
                                                    kReadBlock - stream.block_length));
    if (!got) {
      // The bytes read before the error stay usable: the caller is served from them, while the
      // recorded error already shows through stream_error.
      if (!stream.error) stream.error = got.error();
      break;
    }
    // Meeting the end here is no early end, since reading ahead often runs past what the library
    // asked for.
    if (*got == 0) break;
    stream.block_length += *got;
  }
  return stream.block_length > 0;
}

// The library passes its "path" argument through untouched, so Reader::open hands over the
// Stream's address there and gets it back as the handle given to the other callbacks.
voidpf open_stream(voidpf, const void* stream, int) { return const_cast<void*>(stream); }

uLong read_stream(voidpf, voidpf opaque, void* buffer, uLong size) {
  auto& stream = *static_cast<Stream*>(opaque);
  auto* out = static_cast<char*>(buffer);
  // A request as large as the block gains nothing from it and skips the extra copy. The block
  // stays valid, as it is tied to file offsets and not to the position.
  if (size >= kReadBlock) return read_direct(stream, out, size);
  uLong done = 0;
  while (done < size) {
    // A request may straddle blocks: with a block covering 0 to 262144, 10 bytes wanted at 262140
    // take 4 from it, then a refill at 262144 supplies the other 6. The test also covers seeks
    // backwards, which refill only when they leave the block.
    const bool inside = stream.position >= stream.block_start &&
                        stream.position < stream.block_start + stream.block_length;
    if (!inside && !refill(stream)) {
      if (!stream.error) stream.ended = true;
      break;
    }
    const std::size_t at = static_cast<std::size_t>(stream.position - stream.block_start);
    const std::size_t piece = std::min<std::size_t>(size - done, stream.block_length - at);
    std::memcpy(out + done, stream.block.data() + at, piece);
    done += static_cast<uLong>(piece);
    stream.position += piece;
  }
  return done;
}

// Archives are opened here for reading, so a write reports that nothing was written.
uLong write_stream(voidpf, voidpf, const void*, uLong) { return 0; }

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
    case ZLIB_FILEFUNC_SEEK_END:
      base = stream.file->size();
      break;
    default:
      return -1;
  }
  stream.position = base + offset;
  return 0;
}

// The Stream belongs to Reader::State and the file to the caller, so there is nothing to release.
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
  // The stream's own marks come before the code, because the library turns a failed or short read
  // into a general code such as UNZ_ERRNO or UNZ_BADZIPFILE, which would hide the cause.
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

// ---- Writer ----

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kDescriptorSignature = 0x08074B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kZip64EndSignature = 0x06064B50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kZip64Version = 45;
constexpr std::uint16_t kDescriptorFlag = 0x8;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kDosDate = 0x0021;  // 1980-01-01
// In a zip record a field with all bits set means "see the zip64 record". A real value equal to it
// must therefore move there too, which is why the comparisons with these two limits use >=.
constexpr std::uint32_t kSaturated32 = 0xFFFFFFFF;
constexpr std::uint16_t kSaturated16 = 0xFFFF;
// Output is handed to the file in blocks of this size.
constexpr std::size_t kWriteBlock = 1024 * 1024;

// The put functions write the lowest byte first, as zip requires, whatever the host's byte order:
// 0x0021 becomes the bytes 21 00.
void put16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}
void put32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
void put64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

// Kept on the heap so that moving a Writer leaves the deflater where it is: zlib's internal state
// points back to its z_stream.
struct Writer::State {
  struct Entry {
    std::string name;
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressed = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;

    bool zip64() const {
      return compressed >= kSaturated32 || size >= kSaturated32 || offset >= kSaturated32;
    }
  };

  file::WritableFile* file = nullptr;
  std::string out;            // bytes not yet handed to the file
  std::uint64_t written = 0;  // bytes handed to the file
  // Grows by one record per entry and is held until finish(), which writes the directory from it.
  std::vector<Entry> entries;
  bool entry_open = false;
  z_stream deflater{};
  bool deflater_ready = false;
  std::string chunk = std::string(kBufferSize, '\0');

  ~State() {
    if (deflater_ready) deflateEnd(&deflater);
  }

  // The archive offset of the next byte, counting what is still buffered: with 1048576 bytes
  // written and 300 waiting it is 1048876.
  std::uint64_t position() const { return written + out.size(); }

  std::expected<void, Failure> flush() {
    if (out.empty()) return {};
    if (auto appended = file->append(out); !appended) {
      return std::unexpected(Failure{appended.error()});
    }
    // Counted only after the append succeeded and together with the clearing, so position() gives
    // the same value before and after a flush.
    written += out.size();
    out.clear();
    return {};
  }

  std::expected<void, Failure> flush_when_full() {
    if (out.size() < kWriteBlock) return {};
    return flush();
  }

  // Runs the deflater over `bytes` (none, with Z_FINISH, to end the entry) into the output.
  std::expected<void, Failure> deflate_into(std::string_view bytes, int mode) {
    // The cast only satisfies zlib's non-const pointer; the deflater does not write to its input.
    deflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    deflater.avail_in = static_cast<uInt>(bytes.size());
    while (true) {
      deflater.next_out = reinterpret_cast<Bytef*>(chunk.data());
      deflater.avail_out = static_cast<uInt>(chunk.size());
      const int result = deflate(&deflater, mode);
      // Z_BUF_ERROR is deliberately no failure: it comes when the previous round consumed all
      // input and filled the chunk exactly, so this round had nothing left to do.
      if (result == Z_STREAM_ERROR) {
        return std::unexpected(Failure{Failure::Other{"writing an entry: the compressor failed"}});
      }
      const std::size_t produced = chunk.size() - deflater.avail_out;
      out.append(chunk.data(), produced);
      entries.back().compressed += produced;
      // Finishing lasts until zlib reports the end of the stream. Otherwise the input must be used
      // up and the chunk left with room, as a full chunk may mean that more output is waiting.
      if (mode == Z_FINISH ? result == Z_STREAM_END
                           : deflater.avail_in == 0 && deflater.avail_out != 0) {
        break;
      }
    }
    return flush_when_full();
  }
};

Writer::Writer(std::unique_ptr<State> state) : state_(std::move(state)) {}
Writer::Writer(Writer&&) noexcept = default;
Writer& Writer::operator=(Writer&&) noexcept = default;
Writer::~Writer() = default;

std::expected<Writer, Failure> Writer::start(file::WritableFile& file) {
  auto state = std::make_unique<State>();
  // The file is borrowed and must outlive the writer. The destructor writes nothing, so an archive
  // is complete only after finish() succeeds.
  state->file = &file;
  // Negative window bits select raw deflate data without zlib's header and checksum, the form that
  // zip entries hold.
  if (deflateInit2(&state->deflater, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::unexpected(Failure{Failure::Other{"starting the archive: out of memory"}});
  }
  state->deflater_ready = true;
  return Writer(std::move(state));
}

// Does nothing when no entry is open, so begin_entry and finish can call it unconditionally, also
// for the first entry or an archive without entries.
std::expected<void, Failure> Writer::end_entry() {
  if (!state_->entry_open) return {};
  state_->entry_open = false;
  if (auto finished = state_->deflate_into({}, Z_FINISH); !finished) return finished;
  // Gives the next entry a fresh compression stream while reusing the allocated memory.
  deflateReset(&state_->deflater);
  const State::Entry& entry = state_->entries.back();
  std::string& out = state_->out;
  put32(out, kDescriptorSignature);
  put32(out, entry.crc);
  // Both sizes widen to 8 bytes as soon as either one reaches the 32-bit limit.
  if (entry.compressed >= kSaturated32 || entry.size >= kSaturated32) {
    put64(out, entry.compressed);
    put64(out, entry.size);
  } else {
    put32(out, static_cast<std::uint32_t>(entry.compressed));
    put32(out, static_cast<std::uint32_t>(entry.size));
  }
  return state_->flush_when_full();
}

// Ends the entry before it, so callers need no closing call between entries. Names are not checked
// for duplicates here, while Reader lists just the first entry of a name.
std::expected<void, Failure> Writer::begin_entry(std::string_view name) {
  if (auto ended = end_entry(); !ended) return ended;
  // The name's length is stored in 16 bits, so 65535 bytes is the longest that fits.
  if (name.size() > kSaturated16) {
    return std::unexpected(Failure{Failure::Other{"starting an entry: its name is too long"}});
  }
  State::Entry entry;
  entry.name = std::string(name);
  entry.flags = static_cast<std::uint16_t>(kDescriptorFlag | (is_ascii(name) ? 0 : kUtf8NameFlag));
  entry.crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  // Must be taken before the header goes into the buffer, since the directory points to the
  // header's first byte.
  entry.offset = state_->position();
  std::string& out = state_->out;
  put32(out, kLocalSignature);
  put16(out, kVersion);
  put16(out, entry.flags);
  put16(out, kDeflated);
  put16(out, 0);
  put16(out, kDosDate);
  // Checksum and both sizes are unknown until the content has passed through. They stay zero here,
  // and kDescriptorFlag announces that they follow the data.
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  put16(out, static_cast<std::uint16_t>(name.size()));
  put16(out, 0);
  out += name;
  state_->entries.push_back(std::move(entry));
  state_->entry_open = true;
  return state_->flush_when_full();
}

// Needs an entry opened by begin_entry, as it adds to the last one. It may be called repeatedly
// for one entry, and empty `bytes` change nothing.
std::expected<void, Failure> Writer::write(std::string_view bytes) {
  State::Entry& entry = state_->entries.back();
  std::string_view rest = bytes;
  while (!rest.empty()) {
    // zlib counts input in a 32-bit uInt, so larger buffers go in pieces of 1 GiB; a 2.5 GiB
    // buffer takes three rounds.
    const std::size_t piece = std::min<std::size_t>(rest.size(), 1U << 30);
    entry.crc = static_cast<std::uint32_t>(
        crc32(entry.crc, reinterpret_cast<const Bytef*>(rest.data()), static_cast<uInt>(piece)));
    rest.remove_prefix(piece);
  }
  entry.size += bytes.size();
  while (!bytes.empty()) {
    const std::size_t piece = std::min<std::size_t>(bytes.size(), 1U << 30);
    if (auto deflated = state_->deflate_into(bytes.substr(0, piece), Z_NO_FLUSH); !deflated) {
      return deflated;
    }
    bytes.remove_prefix(piece);
  }
  return {};
}

// The last call on a writer: closes the open entry, then appends the directory and the end records
// and hands over everything still buffered.
std::expected<void, Failure> Writer::finish() {
  if (auto ended = end_entry(); !ended) return ended;
  const std::uint64_t directory_offset = state_->position();
  std::string& out = state_->out;
  for (const State::Entry& entry : state_->entries) {
    // One oversized value moves all three: a 10-byte entry at offset 5 GiB has both sizes and the
    // offset saturated here, with the true values in the extra field below.
    const bool zip64 = entry.zip64();
    put32(out, kCentralSignature);
    put16(out, zip64 ? kZip64Version : kVersion);
    put16(out, zip64 ? kZip64Version : kVersion);
    put16(out, entry.flags);
    put16(out, kDeflated);
    put16(out, 0);
    put16(out, kDosDate);
    put32(out, entry.crc);
    put32(out, zip64 ? kSaturated32 : static_cast<std::uint32_t>(entry.compressed));
    put32(out, zip64 ? kSaturated32 : static_cast<std::uint32_t>(entry.size));
    put16(out, static_cast<std::uint16_t>(entry.name.size()));
    // The extra field's length: a 2-byte tag, a 2-byte length and three 8-byte values, 4 + 24 =
    // 28.
    put16(out, zip64 ? 28 : 0);
    put16(out, 0);  // comment
    put16(out, 0);  // disk
    put16(out, 0);  // internal attributes
    put32(out, 0);  // external attributes
    put32(out, zip64 ? kSaturated32 : static_cast<std::uint32_t>(entry.offset));
    out += entry.name;
    if (zip64) {
      put16(out, 0x0001);
      put16(out, 24);
      // The order is fixed by the format, with the uncompressed size first, unlike the fields
      // above.
      put64(out, entry.size);
      put64(out, entry.compressed);
      put64(out, entry.offset);
    }
    if (auto flushed = state_->flush_when_full(); !flushed) return flushed;
  }
  // Taken before any end record is written, so it is both the end of the directory and the offset
  // of the zip64 end record, which the locator needs.
  const std::uint64_t directory_end = state_->position();
  const std::uint64_t directory_size = directory_end - directory_offset;
  const std::uint64_t count = state_->entries.size();
  // Independent of the entries' own zip64 use: 65535 tiny entries need these records, 65534 do
  // not.
  const bool zip64 =
      count >= kSaturated16 || directory_size >= kSaturated32 || directory_offset >= kSaturated32;
  if (zip64) {
    put32(out, kZip64EndSignature);
    // The record's length without its signature and this field: 2 + 2 + 4 + 4 + 4 × 8 = 44.
    put64(out, 44);
    put16(out, kZip64Version);
    put16(out, kZip64Version);
    put32(out, 0);
    put32(out, 0);
    put64(out, count);
    put64(out, count);
    put64(out, directory_size);
    put64(out, directory_offset);
    put32(out, kZip64LocatorSignature);
    put32(out, 0);
    put64(out, directory_end);
    put32(out, 1);
  }
  put32(out, kEndSignature);
  put16(out, 0);
  put16(out, 0);
  put16(out, zip64 ? kSaturated16 : static_cast<std::uint16_t>(count));
  put16(out, zip64 ? kSaturated16 : static_cast<std::uint16_t>(count));
  put32(out, zip64 ? kSaturated32 : static_cast<std::uint32_t>(directory_size));
  put32(out, zip64 ? kSaturated32 : static_cast<std::uint32_t>(directory_offset));
  put16(out, 0);
  return state_->flush();
}

// ---- Reader ----

struct Reader::State {
  struct Entry {
    std::string name;
    unz64_file_pos position;
    std::uint64_t size;
  };

  // The library keeps this member's address as its file handle, so the state lives on the heap and
  // stays put when a Reader is moved.
  Stream stream;
  zlib_filefunc64_def functions = functions_for();
  unzFile archive = nullptr;
  std::vector<Entry> entries;
  std::unordered_map<std::string, std::size_t> by_name;

  ~State() {
    // Runs before the members are destroyed, so the stream and callbacks still exist while the
    // library closes.
    if (archive != nullptr) unzClose(archive);
  }

  Failure failure(int code, std::string_view doing) const {
    return failure_of(stream, code, doing);
  }

  // Makes entry `index` the library's current entry and opens its content.
  std::expected<void, Failure> open_entry(std::size_t index) {
    // A copy, because the library takes a non-const pointer and the stored position must stay
    // usable for later calls.
    unz64_file_pos position = entries[index].position;
    if (const int moved = unzGoToFilePos64(archive, &position); moved != UNZ_OK) {
      return std::unexpected(failure(moved, "finding an entry"));
    }
    // Opening also makes the library compare the entry's local header with its directory record,
    // so a mismatch shows up before any content is read.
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

// The file is borrowed and must outlive the reader. Only the directory is walked here; damage in
// an entry's content comes to light in read().
std::expected<Reader, Failure> Reader::open(file::ReadableFile& file) {
  auto state = std::make_unique<State>();
  state->stream.file = &file;
  state->archive = unzOpen2_64(&state->stream, &state->functions);
  if (state->archive == nullptr) {
    return std::unexpected(state->failure(UNZ_BADZIPFILE, "reading the archive's directory"));
  }
  int step = unzGoToFirstFile(state->archive);
  while (step == UNZ_OK) {
    unz_file_info64 info{};
    // Asked twice: first for the name's length, then for the name itself into a string of exactly
    // that size.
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
  // Reaching the end of the list is the one good way out of the loop; any other code fails the
  // whole open, so a partial listing is never returned.
  if (step != UNZ_END_OF_LIST_OF_FILE) {
    return std::unexpected(state->failure(step, "reading the archive's directory"));
  }
  // One entry per distinct name: a later entry of a name already seen is not listed.
  std::vector<State::Entry> distinct;
  for (State::Entry& entry : state->entries) {
    if (state->by_name.contains(entry.name)) continue;
    distinct.push_back(std::move(entry));
    // The name is taken from `distinct` because `entry` has just been moved from. For names a, b,
    // a the result is a at 0 and b at 1.
    state->by_name.emplace(distinct.back().name, distinct.size() - 1);
  }
  state->entries = std::move(distinct);
  return Reader(std::move(state));
}

std::size_t Reader::size() const { return state_->entries.size(); }

// Opens the entry though the name is already known, so an entry whose local header is unusable
// yields a failure instead of a name. `index` must be below size(), which is not checked here or
// in the other calls taking one.
std::expected<std::string, Failure> Reader::name(std::size_t index) {
  if (auto opened = state_->open_entry(index); !opened) return std::unexpected(opened.error());
  unzCloseCurrentFile(state_->archive);
  return state_->entries[index].name;
}

// The size the directory claims; read() is what compares it with the content.
std::uint64_t Reader::recorded_size(std::size_t index) const { return state_->entries[index].size; }

std::optional<std::size_t> Reader::find(std::string_view name) const {
  const auto found = state_->by_name.find(std::string(name));
  if (found == state_->by_name.end()) return std::nullopt;
  return found->second;
}

// Passes the content to `sink` in pieces of at most 64 KiB, each valid only during the call as the
// buffer is reused. The checksum is known only at the end, so what the sink received counts as
// verified only once this returns success.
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
    // A false from the sink ends the read as Stopped, which lets the caller tell its own refusal
    // from a damaged archive.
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
  // The library compares the checksum on closing, once the content was read to its end, so this
  // result must not be dropped as it is on the paths above.
  if (const int closed = unzCloseCurrentFile(state_->archive); closed != UNZ_OK) {
    return std::unexpected(state_->failure(closed, "reading an entry"));
  }
  return {};
}

}  // namespace tessel::migration::zip
