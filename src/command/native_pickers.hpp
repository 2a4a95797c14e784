// The native file and folder pickers as the commands see them. A request names a title and, for
// a file, at most one filter; the call blocks its caller (a worker) until the person chooses or
// cancels, while the picker itself runs on the main thread. The desktop shell supplies the real
// pickers; tests supply their own answers.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace tessel {

// A choice of file types offered by a file picker: its label and extensions without the dot.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;

  bool operator==(const FileFilter&) const = default;
};

struct PickRequest {
  enum class Kind { kFile, kFolder };
  Kind kind = Kind::kFile;
  std::string title;
  std::optional<FileFilter> filter;  // file pickers only

  bool operator==(const PickRequest&) const = default;
};

// Where the person's choice lies, as the picker reports it: a local path (its bytes as the
// operating system gives them) or a URI.
struct PickedLocation {
  enum class Form { kPath, kUri };
  Form form = Form::kPath;
  std::string value;
};

// A picker failure; its display text is the rejection text of the command that asked.
class PickerError {
 public:
  explicit PickerError(std::string text) : text_(std::move(text)) {}
  const std::string& display() const { return text_; }

  bool operator==(const PickerError&) const = default;

 private:
  std::string text_;
};

class Pickers {
 public:
  virtual ~Pickers() = default;
  // Shows the picker and blocks until the person answers: the location chosen, or none when
  // they cancelled.
  [[nodiscard]] virtual std::expected<std::optional<PickedLocation>, PickerError> pick(
      PickRequest request) = 0;
};

// The application handle that the shell gives the picker commands: access to the pickers
// registered at start-up.
class AppHandle {
 public:
  explicit AppHandle(Pickers& pickers) : pickers_(&pickers) {}
  Pickers& pickers() const { return *pickers_; }

 private:
  Pickers* pickers_;
};

}  // namespace tessel
