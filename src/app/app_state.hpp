// AppState, the one shared state of the running application: the settings store, the data folder
// in use since start, the clock and id source, the record stores, the workspace services, the
// attachment store, the HTTP client of link previews and the migration lock. Start-up opens it
// once; every command that reaches the data or the settings shares this one instance for the life
// of the process. Every part is safe to use from several threads at once, so the state itself needs
// no lock.
#pragma once

#include <atomic>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>

#include "app/data_folder_lock.hpp"
#include "app/held_records_fill.hpp"
#include "tessel/atlassian/http.hpp"
#include "tessel/attachments/filestore.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/migration/environment.hpp"
#include "tessel/migration/leftovers.hpp"
#include "tessel/service/services.hpp"
#include "tessel/settings/store.hpp"
#include "tessel/store/stores.hpp"

namespace tessel::state {

class AppState {
 public:
  // The text every command that touches records is refused with while a restore cut short
  // stands in the data folder.
  static constexpr std::string_view kRestoreCutShort =
      "A restore was cut short: finish it or restore another backup before changing records";

  // A restore cut short that stands in the data folder: the failure of the last attempt to finish
  // it (or why its journal cannot be used), and whether its journal can be read.
  struct CutShort {
    std::string problem;
    bool readable = true;
  };

  // Finishes or rolls back a restore cut short (its kept-aside folder looked for in the backups
  // folder of the settings). While one still stands, the stores stay closed (nothing is made in
  // the data folder) and every record command is refused with kRestoreCutShort until it is
  // finished or replaced (records_refusal). Otherwise opens the record stores on `data_dir`
  // (creating it and the global record folders when missing), then the attachment store, removing
  // the attachments that an earlier run released (attachments::FileStore::remove_released, each
  // failure a line on standard error), then the services with the attachment store as their
  // reconciler; fails with the text of the store that cannot be opened. Reads no record. Every file
  // the state reaches goes through `file_system` (start-up gives the one confined beneath the data
  // folder). Link previews go through `previews`, or through libcurl with the standard bounds when
  // it is null.
  [[nodiscard]] static std::expected<std::unique_ptr<AppState>, std::string> open(
      settings::Store settings, std::string data_dir, std::unique_ptr<file::FileSystem> file_system,
      std::shared_ptr<clock::Clock> clock, std::shared_ptr<ids::Ids> ids,
      std::shared_ptr<const atlassian::HttpClient> previews = nullptr);

  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  const settings::Store& settings() const { return settings_; }
  // The data folder in use since start (a data folder saved later takes effect at the next start).
  const std::string& data_dir() const { return data_dir_; }
  // The file system every store, service and workflow of this state works through.
  file::FileSystem& file_system() const { return *file_system_; }
  const std::shared_ptr<clock::Clock>& clock() const { return clock_; }
  const std::shared_ptr<ids::Ids>& ids() const { return ids_; }
  // Returns the refusal of every command that touches records while a restore cut short stands
  // in the data folder (its journal is there, as start-up or the last look_for_restore_journal
  // found), or none; once none stands, opens the stores first when the start left them closed (or
  // the failure to open them). The caller holds the migration lock, so no restore changes the
  // folder meanwhile. Reads no file once the stores are open and no journal stands.
  [[nodiscard]] std::optional<std::string> records_refusal();
  // Looks again whether a restore's journal stands in the data folder, after a command that may
  // have left one or removed it (a restore, finishing or setting aside one cut short, a migration
  // that puts the folder back from its archive). The caller holds the migration lock, shared or
  // alone, so no restore changes the folder meanwhile.
  void look_for_restore_journal();
  // Returns the restore cut short that stands in the data folder, or none.
  [[nodiscard]] std::optional<CutShort> restore_cut_short();
  // Keeps `text` as the failure of the last attempt to finish or replace a restore cut short,
  // when one stands as the last look found.
  void note_restore_failure(std::string text);

  // The record stores (null while a restore cut short keeps them closed: every command that
  // reaches them passes records_refusal first); the same handle sits inside the services as their
  // repositories.
  const std::shared_ptr<store::Stores>& stores() const { return stores_; }
  // The workspace services: every command that works on records takes its service from here.
  const service::Services& services() const { return services_; }
  // The attachment store, rooted at the data folder.
  const std::shared_ptr<attachments::FileStore>& files() const { return files_; }
  // The client every link preview's lookup goes through.
  const atlassian::HttpClient& preview_client() const { return *preview_client_; }
  // Held alone by a migration or a restore for its whole run, so that one runs at a time; every
  // other command holds it shared (the dispatcher takes it), so none touches records meanwhile.
  std::shared_mutex& migration_lock() { return migration_lock_; }

  // Takes over this process's claim on the data folder, held for the whole run (a restore replaces
  // the folder's content, never the folder). Start-up hands it over before any command runs.
  void hold(DataFolderLock lock) { folder_lock_ = std::move(lock); }
  // The claim on the data folder (holding nothing until start-up hands one over).
  const DataFolderLock& folder_lock() const { return folder_lock_; }

  // Starts reading the data folder's records into the stores' memory in the background
  // (HeldRecordsFill), unless it started before or the folder needs an upgrade; start-up starts
  // it as soon as the state is made. The fill stops before the state goes.
  void start_filling_held_records();
  // The background fill, for those who must wait for it or stop it.
  HeldRecordsFill& held_records_fill() { return fill_; }
  // The commands in progress that touch records, which the fill lets go first: the dispatcher
  // takes a turn for each before it shares the data folder.
  CommandsFirst& commands_first() { return commands_first_; }

  // Returns the data folder in use and the path of the settings file.
  std::pair<std::string, std::string> data() const {
    return {data_dir_, settings_.locations().settings_file};
  }

  // Returns what the migration run and the backup catalogue work with: the data folder in use,
  // the settings, the clock, the ids, the migration lock and the removal of replaced folders of
  // this state; a run or a restore looks for the journal (look_for_restore_journal) before it lets
  // go of the lock.
  [[nodiscard]] migration::Environment migration_environment();

 private:
  AppState(std::unique_ptr<file::FileSystem> file_system, settings::Store settings,
           std::string data_dir, std::shared_ptr<clock::Clock> clock,
           std::shared_ptr<store::Stores> stores, service::Services services,
           std::shared_ptr<attachments::FileStore> files, std::shared_ptr<ids::Ids> ids,
           std::shared_ptr<const atlassian::HttpClient> previews)
      : file_system_(std::move(file_system)),
        settings_(std::move(settings)),
        data_dir_(std::move(data_dir)),
        clock_(std::move(clock)),
        stores_(std::move(stores)),
        services_(std::move(services)),
        files_(std::move(files)),
        ids_(std::move(ids)),
        preview_client_(std::move(previews)) {}

  // Opens the stores and the services over them (under records_gate_).
  [[nodiscard]] std::expected<void, std::string> open_stores();
  [[nodiscard]] migration::Context context() const;

  // The data folder's file system; declared first, as every store below holds it.
  std::unique_ptr<file::FileSystem> file_system_;
  // Removes the folders restores replaced, after they answer; finishes before the state goes.
  migration::backup::LeftoverRemoval leftovers_{*file_system_};
  settings::Store settings_;
  std::string data_dir_;
  std::shared_ptr<clock::Clock> clock_;
  std::shared_mutex migration_lock_;
  std::shared_ptr<store::Stores> stores_;
  service::Services services_;
  std::shared_ptr<attachments::FileStore> files_;
  std::shared_ptr<ids::Ids> ids_;
  std::shared_ptr<const atlassian::HttpClient> preview_client_;
  DataFolderLock folder_lock_;
  // Guards the opening of the stores and the failure kept of a restore cut short.
  std::mutex records_gate_;
  std::string restore_failure_;
  // Whether a restore's journal stands in the data folder, as last looked for; and whether the
  // stores are open. Written under records_gate_, read without it by records_refusal.
  std::atomic<bool> restore_journal_{false};
  std::atomic<bool> stores_open_{false};
  CommandsFirst commands_first_;
  // Declared last, so that it stops before anything it reads goes.
  HeldRecordsFill fill_;
};

}  // namespace tessel::state
