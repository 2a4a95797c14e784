// The one shared state of the running application, opened once at start-up and shared by every
// command for the life of the process.
#pragma once

#include <string>

namespace tessel::state {

class AppState {
 public:
  explicit AppState(std::string data_dir) : data_dir_(std::move(data_dir)) {}

  // The data folder in use since start.
  const std::string& data_dir() const { return data_dir_; }

 private:
  std::string data_dir_;
};

}  // namespace tessel::state
