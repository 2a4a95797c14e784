// The answers of the backup, migration and link-preview commands, and the migration events.
#include "tessel/dto/data.hpp"

#include <gtest/gtest.h>

#include <string>

#include "dto_test_support.hpp"
#include "tessel/dto/link_preview.hpp"

namespace tessel::dto {
namespace {

using data::MigrationEventDto;
using testing::page_json;

// A start event has no payload key at all, while the other kinds put their one value, or the
// progress record, under "payload".
TEST(MigrationEvents, NameFirstThenThePayloadOfTheKind) {
  // 4294967309 is 2^32 + 13, so a version narrowed to 32 bits would come out as 13 and match the
  // case before it instead of its own text.
  const std::pair<MigrationEventDto, std::string_view> cases[] = {
      {{MigrationEventDto::Start{}}, R"({"name":"migration:start"})"},
      {{MigrationEventDto::BackedUp{"/data/_backup/backup-20240506-090000.zip"}},
       R"({"name":"migration:backed-up","payload":"/data/_backup/backup-20240506-090000.zip"})"},
      {{MigrationEventDto::Progress{{2, 9, 6, "backfill <started_at>"}}},
       R"({"name":"migration:progress","payload":{"stepIndex":2,"stepCount":9,"version":6,)"
       R"("description":"backfill <started_at>"}})"},
      {{MigrationEventDto::Done{13}}, R"({"name":"migration:done","payload":13})"},
      {{MigrationEventDto::Done{4294967309}}, R"({"name":"migration:done","payload":4294967309})"},
      {{MigrationEventDto::RolledBack{"migration failed: x — data restored"}},
       R"({"name":"migration:rolled-back","payload":"migration failed: x — data restored"})"},
      {{MigrationEventDto::Error{"a \"b\""}}, R"({"name":"migration:error","payload":"a \"b\""})"},
      {{MigrationEventDto::Refused{"Nothing was changed.\n"}},
       R"({"name":"migration:refused","payload":"Nothing was changed.\n"})"},
  };
  for (const auto& [event, sent] : cases) {
    // The event's own text and the general writer's text are held to the same string, so the two
    // routes can't drift apart.
    EXPECT_EQ(event.json(), sent);
    EXPECT_EQ(page_json(event), sent);
  }
}

// 8589934592 is 2^33, whose low 32 bits are all zero, so a narrowed size would show as 0. An empty
// time keeps its createdAt key with an empty string.
TEST(BackupAnswer, SizeIsAPlainNumberAndAnUnknownTimeIsEmpty) {
  const std::vector<data::BackupInfoDto> list = {
      {"backup-20240506-090000.zip", 8'589'934'592, "2024-05-06T09:00:00+02:00"},
      {"odd.zip", 0, ""}};
  EXPECT_EQ(
      page_json(list),
      R"([{"filename":"backup-20240506-090000.zip","size":8589934592,)"
      R"("createdAt":"2024-05-06T09:00:00+02:00"},{"filename":"odd.zip","size":0,"createdAt":""}])");
}

TEST(LinkPreviewAnswer, StatusAndIssueTypeAreLeftOutOnlyWhenEmpty) {
  using ::tessel::atlassian::LinkKind;
  using ::tessel::atlassian::Preview;
  EXPECT_EQ(
      page_json(atlassian::LinkPreviewDto::from(
          Preview{LinkKind::kJira, "ABC-1: Fix <login>", "ABC", "In Progress", "Bug",
                  "https://acme.atlassian.net/browse/ABC-1"})),
      R"({"type":"jira","title":"ABC-1: Fix <login>","subtitle":"ABC","status":"In Progress",)"
      R"("issueType":"Bug","url":"https://acme.atlassian.net/browse/ABC-1"})");
  // The test for leaving a key out is emptiness, not blankness: the status "" drops its key, while
  // the issue type " " (one space) is written as it stands.
  EXPECT_EQ(page_json(atlassian::LinkPreviewDto::from(
                Preview{LinkKind::kJira, "ABC-2: x", "ABC", "", " ", "u"})),
            R"({"type":"jira","title":"ABC-2: x","subtitle":"ABC","issueType":" ","url":"u"})");
  // With both texts empty, neither key appears and url follows subtitle directly.
  EXPECT_EQ(page_json(atlassian::LinkPreviewDto::from(
                Preview{LinkKind::kConfluence, "Plans", "Team space", "", "", "u"})),
            R"({"type":"confluence","title":"Plans","subtitle":"Team space","url":"u"})");
}

}  // namespace
}  // namespace tessel::dto
