#include "shell/desktop_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "commands/attachments/attachments_api.hpp"
#include "tessel/base/utf8.hpp"
#include "tessel/service/media_type.hpp"

namespace tessel::shell {
namespace {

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
  if (path.find('\0') != std::string::npos) return {};
  return path;
}

std::string base_name(const std::string& path) {
  std::string_view name = path;
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  if (const std::size_t slash = name.rfind('/');
      slash != std::string_view::npos && name.size() > 1) {
    name.remove_prefix(slash + 1);
  }
  return base::utf8::replace_invalid_sequences(name);
}

std::string extension_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return std::string(name.substr(dot));
}

std::string too_large() { return std::string(attachments_api::kTooLarge); }

}  // namespace

std::vector<std::string> local_paths_of_uri_list(std::string_view text) {
  std::vector<std::string> paths;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::string path = local_path(line);
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

DesktopFile read_desktop_file(const std::string& path, std::size_t max_bytes) {
  DesktopFile file;
  file.name = base_name(path);
  const auto refuse = [&file](std::string reason) {
    file.refusal = std::move(reason);
    return std::move(file);
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return refuse(std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat status {};
  if (::fstat(fd, &status) != 0) return refuse(std::strerror(errno));
  if (S_ISDIR(status.st_mode)) return refuse("it is a folder");
  if (!S_ISREG(status.st_mode)) return refuse("it is not a regular file");
  if (static_cast<std::size_t>(status.st_size) > max_bytes) return refuse(too_large());
  // The file may still grow while it is read: no more than the bound is taken.
  std::string content(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) {
      if (content.size() > max_bytes) return refuse(too_large());
      content.resize(content.size() + 64 * 1024);
    }
    const ssize_t got = ::read(fd, content.data() + filled, content.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return refuse(std::strerror(errno));
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  content.resize(filled);
  if (content.size() > max_bytes) return refuse(too_large());
  file.content = std::move(content);
  file.mime_type = service::media_type::media_type(extension_of(file.name));
  return file;
}

DesktopFile clipboard_picture(std::string mime_type, std::string content, std::size_t max_bytes) {
  std::string kind = mime_type.substr(mime_type.find('/') + 1);
  if (kind == "jpeg") kind = "jpg";
  if (kind == "svg+xml") kind = "svg";
  DesktopFile file{"pasted image." + kind, std::move(mime_type), {}, {}};
  if (content.size() > max_bytes) {
    file.refusal = too_large();
  } else {
    file.content = std::move(content);
  }
  return file;
}

std::string handed_files_json(const std::vector<HandedFile>& files) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const HandedFile& file : files) {
    nlohmann::ordered_json entry;
    entry["name"] = file.name;
    if (!file.refusal.empty()) {
      entry["refused"] = file.refusal;
    } else {
      entry["mimeType"] = file.mime_type;
      entry["size"] = file.size;
      entry["fetch"] = file.fetch;
    }
    list.push_back(std::move(entry));
  }
  nlohmann::ordered_json answer;
  answer["files"] = std::move(list);
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tessel::shell
