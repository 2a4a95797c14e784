/*
 * Tests how deadline dates are read and how deadlines are created, updated and deleted, including
 * the ties that tasks and projects have to them. Expected date errors follow the wording of Go's
 * time package, in which "2006-01-02" is the reference layout and not a date. The service tests
 * share a workspace within each test, so later calls see what earlier ones stored.
 */
#include <gtest/gtest.h>

#include "support/task_fixture.hpp"
#include "tessel/service/deadlines.hpp"
#include "tessel/service/projects.hpp"

namespace tessel::service {
namespace {

using testing::error_text;
using testing::TaskServiceTest;

GoTime parsed(const char* text) { return GoTime::parse_rfc3339(text).value(); }

TEST(DeadlineDates, KeepAnOffsetOrTakeAPlainDayAtMidnightUtc) {
  EXPECT_EQ(DeadlineService::read_date("2025-03-01"), parsed("2025-03-01T00:00:00Z"));
  const GoTime with_offset = DeadlineService::read_date("2025-03-01T09:30:00+01:00").value();
  EXPECT_EQ(with_offset, parsed("2025-03-01T09:30:00+01:00"));
  // The offset is kept in seconds, so +01:00 gives 3600 and the time is not turned into UTC.
  EXPECT_EQ(with_offset.offset, 3600);
  EXPECT_EQ(DeadlineService::read_date("2025-03-01T09:30:00.25Z"),
            parsed("2025-03-01T09:30:00.25Z"));

  struct Refused {
    const char* text;
    const char* message;
  };
  // The messages come from reading the text as a plain day, even when it looks like a timestamp.
  // For "2025-03-01T25:00:00Z" the day part is accepted, so the rest is reported as extra text.
  const Refused cases[] = {
      {"03/01/2025",
       R"(parsing time "03/01/2025" as "2006-01-02": cannot parse "03/01/2025" as "2006")"},
      {"2025-02-30", R"(parsing time "2025-02-30": day out of range)"},
      {"2025-13-01", R"(parsing time "2025-13-01": month out of range)"},
      {"2025-03-01T25:00:00Z", R"(parsing time "2025-03-01T25:00:00Z": extra text: "T25:00:00Z")"},
      {"", R"(parsing time "" as "2006-01-02": cannot parse "" as "2006")"},
  };
  for (const Refused& c : cases) {
    EXPECT_EQ(error_text(DeadlineService::read_date(c.text)), c.message) << c.text;
  }
}

class DeadlineServiceTest : public TaskServiceTest {
 protected:
  DeadlineServiceTest() { workspace.add_project("p1"); }

  // Each call builds a new service over the same workspace; stored deadlines carry over between
  // calls.
  DeadlineService deadlines() const { return DeadlineService(workspace.services); }
};

TEST_F(DeadlineServiceTest, CreateStoresTheTextsAsGiven) {
  // Name and description keep their outer spaces, since create does not trim them.
  const domain::Deadline made =
      deadlines().create("p1", "  Launch ", "2025-03-01", " notes ").value();
  EXPECT_EQ(made.name, "  Launch ");
  EXPECT_EQ(made.description, " notes ");
  EXPECT_EQ(made.date, parsed("2025-03-01T00:00:00Z"));
  EXPECT_FALSE(made.done);
  EXPECT_EQ(made.created_at, workspace.clock->now());
  EXPECT_EQ(deadlines().list_by_project("p1").value(), std::vector<domain::Deadline>{made});
  EXPECT_EQ(error_text(deadlines().create("p1", "x", "03/01/2025", "")),
            R"(parsing time "03/01/2025" as "2006-01-02": cannot parse "03/01/2025" as "2006")");
}

TEST_F(DeadlineServiceTest, UpdateReadsTheDeadlineBeforeTheDate) {
  // Both the id and the date are bad here, and "not found" shows that the lookup comes first.
  EXPECT_EQ(error_text(deadlines().update("missing", "x", "bad date", "")), "not found");
  const domain::Deadline made = deadlines().create("p1", "A", "2025-03-01", "").value();
  // Update takes no done flag, so this sets it beforehand to show that an update keeps it.
  ASSERT_TRUE(deadlines().set_done(made.id, true));
  const domain::Deadline updated =
      deadlines().update(made.id, "B", "2025-04-01T08:00:00-05:00", "d").value();
  EXPECT_EQ(updated.name, "B");
  EXPECT_EQ(updated.date, parsed("2025-04-01T08:00:00-05:00"));
  EXPECT_TRUE(updated.done);
  EXPECT_EQ(updated.created_at, made.created_at);
  EXPECT_EQ(updated.project_id, "p1");
  // With an existing deadline the lookup passes, and the date error comes through.
  EXPECT_EQ(error_text(deadlines().update(made.id, "B", "soon", "d")),
            R"(parsing time "soon" as "2006-01-02": cannot parse "soon" as "2006")");
}

TEST_F(DeadlineServiceTest, DeleteClearsTheTasksAndTheProjectTiedToIt) {
  const domain::Project project = ProjectService(workspace.services).create("P").value();
  const domain::Deadline made = deadlines().create(project.id, "D", "2025-03-01", "").value();
  const domain::Deadline other = deadlines().create(project.id, "E", "2025-04-01", "").value();
  const domain::Task task = create(project.id);
  ASSERT_TRUE(service().set_deadline(task.id, made.id));
  ASSERT_TRUE(ProjectService(workspace.services).set_deadline(project.id, made.id));
  // Reads the project from the store at each call, so it sees what a deletion changed.
  const auto project_deadline = [&] {
    return workspace.repositories->projects().get_by_id(project.id)->deadline_id;
  };

  // The project is tied to the other deadline, so deleting this one must leave its deadline_id
  // alone.
  ASSERT_TRUE(deadlines().delete_(other.id));
  EXPECT_EQ(project_deadline(), made.id);
  // This deletion clears the id on both the task and the project, leaving neither pointing at a
  // missing deadline.
  ASSERT_TRUE(deadlines().delete_(made.id));
  EXPECT_EQ(stored(task.id).deadline_id, std::nullopt);
  EXPECT_EQ(project_deadline(), std::nullopt);
  // A second deletion is an error, not a silent success.
  EXPECT_EQ(error_text(deadlines().delete_(made.id)), "not found");
  EXPECT_EQ(error_text(deadlines().deadline_project(made.id)), "not found");
  EXPECT_TRUE(deadlines().list_all().value().empty());
}

}  // namespace
}  // namespace tessel::service
