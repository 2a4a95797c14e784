#include "state/app_state.hpp"

#include <filesystem>
#include <system_error>

#include "message.hpp"

namespace tessel::state {

std::expected<std::unique_ptr<AppState>, std::string> AppState::open(
    settings::Store settings, std::string data_dir, std::shared_ptr<clock::Clock> clock,
    std::shared_ptr<ids::Ids> ids) {
  std::error_code error;
  std::filesystem::create_directories(data_dir, error);
  if (error) return std::unexpected(data_dir + ": " + error.message());
  auto files = attachments::FileStore::open(data_dir, clock, ids);
  if (!files) return std::unexpected(message(std::move(files).error()));
  return std::unique_ptr<AppState>(new AppState(std::move(settings), std::move(data_dir),
                                                std::move(clock), std::move(*files),
                                                std::move(ids)));
}

}  // namespace tessel::state
