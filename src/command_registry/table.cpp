/*
 * Joins the command lists of all areas into one table and finds commands in it by name. The table
 * is built at first use, by whichever of command_table and find_command is called first, and is
 * not changed afterwards. An index from name length to table positions is built with it, and
 * find_command compares only the names at the positions listed for the requested length. Both
 * functions hand out views or pointers into this one table, not copies.
 */
#include "command_registry/table.hpp"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "commands/actors/actors_commands.hpp"
#include "commands/atlassian/atlassian_commands.hpp"
#include "commands/attachments/attachments_commands.hpp"
#include "commands/backups/backups_commands.hpp"
#include "commands/data/data_commands.hpp"
#include "commands/deadlines/deadlines_commands.hpp"
#include "commands/links/links_commands.hpp"
#include "commands/meetings/meetings_commands.hpp"
#include "commands/migration/migration_commands.hpp"
#include "commands/nodes/nodes_commands.hpp"
#include "commands/projects/projects_commands.hpp"
#include "commands/reminders/reminders_commands.hpp"
#include "commands/settings/settings_commands.hpp"
#include "commands/standups/standups_commands.hpp"
#include "commands/statuses/statuses_commands.hpp"
#include "commands/task_groups/task_groups_commands.hpp"
#include "commands/tasks/tasks_commands.hpp"
#include "commands/threads/threads_commands.hpp"
#include "commands/topics/topics_commands.hpp"
#include "commands/wiki/wiki_commands.hpp"

namespace tessel::command_registry {
namespace {

// The areas' lists in registration order; the command descriptions follow it too. A project's
// deletion registers after the actors, and opening a web address with the settings.
std::vector<CommandEntry> registration_order() {
  const std::initializer_list<std::span<const CommandEntry>> lists = {
      commands::settings::commands(),   commands::links::shell_commands(),
      commands::migration::commands(),  commands::backups::commands(),
      commands::projects::commands(),   commands::nodes::commands(),
      commands::wiki::commands(),       commands::meetings::commands(),
      commands::actors::commands(),     commands::projects::deletion_commands(),
      commands::tasks::commands(),      commands::task_groups::commands(),
      commands::statuses::commands(),   commands::deadlines::commands(),
      commands::reminders::commands(),  commands::standups::commands(),
      commands::topics::commands(),     commands::threads::commands(),
      commands::links::file_commands(), commands::attachments::commands(),
      commands::atlassian::commands(),  commands::data::commands(),
  };
  // The lengths are summed first so that the entries are copied into storage allocated once.
  std::size_t count = 0;
  for (const std::span<const CommandEntry> list : lists) count += list.size();
  std::vector<CommandEntry> table;
  table.reserve(count);
  for (const std::span<const CommandEntry> list : lists) {
    table.insert(table.end(), list.begin(), list.end());
  }
  return table;
}

// The table, with its positions grouped by name length so that a lookup compares only the names of
// the requested length.
struct Table {
  // Initialised before the constructor's body runs, which the index below relies on.
  std::vector<CommandEntry> entries = registration_order();
  std::array<std::vector<std::uint8_t>, kLongestName + 1> positions;

  Table() {
    for (std::size_t position = 0; position < entries.size(); ++position) {
      // The name's length is used directly as the index, so no name may be longer than
      // kLongestName. A position is stored in one byte, so the table can hold at most 256 entries.
      // For example, "get_actor" has 9 bytes, and its position goes into positions[9].
      positions[entries[position].name.size()].push_back(static_cast<std::uint8_t>(position));
    }
  }
};

const Table& table() {
  // A local static is initialised once even when several threads arrive together. Being constant
  // from then on, it can be read by concurrent lookups without a lock, and pointers to its entries
  // stay valid while it exists.
  static const Table built;
  return built;
}

}  // namespace

std::span<const CommandEntry> command_table() { return table().entries; }

const CommandEntry* find_command(std::string_view name) {
  // This check must come before the index is used: a longer name would reach past the end of
  // positions. An empty name also ends here.
  if (name.size() < kShortestName || name.size() > kLongestName) return nullptr;
  const Table& all = table();
  for (const std::uint8_t position : all.positions[name.size()]) {
    // Positions within a length are in table order, so if two entries had the same name, the
    // earlier one would be found.
    if (all.entries[position].name == name) return &all.entries[position];
  }
  return nullptr;
}

}  // namespace tessel::command_registry
