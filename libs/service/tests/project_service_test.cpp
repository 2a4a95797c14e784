/*
 * Exercises a project's life from creation through edits to deletion, against a workspace of real
 * files. Edits go through the service, and results are then read back from the repository or the
 * raw files, so a change that was returned but not stored would show. The deletion tests also set
 * up tasks, groups and reminders that refer to the project, because removing it has to update or
 * remove those records as well. Failures are compared by their exact text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/task_fixture.hpp"
#include "tessel/service/deadlines.hpp"
#include "tessel/service/projects.hpp"
#include "tessel/service/task_groups.hpp"

namespace tessel::service {
namespace {

using testing::error_text;
using testing::TaskServiceTest;
using testing::write_file;

// Adds project helpers to the task fixture, which supplies the workspace and the task helpers used
// by the deletion tests.
class ProjectServiceTest : public TaskServiceTest {
 protected:
  // Builds a new service for each call, so nothing carries over between calls except what the
  // workspace holds.
  ProjectService projects() const { return ProjectService(workspace.services); }
  domain::Project project(const std::string& id) const {
    return workspace.repositories->projects().get_by_id(id).value();
  }
  // Expects the sections to be present, since value() throws on an absent list. The stored project
  // is kept in a local so that the list outlives the loop over it.
  std::vector<std::string> sections_of(const std::string& id) const {
    std::vector<std::string> words;
    const domain::Project stored_project = project(id);
    for (const auto& section : stored_project.sections.value()) words.push_back(section.text());
    return words;
  }
};

TEST_F(ProjectServiceTest, ANewProjectShowsTheWikiAlone) {
  EXPECT_EQ(error_text(projects().create(" \t")), "project name cannot be empty");
  const domain::Project made = projects().create("  Garden ").value();
  // The refused blank name above used up no id, so this project still gets the first one.
  EXPECT_EQ(made.id, testing::kFirstId);
  EXPECT_EQ(made.name, "Garden");
  EXPECT_EQ(made.image_data_url, "");
  EXPECT_EQ(made.deadline_id, std::nullopt);
  EXPECT_EQ(sections_of(made.id), std::vector<std::string>{"wiki"});
  EXPECT_EQ(made.created_at, workspace.clock->now());
  EXPECT_EQ(projects().list().value().size(), 1u);
}

TEST_F(ProjectServiceTest, SectionsAreNormalisedAndAnEmptyListStaysPresent) {
  const domain::Project made = projects().create("P").value();
  // Out of order, with a duplicate and an unknown word: "gallery" is dropped, "wiki" is kept once,
  // and the result comes back in a fixed order rather than the caller's.
  const std::vector<std::string> words = {"standups", "wiki", "wiki", "gallery", "actors"};
  const domain::Project updated = projects().set_sections(made.id, words).value();
  EXPECT_EQ(sections_of(made.id), (std::vector<std::string>{"wiki", "actors", "standups"}));
  EXPECT_EQ(updated.sections, project(made.id).sections);

  ASSERT_TRUE(projects().set_sections(made.id, {}));
  // An empty list is a value of its own, distinct from an absent one, and has to reach the file as
  // [] instead of being left out.
  EXPECT_EQ(project(made.id).sections, std::vector<domain::Closed<domain::ProjectSection>>{});
  EXPECT_NE(workspace.file(made.id + "/project.json").find("\"sections\": []"), std::string::npos);
}

TEST_F(ProjectServiceTest, RenameDeadlineAndImageChangeOnlyTheirField) {
  const domain::Project made = projects().create("P").value();
  EXPECT_EQ(error_text(projects().rename(made.id, " ")), "project name cannot be empty");
  ASSERT_TRUE(projects().rename(made.id, " Q "));
  // No deadline with this id was created; the id is stored without checking that it exists.
  ASSERT_TRUE(projects().set_deadline(made.id, "d-elsewhere"));
  EXPECT_EQ(project(made.id).deadline_id, "d-elsewhere");
  ASSERT_TRUE(projects().set_deadline(made.id, std::nullopt));
  EXPECT_EQ(project(made.id).deadline_id, std::nullopt);
  // Still the trimmed name from the rename, so the two deadline writes in between did not disturb
  // it.
  EXPECT_EQ(project(made.id).name, "Q");
  EXPECT_EQ(error_text(projects().rename("missing", "x")), "not found");
  EXPECT_EQ(error_text(projects().clear_image("missing")), "not found");
}

TEST_F(ProjectServiceTest, TheImageIsReadUpToItsLimitAsADataUrl) {
  const domain::Project made = projects().create("P").value();
  // The limit is inclusive: this size is accepted, and the same content with one more byte is
  // refused.
  const std::string exact(ProjectService::kMaxImageBytes, 'x');
  write_file(workspace.folder / "in/exact.png", exact);
  write_file(workspace.folder / "in/over.png", exact + "y");
  write_file(workspace.folder / "in/small", "abc");

  const domain::Project with_image =
      projects().set_image_from_file(made.id, workspace.folder / "in/exact.png").value();
  EXPECT_EQ(with_image.image_data_url.substr(0, 22), "data:image/png;base64,");
  // 22 is the length of the prefix. Base64 turns each 3 bytes into 4 characters, and leftover
  // bytes take one more padded group, hence the final 4; 4 bytes, for example, give 4 / 3 * 4 + 4
  // = 8. The formula holds only while the limit is not a multiple of 3.
  EXPECT_EQ(with_image.image_data_url.size(), 22 + ProjectService::kMaxImageBytes / 3 * 4 + 4);

  EXPECT_EQ(error_text(projects().set_image_from_file(made.id, workspace.folder / "in/over.png")),
            "image is too large (max 5 MB)");
  // Without a file extension the type falls back to application/octet-stream. The three bytes fill
  // one base64 group, so there is no padding.
  ASSERT_TRUE(projects().set_image_from_file(made.id, workspace.folder / "in/small"));
  EXPECT_EQ(project(made.id).image_data_url, "data:application/octet-stream;base64,YWJj");

  // A missing file fails before the project is read.
  EXPECT_EQ(error_text(projects().set_image_from_file("missing", workspace.folder / "in/none.png")),
            workspace.folder / "in/none.png" + ": No such file or directory (os error 2)");
  // With a readable file the call gets as far as the project, and its absence is what gets
  // reported.
  EXPECT_EQ(error_text(projects().set_image_from_file("missing", workspace.folder / "in/small")),
            "not found");

  ASSERT_TRUE(projects().clear_image(made.id));
  EXPECT_EQ(project(made.id).image_data_url, "");
}

TEST_F(ProjectServiceTest, DeleteDetachesTasksThenRemovesFolderRemindersAndGroups) {
  const domain::Project doomed = projects().create("Doomed").value();
  const domain::Project kept = projects().create("Kept").value();
  TaskGroupService groups(workspace.services);
  const domain::TaskGroup group = groups.create(doomed.id, "G").value();
  const domain::TaskGroup kept_group = groups.create(kept.id, "K").value();
  const domain::Task task = create(doomed.id);
  const domain::Task other = create(kept.id);
  ASSERT_TRUE(service().set_group(task.id, group.id));
  const auto& reminders = workspace.repositories->reminders();
  // The two reminders differ only in context_id. The one tied to a task outlives the project and
  // just loses its project_id; the one tied to the project alone is deleted with it.
  domain::Reminder of_task;
  of_task.project_id = doomed.id;
  of_task.context_id = task.id;
  of_task = reminders.create(of_task).value();
  domain::Reminder of_project;
  of_project.project_id = doomed.id;
  of_project = reminders.create(of_project).value();

  ASSERT_TRUE(projects().delete_(doomed.id));
  // The task itself survives. Its group goes with the project, so group_id has to be cleared too
  // or it would name a group that is gone.
  const domain::Task detached = stored(task.id);
  EXPECT_EQ(detached.project_id, "");
  EXPECT_EQ(detached.group_id, std::nullopt);
  EXPECT_EQ(stored(other.id).project_id, kept.id);
  EXPECT_FALSE(std::filesystem::exists(workspace.folder / doomed.id));
  EXPECT_EQ(reminders.get_by_id(of_task.id)->project_id, std::nullopt);
  EXPECT_EQ(error_text(reminders.get_by_id(of_project.id)), "not found");
  EXPECT_EQ(groups.list_all().value(), std::vector<domain::TaskGroup>{kept_group});
}

TEST_F(ProjectServiceTest, DeletingAnUnknownProjectChangesNothing) {
  // The task and the group name a project that has no record, so a deletion that detached tasks
  // before checking for the project would alter them.
  const domain::Task task = create("ghost");
  const domain::TaskGroup group = TaskGroupService(workspace.services).create("ghost", "G").value();
  ASSERT_TRUE(service().set_group(task.id, group.id));
  // Comparing the whole file text catches any rewrite that changes its content, not just a lost
  // project_id.
  const std::string before = file_of(task);

  EXPECT_EQ(error_text(projects().delete_("ghost")), "not found");
  EXPECT_EQ(file_of(task), before);
  EXPECT_EQ(TaskGroupService(workspace.services).list("ghost").value().size(), 1u);
}

TEST_F(ProjectServiceTest, AProjectWithADamagedRecordCanStillBeDeleted) {
  const domain::Project made = projects().create("P").value();
  // Deletion must not depend on parsing this record, or a project with a broken file could never
  // be removed.
  write_file(workspace.folder / made.id + "/project.json", "{ damaged");
  ASSERT_TRUE(projects().delete_(made.id));
  EXPECT_FALSE(std::filesystem::exists(workspace.folder / made.id));
}

}  // namespace
}  // namespace tessel::service
