/*
 * Turns what a paste or drop delivers into stored attachments and the JSON that reports them.
 * LocalPaths walks a URI list and yields the paths of local files, while clipboard_picture wraps
 * bytes that have no file behind them. store_desktop_file takes either kind of source, telling
 * them apart by whether the path is empty, and answers with a StoredFile that holds an attachment
 * or the reason for refusal. StoredFilesPiece gathers those results into a JSON array, which
 * take() closes and hands over.
 */
#include "shell/desktop_files.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "commands/attachments/attachments_api.hpp"
#include "tessel/base/utf8.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/service/media_type.hpp"

namespace tessel::shell {
namespace {

// The -1 for any other character lets local_path tell a broken escape from a real one.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The percent-decoded path of a file:// URI on this machine, or empty.
std::string local_path(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size()) return {};
  // The scheme matches in any letter case. The cast matters because std::tolower is undefined for
  // negative char values.
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(uri[i])) != kScheme[i]) return {};
  }
  uri.remove_prefix(kScheme.size());
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return {};
  const std::string_view host = uri.substr(0, slash);
  if (!host.empty() && host != "localhost") return {};
  std::string path;
  for (std::size_t i = slash; i < uri.size(); ++i) {
    // An escape needs two more characters: %20 gives 2 * 16 + 0 = 32, a space. One that is cut
    // short or has a non-hex digit is kept as it stands.
    if (uri[i] == '%' && i + 2 < uri.size()) {
      const int high = hex_value(uri[i + 1]);
      const int low = hex_value(uri[i + 2]);
      if (high >= 0 && low >= 0) {
        path += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    path += uri[i];
  }
  // An escaped zero byte (%00) would end the path early when it is passed to open as a C string,
  // naming a different file.
  if (path.find('\0') != std::string::npos) return {};
  return path;
}

// Trailing slashes go first, so "/a/b/" gives "b", while "/" alone stays "/". Invalid UTF-8 is
// replaced in the name only; the path used to open the file keeps its bytes.
std::string base_name(const std::string& path) {
  std::string_view name = path;
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  if (const std::size_t slash = name.rfind('/');
      slash != std::string_view::npos && name.size() > 1) {
    name.remove_prefix(slash + 1);
  }
  return base::utf8::replace_invalid_sequences(name);
}

// Keeps the dot: "a.tar.gz" gives ".gz". A name whose only dot comes first, such as ".profile",
// has no extension.
std::string extension_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return std::string(name.substr(dot));
}

std::string too_large() { return std::string(attachments_api::kTooLarge); }

// The size of the one buffer a file is read through.
constexpr std::size_t kReadPieceBytes = 64 * 1024;

}  // namespace

std::optional<std::string> LocalPaths::next() {
  while (!rest_.empty()) {
    const std::size_t end = rest_.find('\n');
    std::string_view line = rest_.substr(0, end);
    // Moves past the line before judging it, so a skipped line cannot be met again. Without a
    // final line break the rest is the last line.
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // In a URI list, lines that start with # are comments.
    if (line.empty() || line.front() == '#') continue;
    std::string path = local_path(line);
    if (!path.empty()) return path;
  }
  return std::nullopt;
}

std::vector<std::string> local_paths_of_uri_list(std::string_view text) {
  std::vector<std::string> paths;
  LocalPaths walk(text);
  while (std::optional<std::string> path = walk.next()) paths.push_back(std::move(*path));
  return paths;
}

// Uses the same walk as local_paths_of_uri_list, so the two agree on the number, repeated paths
// included, but this one keeps only one path at a time.
std::size_t count_local_paths(std::string_view text) {
  std::size_t count = 0;
  LocalPaths walk(text);
  while (walk.next()) ++count;
  return count;
}

DesktopSource clipboard_picture(std::string mime_type, std::string content) {
  // The subtype becomes the extension: "image/png" gives "pasted image.png". Without a slash, find
  // gives npos, and npos + 1 wraps to 0, so the whole text is taken.
  std::string kind = mime_type.substr(mime_type.find('/') + 1);
  if (kind == "jpeg") kind = "jpg";
  if (kind == "svg+xml") kind = "svg";
  // The path stays empty, which makes store_desktop_file save the content instead of opening a
  // file.
  return DesktopSource{{}, "pasted image." + kind, std::move(mime_type), std::move(content)};
}

std::string too_many_files(std::size_t count) {
  return fmt::format("{} files at once is more than the {} one paste or drop can attach", count,
                     kMaxFilesAtOnce);
}

StoredFile store_desktop_file(attachments::FileStore& store, std::string_view project_id,
                              const DesktopSource& source, const std::atomic<bool>& stop) {
  StoredFile stored;
  // Moves `stored` out, with the name set so far, so every call must be returned at once and
  // `stored` not used afterwards.
  const auto refuse = [&stored](std::string reason) {
    stored.refusal = std::move(reason);
    return std::move(stored);
  };
  // Takes the result of either save call. A size failure met while storing gets the same text as
  // the checks made beforehand.
  const auto outcome = [&stored, &refuse](auto saved) {
    if (!saved) {
      const auto* failure = saved.error().template get_if<attachments::AttachmentError::Io>();
      if (failure != nullptr && failure->source.is_too_large()) return refuse(too_large());
      return refuse(saved.error().display());
    }
    stored.attachment = dto::attachments::AttachmentDto::from(std::move(*saved));
    return std::move(stored);
  };
  if (source.path.empty()) {
    stored.name = source.name;
    if (source.content.size() > attachments::kMaxContentBytes) return refuse(too_large());
    return outcome(store.save(project_id, source.name, source.mime_type, source.content));
  }
  stored.name = base_name(source.path);
  // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer; the file type check
  // below then refuses the pipe.
  const int fd = ::open(source.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return refuse(std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat status {};
  // Asks about the open descriptor, not the path, so the checks apply to the very file that is
  // read even if the path is replaced meanwhile.
  if (::fstat(fd, &status) != 0) return refuse(std::strerror(errno));
  if (S_ISDIR(status.st_mode)) return refuse("it is a folder; attach the files inside it instead");
  if (!S_ISREG(status.st_mode)) return refuse("it is not a regular file");
  if (static_cast<std::size_t>(status.st_size) > attachments::kMaxContentBytes) {
    return refuse(too_large());
  }
  // One buffer serves every piece; the store bounds the whole again while it arrives, as the
  // file may grow meanwhile.
  std::string buffer(kReadPieceBytes, '\0');
  const attachments::FileStore::ReadPiece read =
      [&]() -> std::expected<std::string_view, file::OsError> {
    for (;;) {
      // Checked before each read, so a stop takes effect after at most one more piece. Relaxed
      // order is enough, as the flag guards no other data here.
      if (stop.load(std::memory_order_relaxed))
        return std::unexpected(file::OsError::from_code(ECANCELED));
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      // The view points into the shared buffer and holds only until the next call. At the end of
      // the file it is empty.
      if (got >= 0) return std::string_view(buffer.data(), static_cast<std::size_t>(got));
      if (errno != EINTR) return std::unexpected(file::OsError::last());
    }
  };
  return outcome(store.save_streamed(
      project_id, stored.name, service::media_type::media_type(extension_of(stored.name)), read));
}

namespace {

// The replace handler puts a replacement character where the text is not valid UTF-8; the default
// handler would throw.
std::string json_string(std::string_view value) {
  return nlohmann::json(std::string(value))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// Keeps text_ as an array still open at its end: the first file writes the opening bracket, later
// ones a comma, and take() adds the closing bracket. An attachment that cannot be written as JSON
// is reported as refused, so each file still has its entry.
void StoredFilesPiece::add(const StoredFile& file) {
  text_ += count_++ == 0 ? '[' : ',';
  text_ += R"({"name":)" + json_string(file.name);
  std::expected<std::string, gocompat::json::Error> attachment =
      file.attachment ? gocompat::json::to_vec_plain_compact(*file.attachment)
                      : std::expected<std::string, gocompat::json::Error>();
  if (file.attachment && attachment) {
    text_ += R"(,"attachment":)" + *attachment;
  } else {
    text_ +=
        R"(,"refused":)" +
        json_string(file.attachment ? "JSON error: " + attachment.error().display() : file.refusal);
  }
  text_ += '}';
}

// Resetting count_ along with the text lets the piece be filled again; otherwise the next add()
// would begin with a comma.
std::string StoredFilesPiece::take() {
  std::string piece = count_ == 0 ? std::string("[]") : std::move(text_) + ']';
  *this = {};
  return piece;
}

std::string stored_files_json(const std::vector<StoredFile>& files) {
  StoredFilesPiece piece;
  for (const StoredFile& file : files) piece.add(file);
  return piece.take();
}

std::string files_done_json(std::size_t count, std::string_view refusal) {
  // Doubled braces are fmt's escape for one brace. The object stays open until the return: a count
  // of 3 with no refusal gives {"count":3}.
  std::string answer = fmt::format(R"({{"count":{})", count);
  if (!refusal.empty()) answer += R"(,"refused":)" + json_string(refusal);
  return answer + '}';
}

}  // namespace tessel::shell
