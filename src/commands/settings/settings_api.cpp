/*
 * Reads and changes the stored settings for the settings commands. Readers go through
 * load_with_defaults and shape the loaded value into a DTO or a text, while writers pass a change
 * to `update`, which runs it on the Config inside the settings store. Words from a fixed set are
 * parsed before `update` is called, so a refused word leaves the stored settings as they were.
 * Values that are stored unchecked, such as the due windows, are brought into range when they are
 * read.
 */
#include "commands/settings/settings_api.hpp"

#include <limits>
#include <utility>

#include "command/api_outcome.hpp"
#include "command/pickers.hpp"
#include "tessel/settings/overview.hpp"
#include "tessel/settings/theme.hpp"
#include "tessel/store/error.hpp"

namespace tessel::settings_api {
namespace {

using settings::Config;

constexpr std::int32_t kDefaultDueWindow = 7;

// Returns the stored settings with the defaults filled in memory.
std::expected<Config, CommandError> load_with_defaults(const state::AppState& state) {
  auto config = state.settings().load();
  // A failed load skips the defaults and keeps its error, so a reader never answers plain defaults
  // in place of settings that could not be loaded.
  if (config) config->apply_defaults(state.settings().locations());
  return config;
}

// Hands `change` to the settings store. The callers' changes capture their arguments by reference
// and most move them into the Config, so a change must run before this returns and no more than
// once: a second run would store moved-from texts.
template <typename Change>
std::expected<void, CommandError> update(const state::AppState& state, Change&& change) {
  return state.settings().update(std::forward<Change>(change));
}

// Fits a stored 64-bit window into the 32-bit DTO field: 0 and -3 give 7, 14 stays 14, and
// 3000000000 gives 2147483647.
std::int32_t due_window(std::int64_t stored) {
  if (stored <= 0) return kDefaultDueWindow;
  // The limit has to be checked before the cast, which would otherwise wrap round: 3000000000
  // would become -1294967296.
  if (stored >= std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(stored);
}

// Returns the token to store for `sent`: the stored one when the page sent its placeholder back.
std::string token_to_store(std::string sent, std::string stored) {
  // Only an exact match keeps the stored token; any other text replaces it.
  if (sent == dto::settings::kTokenPlaceholder) return stored;
  return sent;
}

// Covers the empty word only; any other word passes through unchanged.
std::string word_or_all(std::string word) { return word.empty() ? std::string("all") : word; }

}  // namespace

std::expected<SettingsInfoDto, CommandError> get_info(const state::AppState& state) {
  auto config = load_with_defaults(state);
  if (!config) return std::unexpected(std::move(config).error());
  const settings::Locations& locations = state.settings().locations();
  // `config` shows the settings as stored now, while `current_data_dir` comes from the running
  // state. After save_config the two can therefore name different folders until the next start.
  return SettingsInfoDto{.config = dto::settings::ConfigDto::from(*config),
                         .default_json_dir = store::display_path(locations.dir),
                         .config_path = store::display_path(locations.settings_file),
                         .current_data_dir = store::display_path(state.data_dir())};
}

std::expected<void, CommandError> save_config(const state::AppState& state,
                                              std::string json_data_dir) {
  return update(state, [&](Config& config) { config.json_data_dir = std::move(json_data_dir); });
}

std::expected<void, CommandError> save_atlassian_config(const state::AppState& state,
                                                        std::string email, std::string jira_token,
                                                        std::string confluence_token) {
  return update(state, [&](Config& config) {
    config.atlassian_email = std::move(email);
    // The stored token is taken from the Config being changed, not from an earlier load, so a
    // placeholder keeps whatever is stored at that moment. Moving it out of the field is fine
    // because the same field is assigned from the result at once.
    config.atlassian_jira_token =
        token_to_store(std::move(jira_token), std::move(config.atlassian_jira_token));
    config.atlassian_confluence_token =
        token_to_store(std::move(confluence_token), std::move(config.atlassian_confluence_token));
  });
}

std::expected<OverviewFiltersDto, CommandError> get_overview_filters(const state::AppState& state) {
  auto config = load_with_defaults(state);
  if (!config) return std::unexpected(std::move(config).error());
  // The Config is this call's own loaded value, so its texts can be moved out without touching the
  // stored settings.
  settings::OverviewFilters& filters = config->overview_filters;
  return OverviewFiltersDto{.project_filter = std::move(filters.project_filter),
                            .resource_type = word_or_all(std::move(filters.resource_type)),
                            .priority_filter = word_or_all(std::move(filters.priority_filter))};
}

std::expected<void, CommandError> save_overview_filters(const state::AppState& state,
                                                        std::string project_filter,
                                                        std::string resource_type,
                                                        std::string priority_filter) {
  // Starts at "all" so that an empty text skips the parser and is not refused as an unknown word.
  auto priority = settings::OverviewPriorityFilter::all();
  if (!priority_filter.empty()) {
    auto parsed = settings::OverviewPriorityFilter::parse_or_refuse(priority_filter);
    if (!parsed) return std::unexpected(std::move(parsed).error());
    priority = *parsed;
  }
  settings::OverviewResourceType resource = settings::OverviewResourceType::kAll;
  if (!resource_type.empty()) {
    auto parsed = settings::OverviewResourceTypeWords::parse_or_refuse(resource_type);
    if (!parsed) return std::unexpected(std::move(parsed).error());
    resource = *parsed;
  }
  // Both words have passed by now, so a bad resource type also keeps a good priority from being
  // stored. The parsed values' own words are written, which means an empty text is saved as "all"
  // rather than as "".
  return update(state, [&](Config& config) {
    config.overview_filters.project_filter = std::move(project_filter);
    config.overview_filters.resource_type = std::string(resource.word());
    config.overview_filters.priority_filter = std::string(priority.word());
  });
}

std::expected<DueWindowsDto, CommandError> get_due_windows(const state::AppState& state) {
  auto config = load_with_defaults(state);
  if (!config) return std::unexpected(std::move(config).error());
  return DueWindowsDto{.reminder_days = due_window(config->due_windows.reminder_days),
                       .deadline_days = due_window(config->due_windows.deadline_days)};
}

std::expected<void, CommandError> save_due_windows(const state::AppState& state,
                                                   std::int32_t reminder_days,
                                                   std::int32_t deadline_days) {
  // Stores the numbers without a range check: -5 is kept as -5, and get_due_windows turns it into
  // 7 on each read.
  return update(state, [&](Config& config) {
    config.due_windows.reminder_days = reminder_days;
    config.due_windows.deadline_days = deadline_days;
  });
}

std::expected<std::string, CommandError> get_reminder_panel_project(const state::AppState& state) {
  auto config = load_with_defaults(state);
  if (!config) return std::unexpected(std::move(config).error());
  // The explicit move saves a copy, since a member of a local value is not moved on return by
  // itself.
  return std::move(config->reminder_panel_project);
}

std::expected<void, CommandError> save_reminder_panel_project(const state::AppState& state,
                                                              std::string project_id) {
  return update(state,
                [&](Config& config) { config.reminder_panel_project = std::move(project_id); });
}

std::expected<std::string, CommandError> get_theme(const state::AppState& state) {
  auto config = load_with_defaults(state);
  if (!config) return std::unexpected(std::move(config).error());
  // Uses `resolve` rather than the parser of set_theme, so a stored word outside the set gives the
  // default theme instead of an error.
  return std::string(settings::ThemeWords::resolve(*config).word());
}

std::expected<void, CommandError> set_theme(const state::AppState& state, std::string name) {
  // Parsed before `update`, so an unknown name returns its error without starting a change.
  auto theme = settings::ThemeWords::parse_or_refuse(name);
  if (!theme) return std::unexpected(std::move(theme).error());
  return update(state, [&](Config& config) { config.theme = std::string(theme->word()); });
}

std::expected<std::string, CommandError> pick_folder(AppHandle& app) {
  return commands::pick_folder_titled(app, "Select data directory");
}

}  // namespace tessel::settings_api
