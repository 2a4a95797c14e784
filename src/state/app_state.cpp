/*
 * Opens the application's state on a data folder: the stores first, then the attachment files,
 * then the services over both. If the stores or the files fail to open, the caller gets the
 * message text and no state is built.
 */
#include "state/app_state.hpp"

#include "message.hpp"
#include "state/attachment_links.hpp"
#include "tessel/service/store_repositories.hpp"

namespace tessel::state {

std::expected<std::unique_ptr<AppState>, std::string> AppState::open(
    settings::Store settings, std::string data_dir, std::shared_ptr<clock::Clock> clock,
    std::shared_ptr<ids::Ids> ids, std::shared_ptr<const atlassian::HttpClient> previews) {
  auto opened = store::Stores::open(data_dir, clock, ids);
  if (!opened) return std::unexpected(message(std::move(opened).error()));
  std::shared_ptr<store::Stores> stores = std::move(*opened);
  auto files = attachments::FileStore::open(data_dir, clock, ids);
  if (!files) return std::unexpected(message(std::move(files).error()));
  service::Services services = service::Services(service::repositories_over(stores), clock, ids)
                                   .with_attachments(std::make_shared<AttachmentLinks>(*files));
  // A caller that passes no client for previews gets one based on curl.
  if (!previews) previews = std::make_shared<const atlassian::CurlClient>();
  // The moves wait until here because the stores, the files and the services above were still
  // being given the same folder, clock and ids.
  return std::unique_ptr<AppState>(
      new AppState(std::move(settings), std::move(data_dir), std::move(clock), std::move(stores),
                   std::move(services), std::move(*files), std::move(ids), std::move(previews)));
}

migration::Environment AppState::migration_environment() {
  return migration::Environment{
      .context = migration::Context{.data_dir = data_dir_,
                                    .settings_file = settings_.locations().settings_file},
      .settings = settings_,
      .clock = *clock_,
      .ids = *ids_,
      .migration_lock = migration_lock_};
}

}  // namespace tessel::state
