// Every record of the realistic data folder of the store tests, converted and written as the page
// receives it. Beside the escaping of texts, which the golden answers pin down, the answer must be
// the same JSON as the stored record: the same keys in the same order with the same values, with
// one difference the transfer records make on purpose (a meeting note leaves out an empty node
// list).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "dto_test_support.hpp"
#include "tessel/dto/content.hpp"
#include "tessel/dto/tasks.hpp"
#include "tessel/dto/topics.hpp"

namespace tessel::dto {
namespace {

using nlohmann::ordered_json;

const std::filesystem::path kWorkspace = std::filesystem::path(TESSEL_WORKSPACE_FIXTURE_DIR);

// Returns the stored compact form of `record`.
template <typename Record>
ordered_json stored_form(const Record& record) {
  auto text = gocompat::json::to_vec_compact(record);
  EXPECT_TRUE(text) << text.error().display();
  return ordered_json::parse(text.value_or("null"));
}

// Reads `bytes` as a Record, converts and writes it, and compares the answer with the stored form.
template <typename Record, typename Convert>
void check(const std::filesystem::path& file, const std::string& bytes, Convert convert) {
  auto record = gocompat::json::from_slice<Record>(bytes);
  ASSERT_TRUE(record) << file << ": " << record.error().display();
  ordered_json expected = stored_form(*record);
  if constexpr (std::is_same_v<Record, domain::MeetingNote>) {
    if (expected["nodes"].empty()) expected.erase("nodes");
  }
  const std::string answer = testing::page_json(convert(std::move(*record)));
  ASSERT_FALSE(answer.starts_with("error:")) << file << ": " << answer;
  EXPECT_EQ(ordered_json::parse(answer), expected) << file;
}

template <typename Dto>
auto converter() {
  return [](auto record) { return Dto::from(std::move(record)); };
}

TEST(Workspace, EveryRecordConvertsAndWritesAsItsStoredForm) {
  ASSERT_TRUE(std::filesystem::is_directory(kWorkspace)) << kWorkspace;
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kWorkspace)) {
    if (!entry.is_regular_file()) continue;
    const std::filesystem::path& file = entry.path();
    const std::string bytes = testing::read_file(file.string());
    const std::string kind = file.parent_path().filename().string();
    ++checked;
    if (file.filename() == "project.json") {
      check<domain::Project>(file, bytes, converter<content::ProjectDto>());
    } else if (kind == "tasks") {
      check<domain::Task>(file, bytes, converter<tasks::TaskDto>());
    } else if (kind == "reminders") {
      check<domain::Reminder>(file, bytes, converter<tasks::ReminderDto>());
    } else if (kind == "statuses") {
      check<domain::Status>(file, bytes, converter<tasks::StatusDto>());
    } else if (kind == "task_groups") {
      check<domain::TaskGroup>(file, bytes, converter<tasks::TaskGroupDto>());
    } else if (kind == "wiki") {
      check<domain::WikiPage>(file, bytes, converter<content::WikiPageDto>());
    } else if (kind == "meetings") {
      check<domain::MeetingNote>(file, bytes, converter<content::MeetingNoteDto>());
    } else if (kind == "actors") {
      check<domain::Actor>(file, bytes, converter<content::ActorDto>());
    } else if (kind == "standups") {
      check<domain::Standup>(file, bytes, converter<tasks::StandupDto>());
    } else if (kind == "deadlines") {
      check<domain::Deadline>(file, bytes, converter<tasks::DeadlineDto>());
    } else if (kind == "threads") {
      check<domain::Thread>(file, bytes, converter<topics::ThreadDto>());
    } else if (kind == "messages") {
      check<domain::Message>(file, bytes, converter<topics::MessageDto>());
    } else if (kind == "topics") {
      check<domain::Topic>(file, bytes, [](domain::Topic topic) {
        auto converted = topics::TopicDto::try_from(std::move(topic));
        EXPECT_TRUE(converted) << converted.error().display();
        return std::move(converted).value_or(topics::TopicDto{});
      });
    } else {
      ADD_FAILURE() << "a record of no known kind: " << file;
    }
  }
  EXPECT_GT(checked, 50);
}

}  // namespace
}  // namespace tessel::dto
