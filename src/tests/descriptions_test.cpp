/*
 * Builds the command descriptions from the command table and compares them with the table, with
 * written-out signatures and with the collected record types. The fixture runs describe_commands
 * before each test body, which fills both the list of descriptions and the type collection the
 * tests read. The first test checks the shape of each description against the table row at the
 * same index. The second renders chosen descriptions with to_text, and the third checks that the
 * collection holds the expected number of records and does not grow on a second pass.
 */
#include "command_registry/descriptions.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "command_registry/table.hpp"

namespace tessel::command_registry {
namespace {

// The fixture is built anew for each test, so each one starts with its own collection, already
// filled by one describe_commands call.
class CommandDescriptions : public ::testing::Test {
 protected:
  // Must stay declared before descriptions: members are initialised in declaration order, and the
  // next initialiser passes this collection to describe_commands.
  dto::TypeCollection types;
  std::vector<CommandDescription> descriptions = describe_commands(types);

  // Linear search by exact name. A missing name records a non-fatal failure and falls back to the
  // first description, so the caller can go on to its other names; this needs a list that is not
  // empty.
  const CommandDescription& named(std::string_view name) const {
    for (const CommandDescription& description : descriptions) {
      if (description.name == name) return description;
    }
    ADD_FAILURE() << "no description of " << name;
    return descriptions.front();
  }
};

TEST_F(CommandDescriptions, DescribeEveryCommandOfTheTableInOrder) {
  const auto table = command_table();
  // Fatal on purpose of the loop below, which uses one index for both sequences and would read
  // past the shorter one if the sizes differed.
  ASSERT_EQ(descriptions.size(), table.size());
  std::size_t documented = 0;
  for (std::size_t index = 0; index < table.size(); ++index) {
    const CommandDescription& description = descriptions[index];
    EXPECT_EQ(description.name, table[index].name);
    EXPECT_TRUE(description.asynchronous);
    EXPECT_FALSE(description.deprecation.has_value());
    // The assertions here go from outer to inner: the optional must hold a value before its kind
    // is read, and there must be two elements before indexes 0 and 1 are used.
    ASSERT_TRUE(description.result.has_value()) << description.name;
    ASSERT_EQ(description.result->kind, dto::DescribedType::Kind::Result);
    ASSERT_EQ(description.result->elements.size(), 2u);
    // The second element is the error side of the result. It has to be text for every command,
    // which the signatures in the next test show as the trailing "string".
    EXPECT_EQ(description.result->elements[1].kind, dto::DescribedType::Kind::Text);
    EXPECT_NE(description.result->elements[0].kind, dto::DescribedType::Kind::OpaqueAny)
        << description.name << " names an unknown record";
    // Neither "state" nor "app" may appear among the described arguments, and no argument may have
    // the opaque kind, just as the result's first element may not.
    for (const auto& [name, type] : description.arguments) {
      EXPECT_NE(name, "state");
      EXPECT_NE(name, "app");
      EXPECT_NE(type.kind, dto::DescribedType::Kind::OpaqueAny) << description.name;
    }
    // Documentation is optional; only commands that have some are counted and checked line by
    // line.
    if (!description.documentation.empty()) {
      ++documented;
      std::size_t line_start = 0;
      // Steps from line start to line start. For " a\n b" it checks index 0, finds the newline at
      // 2, checks index 3, then finds no further newline and leaves through the break. An empty
      // line between two others fails, because the character at its start is the newline and not a
      // space.
      while (line_start <= description.documentation.size()) {
        EXPECT_EQ(description.documentation[line_start], ' ') << description.name;
        const std::size_t end = description.documentation.find('\n', line_start);
        if (end == std::string::npos) break;
        line_start = end + 1;
      }
    }
  }
  // An exact count, so adding or removing the documentation of a command means changing this
  // number too.
  EXPECT_EQ(documented, 8u);
}

TEST_F(CommandDescriptions, TellingRowsGiveTheirArgumentsAndAnswers) {
  // Maps a command name to its whole rendered signature, so a changed argument name, order or type
  // shows up as a text difference. Keys must be unique: a std::map built from a list keeps one
  // entry per key and drops repeats without a word.
  const std::map<std::string, std::string> rows = {
      {"get_info", "get_info() -> result<tessel::dto::settings::SettingsInfoDto, string>"},
      {"pick_folder", "pick_folder() -> result<string, string>"},
      {"save_due_windows",
       "save_due_windows(reminder_days: i32, deadline_days: i32) -> result<null, string>"},
      {"reveal_folder", "reveal_folder(path: string) -> result<null, string>"},
      {"needs_migration", "needs_migration() -> result<bool, string>"},
      {"run_migration",
       "run_migration(on_event: channel<tessel::dto::data::MigrationEventDto>) -> "
       "result<null, string>"},
      {"pick_and_set_project_image",
       "pick_and_set_project_image(id: string) -> "
       "result<option<tessel::dto::content::ProjectDto>, string>"},
      {"set_project_sections",
       "set_project_sections(id: string, sections: list<string>) -> "
       "result<tessel::dto::content::ProjectDto, string>"},
      {"create_node",
       "create_node(req: tessel::dto::content::CreateNodeRequestDto) -> "
       "result<tessel::dto::content::NodeDto, string>"},
      {"update_node_content",
       "update_node_content(context_id: string, context_type: string, id: string, content: "
       "tessel::dto::content::ContentDto) -> result<null, string>"},
      {"move_node",
       "move_node(context_id: string, context_type: string, id: string, new_parent_id: string, "
       "position: i32) -> result<null, string>"},
      {"find_wiki_backlinks",
       "find_wiki_backlinks(page_id: string) -> "
       "result<list<tessel::dto::content::BacklinkDto>, string>"},
      {"update_actor",
       "update_actor(id: string, name: string, last_name: string, attributes: "
       "tessel::dto::content::ContentDto) -> result<null, string>"},
      {"create_task",
       "create_task(project_id: string, title: string, start_now: bool) -> "
       "result<tessel::dto::tasks::TaskDto, string>"},
      {"set_checklist_item_done",
       "set_checklist_item_done(task_id: string, item_id: string, done: bool) -> "
       "result<null, string>"},
      {"move_checklist_item",
       "move_checklist_item(task_id: string, item_id: string, to_index: i32) -> "
       "result<null, string>"},
      {"set_task_project",
       "set_task_project(id: string, project_id: string) -> "
       "result<string, string>"},
      {"set_deadline_done",
       "set_deadline_done(id: string, done: bool) -> result<tessel::dto::tasks::DeadlineDto, "
       "string>"},
      {"get_standup_day",
       "get_standup_day(project_id: string, day: string) -> "
       "result<option<tessel::dto::tasks::StandupDto>, string>"},
      {"create_reminder",
       "create_reminder(project_id: string, node_id: string, context_id: string, context_type: "
       "string, message: string, trigger_at_iso: string) -> "
       "result<tessel::dto::tasks::ReminderDto, string>"},
      {"read_markdown_file", "read_markdown_file(path: string) -> result<string, string>"},
      {"upload_attachment",
       "upload_attachment(project_id: string, filename: string, mime_type: string, data: "
       "list<u8>) -> result<tessel::dto::attachments::AttachmentDto, string>"},
      {"pick_and_upload_attachment",
       "pick_and_upload_attachment(project_id: string) -> "
       "result<option<tessel::dto::attachments::AttachmentDto>, string>"},
      {"remove_attachment_reference",
       "remove_attachment_reference(attachment_id: string, context_type: string, context_id: "
       "string) -> result<i32, string>"},
      {"count_attachment_references",
       "count_attachment_references(attachment_id: string) -> result<i32, string>"},
      {"find_deadline_references",
       "find_deadline_references(id: string) -> "
       "result<list<tessel::dto::tasks::ReferenceDto>, string>"},
      {"fetch_link_preview",
       "fetch_link_preview(url: string) -> result<tessel::dto::atlassian::LinkPreviewDto, "
       "string>"},
  };
  // For a name that is gone, named reports it and returns the first description, so the same row
  // then usually fails a second time on the text.
  for (const auto& [name, line] : rows) EXPECT_EQ(to_text(named(name)), line);

  // These commands must describe no arguments at all. The loop looks only at the argument list, so
  // their results are covered here just where the name also has a row above, as get_info does.
  for (const char* name :
       {"get_info", "get_overview_filters", "get_due_windows", "list_backups", "list_projects",
        "get_node_definitions", "list_tasks", "list_all_task_groups", "list_statuses",
        "list_all_deadlines", "list_reminders", "seed_demo_data", "purge_all_data",
        "pick_backups_folder", "pick_markdown_file"}) {
    EXPECT_TRUE(named(name).arguments.empty()) << name;
  }
}

TEST_F(CommandDescriptions, EveryTransferRecordIsCollectedOnce) {
  // The fixture has already described the table once, so the counts are complete before this line
  // runs.
  EXPECT_EQ(types.registration_count(), dto::kRecordCount);
  ASSERT_EQ(types.entries().size(), dto::kRecordCount);
  for (const auto& [identity, description] : types.entries()) {
    // An entry can exist under its identity with an empty optional, so the size check alone would
    // not show that each record was really described.
    EXPECT_TRUE(description.has_value()) << identity;
  }
  // Describing again adds nothing.
  (void)describe_commands(types);
  // The second pass used the same collection as the fixture, so a record registered again under a
  // known identity would raise this count.
  EXPECT_EQ(types.registration_count(), dto::kRecordCount);
}

}  // namespace
}  // namespace tessel::command_registry
