// The media-type table: built-ins, the system file formats, and the process-wide table.
#include "tessel/gocompat/mime.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include "tessel/base/utf8.hpp"
#include "tessel/gocompat/strings.hpp"

namespace tessel::gocompat::mime {
namespace {

// The media type is the complete value a lookup returns, charset parameter included, because the
// constructor copies it without going through set.
struct BuiltinType {
  std::string_view extension;
  std::string_view media_type;
};

// Extensions must be lower case and begin with a dot: each row is also copied into lower_, which
// is searched with a lower-cased key. Text rows have to spell out their charset here. The rows are
// added with emplace, so if an extension were listed twice the first row would win.
constexpr BuiltinType kBuiltinTypes[] = {
    {".ai", "application/postscript"},
    {".eps", "application/postscript"},
    {".ps", "application/postscript"},
    {".apk", "application/vnd.android.package-archive"},
    {".apng", "image/apng"},
    {".avif", "image/avif"},
    {".bin", "application/octet-stream"},
    {".com", "application/octet-stream"},
    {".exe", "application/octet-stream"},
    {".bmp", "image/bmp"},
    {".css", "text/css; charset=utf-8"},
    {".csv", "text/csv; charset=utf-8"},
    {".doc", "application/msword"},
    {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {".ehtml", "text/html; charset=utf-8"},
    {".htm", "text/html; charset=utf-8"},
    {".html", "text/html; charset=utf-8"},
    {".shtml", "text/html; charset=utf-8"},
    {".eml", "message/rfc822"},
    {".flac", "audio/flac"},
    {".gif", "image/gif"},
    {".gz", "application/gzip"},
    {".ico", "image/vnd.microsoft.icon"},
    {".ics", "text/calendar; charset=utf-8"},
    {".jfif", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".jpg", "image/jpeg"},
    {".pjp", "image/jpeg"},
    {".pjpeg", "image/jpeg"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".json", "application/json"},
    {".m4a", "audio/mp4"},
    {".mp3", "audio/mpeg"},
    {".mp4", "video/mp4"},
    {".oga", "audio/ogg"},
    {".ogg", "audio/ogg"},
    {".opus", "audio/ogg"},
    {".ogv", "video/ogg"},
    {".pdf", "application/pdf"},
    {".png", "image/png"},
    {".ppt", "application/vnd.ms-powerpoint"},
    {".pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {".rdf", "application/rdf+xml"},
    {".rtf", "application/rtf"},
    {".svg", "image/svg+xml"},
    {".text", "text/plain; charset=utf-8"},
    {".txt", "text/plain; charset=utf-8"},
    {".tif", "image/tiff"},
    {".tiff", "image/tiff"},
    {".vtt", "text/vtt; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".wav", "audio/wav"},
    {".webm", "audio/webm"},
    {".webp", "image/webp"},
    {".xbl", "text/xml; charset=utf-8"},
    {".xml", "text/xml; charset=utf-8"},
    {".xsl", "text/xml; charset=utf-8"},
    {".xbm", "image/x-xbitmap"},
    {".xht", "application/xhtml+xml"},
    {".xhtml", "application/xhtml+xml"},
    {".xls", "application/vnd.ms-excel"},
    {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {".zip", "application/zip"},
};

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
 public:
  // Takes ownership of the descriptor. A negative value, as a failed open returns, is accepted and
  // never closed.
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  // A copy would close the same descriptor twice, possibly after the number had been reused for
  // another file.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

// Far larger than any real MIME table (those are tens of kilobytes); a bigger file is treated as
// unreadable, so a damaged or hostile file can not make the first lookup exhaust memory.
constexpr std::size_t kMaxTableFileBytes = 8 * 1024 * 1024;

// Returns the whole content of the regular file at `path`, or nothing when it can not be read, is
// not a regular file (a pipe or device would block or never end) or exceeds kMaxTableFileBytes.
std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  // O_NONBLOCK matters before any reading: opening a pipe that has no writer would otherwise hang
  // here, before the file type can be checked. O_CLOEXEC keeps the descriptor out of programs
  // started by exec.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return std::nullopt;
  struct stat status {};
  // The check uses the open descriptor and not the path, so the file that is examined is the one
  // that is read, even if the path is replaced in between.
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  if (static_cast<std::uintmax_t>(status.st_size) > kMaxTableFileBytes) return std::nullopt;
  std::string content;
  content.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[16384];
  while (true) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count < 0) {
      // A signal interrupted the read before any data arrived, so it is simply tried again.
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (count == 0) return content;
    // The size from fstat is only a snapshot. The file may grow while it is being read, so the
    // limit is tested again before each chunk is appended.
    if (content.size() + static_cast<std::size_t>(count) > kMaxTableFileBytes) return std::nullopt;
    content.append(buffer, static_cast<std::size_t>(count));
  }
}

// Calls `visit` with each line of the content that is valid UTF-8, split at LF with one trailing
// CR dropped.
template <typename Visit>
void for_each_valid_line(std::string_view content, Visit visit) {
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    // The last line may lack an LF. Setting end to the size then makes start one past the size,
    // which ends the loop. Content that ends in LF yields no extra empty line: "a\r\nb\n" gives
    // "a" and "b".
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // An invalid line is skipped whole, and the lines after it are still visited.
    if (base::utf8::is_valid(line)) visit(line);
  }
}

// The first three ":"-separated fields of a glob line, or nothing when it has fewer.
std::optional<std::array<std::string_view, 3>> first_three_fields(std::string_view line) {
  std::array<std::string_view, 3> fields;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      // The third field may run to the end of the line, but the first two must each be closed by a
      // colon. "50:text/x-c:*.c" and "50:text/x-c:*.c:cs" both give "50", "text/x-c" and "*.c".
      if (i < 2) return std::nullopt;
      fields[i] = line;
      return fields;
    }
    fields[i] = line.substr(0, colon);
    line.remove_prefix(colon + 1);
  }
  return fields;
}

// Unicode white space: the characters with the White_Space property.
bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Calls `visit` with each field of a valid UTF-8 line split at runs of Unicode white space, in
// order, until `visit` returns false.
template <typename Visit>
void for_each_white_space_field(std::string_view line, Visit visit) {
  // npos means that the scan is between fields; any other value is the offset where the current
  // field began.
  std::size_t field_start = std::string_view::npos;
  std::size_t i = 0;
  while (i < line.size()) {
    // The valid flag is not looked at, because callers pass only lines that for_each_valid_line
    // has accepted.
    const auto [code_point, length, valid] = base::utf8::decode(line.substr(i));
    if (is_unicode_space(code_point)) {
      if (field_start != std::string_view::npos) {
        if (!visit(line.substr(field_start, i - field_start))) return;
        field_start = std::string_view::npos;
      }
    } else if (field_start == std::string_view::npos) {
      field_start = i;
    }
    i += length;
  }
  // A field that reaches the end of the line has no white space after it to trigger the visit in
  // the loop.
  if (field_start != std::string_view::npos) visit(line.substr(field_start));
}

// Accepts non-empty text of visible ASCII without separators. Since "/", ";" and space are
// refused, set turns down media types with a second slash or with parameters.
bool is_token(std::string_view text) {
  static constexpr std::string_view kSeparators = "()<>@,;:/[]?=\\\"";
  if (text.empty()) return false;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte > 0x7E || kSeparators.find(c) != std::string_view::npos) return false;
  }
  return true;
}

// Changes only A to Z and leaves every other byte alone, which is enough for media types that have
// passed is_token.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// `exact` is the table's own exact_ map, so it changes as set adds entries. The check against it
// therefore keeps the built-in types and also makes the first accepted line for an extension win
// over later ones. The weight is not compared; it only serves to recognise blank and comment
// lines.
void add_glob_lines(MimeTable& table, std::string_view content,
                    const std::map<std::string, std::string, std::less<>>& exact) {
  for_each_valid_line(content, [&](std::string_view line) {
    const auto fields = first_three_fields(line);
    if (!fields) return;
    const auto& [weight, media_type, glob] = *fields;
    if (weight.empty() || weight.starts_with('#')) return;
    // Three bytes is the least that leaves one character after "*.".
    if (glob.size() < 3 || !glob.starts_with("*.")) return;
    // Only the "*" is dropped, so "*.tar.gz" registers ".tar.gz".
    const std::string_view extension = glob.substr(1);
    // The tables hold literal extensions, so a pattern with further wildcards could never match a
    // lookup.
    if (extension.find_first_of("*?[") != std::string_view::npos) return;
    if (exact.contains(extension)) return;
    table.set(extension, media_type);
  });
}

// Each line: a media type, then its extensions up to a field that begins with "#". A line of one
// field registers nothing.
void add_mime_types_lines(MimeTable& table, std::string_view content) {
  for_each_valid_line(content, [&](std::string_view line) {
    std::optional<std::string_view> media_type;
    for_each_white_space_field(line, [&](std::string_view field) {
      if (!media_type) {
        media_type = field;
        // A comment line ends at its first field. For other lines this field becomes the media
        // type, and the fields after it are extensions.
        return !field.starts_with('#');
      }
      if (field.starts_with('#')) return false;
      // Unlike the glob lines, there is no check for an existing entry, so these lines replace
      // built-in types and earlier lines.
      table.set("." + std::string(field), *media_type);
      return true;
    });
  });
}

}  // namespace

// Both maps start with the same keys, as the built-in extensions are already lower case.
MimeTable::MimeTable() {
  for (const BuiltinType& builtin : kBuiltinTypes) {
    exact_.emplace(builtin.extension, builtin.media_type);
    lower_.emplace(builtin.extension, builtin.media_type);
  }
}

// The two kinds of source are alternatives. The first glob file that can be read is used alone,
// and neither later glob files nor any mime.types file is opened. Only when no glob file is
// readable are all readable mime.types files applied in order, with later ones replacing earlier
// entries. If nothing can be read, the built-in table is returned.
MimeTable MimeTable::load(std::span<const std::filesystem::path> glob_files,
                          std::span<const std::filesystem::path> mime_types_files) {
  MimeTable table;
  for (const auto& path : glob_files) {
    const std::optional<std::string> content = read_whole_file(path);
    if (!content) continue;
    add_glob_lines(table, *content, table.exact_);
    return table;
  }
  for (const auto& path : mime_types_files) {
    if (const std::optional<std::string> content = read_whole_file(path)) {
      add_mime_types_lines(table, *content);
    }
  }
  return table;
}

// Ignores a malformed media type without reporting it, leaving any earlier entry for the extension
// in place.
void MimeTable::set(std::string_view extension, std::string_view media_type) {
  const std::size_t slash = media_type.find('/');
  if (slash == std::string_view::npos) return;
  const std::string_view type = media_type.substr(0, slash);
  if (!is_token(type) || !is_token(media_type.substr(slash + 1))) return;

  // Text types are lower-cased and given a charset: "text/X-Foo" is stored as "text/x-foo;
  // charset=utf-8". Other types keep their spelling. The slash check above has already excluded
  // parameters, so a charset can not appear twice.
  std::string value =
      type == "text" ? ascii_lower(media_type) + "; charset=utf-8" : std::string(media_type);
  // This map must be filled first, because the next line moves the value away. Extensions that
  // differ only in case share one entry here, and the last one set wins.
  lower_.insert_or_assign(strings::to_lower(extension), value);
  exact_.insert_or_assign(std::string(extension), std::move(value));
}

// The exact spelling is tried first, so ".C" and ".c" can have different types. The lower-cased
// search is only a fallback: with the built-in entries, ".PNG" misses exact_ and is then found as
// ".png".
std::optional<std::string> MimeTable::lookup(std::string_view extension) const {
  if (const auto found = exact_.find(extension); found != exact_.end()) return found->second;
  if (const auto found = lower_.find(strings::to_lower(extension)); found != lower_.end()) {
    return found->second;
  }
  return std::nullopt;
}

// The first call reads the system files and pays for that; the language guarantees that concurrent
// first callers wait for one initialisation. The table is const afterwards, so later changes to
// the files are not noticed by a running process.
std::optional<std::string> type_by_extension(std::string_view extension) {
  static const MimeTable system_table = [] {
    const std::vector<std::filesystem::path> glob_files(kSystemGlobFiles.begin(),
                                                        kSystemGlobFiles.end());
    const std::vector<std::filesystem::path> mime_types_files(kSystemMimeTypesFiles.begin(),
                                                              kSystemMimeTypesFiles.end());
    return MimeTable::load(glob_files, mime_types_files);
  }();
  return system_table.lookup(extension);
}

}  // namespace tessel::gocompat::mime
