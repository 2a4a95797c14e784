// Seeding the two demonstration projects into a temporary data folder with a fixed clock and
// sequential ids, once and twice, and into a folder that refuses the second project.
#include "tessel/seeder/seed.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tessel/domain/day.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/store/stores.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::seeder {
namespace {

namespace fs = std::filesystem;
using gocompat::json::GoAny;

// Each project id is also the name of the project's folder under the data root, so these constants
// serve both store lookups and file paths.
constexpr const char* kRiderApp = "demo-proj-korvanel-mobile";
constexpr const char* kMarketing = "demo-proj-korvanel-marketing";

// The demonstration tasks in the order they are written.
const std::vector<std::string> kTaskIds = {"demo-task-oauth",
                                           "demo-task-map",
                                           "demo-task-notif",
                                           "demo-task-offline",
                                           "demo-task-docs",
                                           "demo-task-perf",
                                           "demo-task-store",
                                           "demo-task-press-release",
                                           "demo-task-aso-copy",
                                           "demo-task-influencer-brief",
                                           "demo-task-referral-program",
                                           "demo-task-social-calendar",
                                           "demo-task-creative-assets",
                                           "demo-task-launch-analytics"};

// A literal that does not parse is recorded as a failure, and a default time stands in so that the
// function can still return.
time::GoTime time_of(std::string_view text) {
  auto time = time::GoTime::parse_rfc3339(text);
  EXPECT_TRUE(time) << text;
  return time.value_or(time::GoTime{});
}

// Binary mode keeps line endings untranslated, which the byte-for-byte rewrite check depends on. A
// file that cannot be opened reads as an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns the number of files in each folder under `folder` (by name), "" for its own files.
std::map<std::string, int> files_per_folder(const fs::path& folder) {
  std::map<std::string, int> counts;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Directories are skipped, so a folder without files gets no entry in the map rather than a
    // zero.
    if (!entry.is_regular_file()) continue;
    const fs::path parent = fs::relative(entry.path().parent_path(), folder);
    // A file directly in the folder has the relative parent ".", which becomes the key "". One at
    // messages/x.json counts under "messages", and deeper parents keep their whole relative path,
    // as in "demo-proj-korvanel-mobile/messages".
    ++counts[parent == "." ? "" : parent.string()];
  }
  return counts;
}

// Calls `visit` on every object inside `value`, at any depth.
void for_each_object(const GoAny& value, const std::function<void(const GoAny::Object&)>& visit) {
  // An array is not visited itself, only searched for objects; strings, numbers, booleans and null
  // match neither branch and end the recursion.
  if (const GoAny::Array* array = value.as_array()) {
    for (const GoAny& element : *array) for_each_object(element, visit);
  } else if (const GoAny::Object* object = value.as_object()) {
    // The object is visited before its members, so a caller sees a parent node ahead of the nodes
    // nested in it.
    visit(*object);
    for (const auto& [key, member] : *object) for_each_object(member, visit);
  }
}

// A missing key and a value that is not a string both give "", so callers may ask for "type" on
// any object without checking its shape first.
std::string text_of(const GoAny::Object& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->second.as_string()) return "";
  return std::string(*found->second.as_string());
}

// The command's time: half past midnight at +02:00, so the local day is a day after the UTC day,
// with a fraction that reminder mentions must drop.
const time::GoTime kNow = time::GoTime::parse_rfc3339("2026-03-09T00:30:00.25+02:00").value();

// A fresh data folder with its stores, whose clock runs on from a morning later that day.
struct DataFolder {
  // The root must stay declared before the stores: members are initialised in order of declaration
  // and the stores open on its path. Destruction runs the other way, so this reference to the
  // stores is released before the folder.
  test_support::TempFolder root;
  // The clock starts about nine and a half hours after kNow, which is 22:30 UTC on 8 March. A
  // record stamped by the stores' clock therefore cannot be mistaken for one stamped with the time
  // given to seed.
  std::shared_ptr<store::Stores> stores = *store::Stores::open(
      root.path(),
      std::make_shared<clock::FixedClock>(
          time::GoTime::parse_rfc3339("2026-03-09T08:00:00Z").value(), 1'000'000),
      std::make_shared<ids::SequentialIds>(), file::posix_file_system());
};

// Every document the seeded records hold: content groups and topic descriptions.
std::vector<GoAny> documents(const store::Stores& stores) {
  std::vector<GoAny> found;
  // Null entries and nodes without content are passed over. A block's empty content is still added
  // as an empty object, in which the mention search finds nothing.
  auto add_nodes = [&](const domain::NodeList& nodes) {
    for (const auto& node : nodes) {
      if (node && node->content) found.push_back(GoAny::object(*node->content));
    }
  };
  for (const char* project : {kRiderApp, kMarketing}) {
    add_nodes(stores.projects().get_by_id(project)->nodes);
    const auto pages = stores.wiki().list_by_project(project);
    const auto notes = stores.meetings().list_by_project(project);
    const auto topics = stores.topics().list_by_project(project);
    EXPECT_TRUE(pages && notes && topics);
    // The listing is used only for its ids; the nodes are taken from the record fetched by id.
    // Meetings and topics below are read the same way.
    for (const auto& page : pages.value_or(std::vector<domain::WikiPage>{})) {
      add_nodes(stores.wiki().get_by_id(page.id)->nodes);
    }
    for (const auto& note : notes.value_or(std::vector<domain::MeetingNote>{})) {
      add_nodes(stores.meetings().get_by_id(note.id)->nodes);
    }
    for (const auto& listed : topics.value_or(std::vector<domain::Topic>{})) {
      const auto topic = stores.topics().get_by_id(listed.id);
      // A topic holds its description as raw JSON, so it has to be turned into text and parsed
      // before it can be walked. If either step fails, the failure is recorded and an empty value
      // is added, so the other topics are still collected.
      auto text = topic->description_nodes.compact();
      EXPECT_TRUE(text) << listed.id;
      auto description = gocompat::json::from_slice<GoAny>(text.value_or("null"));
      EXPECT_TRUE(description) << listed.id;
      found.push_back(description.value_or(GoAny()));
    }
  }
  // The task ids cover both projects in one list, so this runs once, outside the loop over
  // projects; inside it, each task's mentions would be counted twice.
  for (const std::string& id : kTaskIds) add_nodes(stores.tasks().get_by_id(id)->nodes);
  return found;
}

// Each test seeds its own folder.
class SeedTest : public ::testing::Test {
 protected:
  // This must be declared ahead of the references below, which bind to its members during
  // construction.
  DataFolder folder_;
  const time::GoTime& now_ = kNow;
  test_support::TempFolder& root_ = folder_.root;
  std::shared_ptr<store::Stores>& stores_ = folder_.stores;
};

// The tests that only look share one seeded folder: every write is synced to the disk, which is
// the slow part.
class Seeded : public ::testing::Test {
 protected:
  // GoogleTest runs this once before the first test of the suite and before any fixture object is
  // built. Tests on this fixture must not write to the stores, since the others read the same
  // folder and count its files.
  static void SetUpTestSuite() {
    shared_ = std::make_unique<DataFolder>();
    // Only success or failure is kept here; SetUp then asserts it, so after a failed seeding each
    // test stops before its body instead of looking up records that were never written.
    seeded_ = seed(*shared_->stores, kNow).has_value();
  }
  // Releases the stores and the temporary folder as soon as the suite ends, rather than when
  // static objects are destroyed at exit.
  static void TearDownTestSuite() { shared_.reset(); }
  void SetUp() override { ASSERT_TRUE(seeded_); }

  static inline std::unique_ptr<DataFolder> shared_;
  static inline bool seeded_ = false;
  const time::GoTime& now_ = kNow;
  // Dereferencing is valid here because each fixture object is constructed after SetUpTestSuite
  // has filled shared_.
  test_support::TempFolder& root_ = shared_->root;
  std::shared_ptr<store::Stores>& stores_ = shared_->stores;
};

TEST_F(Seeded, WritesExactlyTheRecordsOfBothProjects) {
  // The "" entry is the project's own file, project.json. Whole maps are compared, so a folder
  // that should not be there fails the test just as a wrong count does.
  const std::map<std::string, int> rider_app = {{"", 1},        {"actors", 3},   {"deadlines", 4},
                                                {"wiki", 4},    {"meetings", 3}, {"topics", 2},
                                                {"threads", 2}, {"messages", 6}};
  const std::map<std::string, int> marketing = {{"", 1},        {"actors", 3},   {"deadlines", 4},
                                                {"wiki", 4},    {"meetings", 3}, {"topics", 1},
                                                {"threads", 1}, {"messages", 3}};
  EXPECT_EQ(files_per_folder(root_ / kRiderApp), rider_app);
  EXPECT_EQ(files_per_folder(root_ / kMarketing), marketing);
  // Tasks and reminders of both projects lie in shared folders at the data root, not under a
  // project, so these are totals across the two.
  EXPECT_EQ(files_per_folder(root_ / "tasks")[""], 14);
  EXPECT_EQ(files_per_folder(root_ / "reminders")[""], 5);
  // The folders must exist as well as be empty, because is_empty throws on a missing path.
  EXPECT_TRUE(fs::is_empty(root_ / "statuses"));
  EXPECT_TRUE(fs::is_empty(root_ / "task_groups"));

  const auto project = stores_->projects().get_by_id(kMarketing);
  ASSERT_TRUE(project);
  EXPECT_EQ(project->deadline_id, "demo-dl-launch-day");
  EXPECT_FALSE(project->sections.has_value());
  const auto pages = stores_->wiki().list_by_project(kRiderApp);
  ASSERT_TRUE(pages);
  for (const auto& page : *pages) {
    // Comparing two booleans checks both directions: demo-wiki-api must have a parent page, and no
    // other page may have one.
    EXPECT_EQ(page.parent_page_id.has_value(), page.id == "demo-wiki-api") << page.id;
  }
}

TEST_F(Seeded, TasksFollowEachOtherInTableOrderAndOnlyDocumentedOnesCarryNodes) {
  // Positions run on across the project boundary in steps of 1024: the first task is at 1024, the
  // seventh at 7168, the first marketing task at 8192 and the last at 14336.
  double position = 0;
  for (const std::string& id : kTaskIds) {
    const auto task = stores_->tasks().get_by_id(id);
    ASSERT_TRUE(task) << id;
    position += 1024;
    EXPECT_EQ(task->position, position) << id;
    EXPECT_EQ(task->priority.text(), "none") << id;
    // This too holds both ways: a task without a start time has no nodes, and one with a start
    // time has some.
    EXPECT_EQ(task->nodes.empty(), task->started_at == std::nullopt) << id;
  }
  const auto done = stores_->tasks().get_by_id("demo-task-oauth");
  // Two days before kNow, with the clock time, offset and fraction kept.
  EXPECT_EQ(done->done_at, time_of("2026-03-07T00:30:00.25+02:00"));
}

TEST_F(Seeded, ContentNodesComeInPairsStampedWithTheCommandsTime) {
  // One owner of each kind that carries content nodes: a project, a task, a wiki page and a
  // meeting note.
  const std::pair<std::string, domain::NodeList> owners[] = {
      {"demo-proj-korvanel-mobile", stores_->projects().get_by_id(kRiderApp)->nodes},
      {"demo-task-map", stores_->tasks().get_by_id("demo-task-map")->nodes},
      {"demo-wiki-brand-guidelines",
       stores_->wiki().get_by_id("demo-wiki-brand-guidelines")->nodes},
      {"demo-meet-sprint8-plan", stores_->meetings().get_by_id("demo-meet-sprint8-plan")->nodes},
  };
  for (const auto& [id, nodes] : owners) {
    // The size is asserted before indexing, since the two references below need both entries to
    // exist.
    ASSERT_EQ(nodes.size(), 2u) << id;
    const domain::Node& block = *nodes[0];
    const domain::Node& group = *nodes[1];
    EXPECT_EQ(block.id, id + "-blk");
    EXPECT_EQ(group.id, id + "-cg");
    EXPECT_EQ(block.parent_id, std::nullopt);
    EXPECT_EQ(group.parent_id, block.id);
    // The node type is built from the context type's own text, so "wiki" gives
    // "urn:hd:node:wiki-block" and "urn:hd:node:wiki-content-group".
    EXPECT_EQ(block.type, "urn:hd:node:" + block.context_type.text() + "-block");
    EXPECT_EQ(group.type, "urn:hd:node:" + group.context_type.text() + "-content-group");
    // The block's content must be present and empty; absent content would not equal an empty map.
    EXPECT_EQ(block.content, domain::AttributeMap{});
    ASSERT_TRUE(group.content && group.content->contains("nodes")) << id;
    for (const domain::Node* node : {&block, &group}) {
      EXPECT_EQ(node->context_id, id);
      // Equality with now_ shows that the stores' later clock did not overwrite the stamps.
      EXPECT_EQ(node->created_at, now_);
      EXPECT_EQ(node->updated_at, now_);
    }
  }
}

TEST_F(Seeded, MentionsShowTheLocalDayAndTheWholeSecondOfTheirRecord) {
  std::map<std::string, std::string> deadline_days;
  for (const char* project : {kRiderApp, kMarketing}) {
    const auto deadlines = stores_->deadlines().list_by_project(project);
    ASSERT_TRUE(deadlines);
    for (const auto& deadline : *deadlines) {
      // The day is taken from the stored deadline before any document is read, so each mention is
      // compared with its record and not with a second copy of the seed data.
      deadline_days[deadline.id] = domain::Day::of(deadline.date).text();
    }
  }
  EXPECT_EQ(deadline_days["demo-dl-design-freeze"], "2026-03-09");  // UTC says 03-08
  EXPECT_EQ(deadline_days["demo-dl-app-launch"], "2026-03-23");

  int deadline_mentions = 0;
  int reminder_mentions = 0;
  for (const GoAny& document : documents(*stores_)) {
    for_each_object(document, [&](const GoAny::Object& node) {
      const std::string type = text_of(node, "type");
      if (type != "urn:hd:node:rtt:deadline-mention" &&
          type != "urn:hd:node:rtt:reminder-mention") {
        // This leaves the visit to one object only; the walk goes on to its members and siblings.
        // A failed ASSERT in this lambda has the same reach.
        return;
      }
      const GoAny::Object& attrs = *node.at("attrs").as_object();
      const std::string id = text_of(attrs, "id");
      if (type == "urn:hd:node:rtt:deadline-mention") {
        ++deadline_mentions;
        ASSERT_TRUE(deadline_days.contains(id)) << id;
        EXPECT_EQ(text_of(attrs, "date"), deadline_days[id]) << id;
        EXPECT_EQ(text_of(attrs, "name"), stores_->deadlines().get_by_id(id)->name);
      } else {
        ++reminder_mentions;
        const auto reminder = stores_->reminders().get_by_id(id);
        ASSERT_TRUE(reminder) << id;
        // The mention's text must match the formatted trigger time exactly, and that format
        // carries no fraction: the reminder checked at the end shows 00:30:00 although kNow has a
        // quarter second.
        EXPECT_EQ(text_of(attrs, "triggerAt"), reminder->trigger_at.format_rfc3339());
        EXPECT_EQ(attrs.at("dismissed"), GoAny::boolean(false));
      }
    });
  }
  // The totals guard the checks inside the walk, which would pass without running if no mention
  // were found. They count mentions, not records, so one deadline mentioned in several documents
  // counts each time.
  EXPECT_EQ(deadline_mentions, 24);
  EXPECT_EQ(reminder_mentions, 3);
  EXPECT_EQ(stores_->reminders().get_by_id("demo-rem-stakeholder")->trigger_at.format_rfc3339(),
            "2026-03-10T00:30:00+02:00");
}

TEST_F(Seeded, TopicsKeepTheirDescriptionWithKeysInByteOrderAndTheirLinks) {
  const auto topic = stores_->topics().get_by_id("demo-topic-influencer-terms");
  ASSERT_TRUE(topic);
  // The plain description is empty because the text lives in description_nodes; the state and
  // resolution are empty too.
  EXPECT_EQ(topic->description, "");
  EXPECT_EQ(topic->state.text(), "");
  EXPECT_EQ(topic->resolution, "");
  // Compacting first makes the comparison independent of the whitespace the description is stored
  // with. A failure to compact gives "", which cannot match.
  EXPECT_EQ(topic->description_nodes.compact().value_or(""),
            R"([{"children":[{"text":"Tracking the back-and-forth on what influencers can post )"
            R"(before the press embargo lifts.","type":"urn:hd:node:rtt:text"}],)"
            R"("type":"urn:hd:node:rtt:paragraph"},{"children":[{"text":"Embargo lifts ",)"
            R"("type":"urn:hd:node:rtt:text"},{"attrs":{"date":"2026-03-19",)"
            R"("id":"demo-dl-press-embargo","name":"Press Embargo Lift"},)"
            R"("type":"urn:hd:node:rtt:deadline-mention"},{"text":".",)"
            R"("type":"urn:hd:node:rtt:text"}],"type":"urn:hd:node:rtt:paragraph"}])");
  // Asserted first because the lines below index up to the third link.
  ASSERT_EQ(topic->links.size(), 3u);
  EXPECT_EQ(topic->links[0].resource_type.text(), "task");
  EXPECT_EQ(topic->links[1].resource_id, "demo-dl-influencer-signoff");
  EXPECT_EQ(topic->links[2].resource_title, "Dana Quillon");
}

TEST_F(SeedTest, SeedingTwiceAddsMessagesAndMovesTasksButKeepsTheRestOnce) {
  ASSERT_TRUE(seed(*stores_, now_));
  // These counts are the baseline for the second run; keys are paths from the data root, such as
  // the project id followed by "/messages".
  const auto first_run = files_per_folder(root_.path());
  ASSERT_TRUE(seed(*stores_, now_));
  auto second_run = files_per_folder(root_.path());
  // Messages are built without an id, so a second run adds new ones beside the old: 6 become 12
  // and 3 become 6. The other records end up in the same number of files.
  EXPECT_EQ(second_run[std::string(kRiderApp) + "/messages"], 12);
  EXPECT_EQ(second_run[std::string(kMarketing) + "/messages"], 6);
  // Setting the two message counts back to their first-run values lets one map comparison prove
  // that no other folder gained or lost a file.
  second_run[std::string(kRiderApp) + "/messages"] = 6;
  second_run[std::string(kMarketing) + "/messages"] = 3;
  EXPECT_EQ(second_run, first_run);

  for (const char* thread :
       {"demo-thread-notif-infra", "demo-thread-offline-storage", "demo-thread-influencer-terms"}) {
    // Each thread gets three messages per run, so two runs leave six.
    EXPECT_EQ(stores_->messages().list_by_thread(thread)->size(), 6u) << thread;
  }
  for (const char* topic :
       {"demo-topic-notif-infra", "demo-topic-offline-storage", "demo-topic-influencer-terms"}) {
    // Links are not added a second time: a topic still has three after both runs.
    EXPECT_EQ(stores_->topics().get_by_id(topic)->links.size(), 3u) << topic;
  }
  // The first run ended at 14 * 1024. The second places the same 14 tasks after that point in the
  // same order, so the first moves from 1024 to 15360 and the last from 14336 to 28672.
  EXPECT_EQ(stores_->tasks().get_by_id(kTaskIds.front())->position, 15 * 1024.0);
  EXPECT_EQ(stores_->tasks().get_by_id(kTaskIds.back())->position, 28 * 1024.0);
}

// Returns whether `bytes` reads as a Record that writes back as the same bytes.
template <typename Record>
::testing::AssertionResult rewrites_unchanged(const std::string& bytes) {
  // Reading into the typed record and writing it out again exposes a field that is lost, reordered
  // or formatted differently on the way. Each failure carries its own message: the read error, the
  // write error or the rewritten text.
  auto record = gocompat::json::from_slice<Record>(bytes);
  if (!record) return ::testing::AssertionFailure() << record.error().display();
  auto written = gocompat::json::to_vec_indent(*record);
  if (!written) return ::testing::AssertionFailure() << written.error().display();
  if (*written != bytes) return ::testing::AssertionFailure() << "rewritten as\n" << *written;
  return ::testing::AssertionSuccess();
}

TEST_F(Seeded, EverySeededFileReadsBackAndRewritesToTheSameBytes) {
  using Check = ::testing::AssertionResult (*)(const std::string&);
  // Each record type has its own instantiation with the same signature, so plain function pointers
  // can be looked up by folder name.
  const std::map<std::string, Check> checks = {
      {"tasks", rewrites_unchanged<domain::Task>},
      {"reminders", rewrites_unchanged<domain::Reminder>},
      {"actors", rewrites_unchanged<domain::Actor>},
      {"deadlines", rewrites_unchanged<domain::Deadline>},
      {"wiki", rewrites_unchanged<domain::WikiPage>},
      {"meetings", rewrites_unchanged<domain::MeetingNote>},
      {"topics", rewrites_unchanged<domain::Topic>},
      {"threads", rewrites_unchanged<domain::Thread>},
      {"messages", rewrites_unchanged<domain::Message>},
  };
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root_.path())) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string bytes = read_file(entry.path());
    // Only the immediate parent's name counts, so "wiki" matches in either project. A project.json
    // sits in a folder named after the project id, which is not in the table, so it is recognised
    // by file name first.
    const std::string folder = entry.path().parent_path().filename().string();
    if (entry.path().filename() == "project.json") {
      EXPECT_TRUE(rewrites_unchanged<domain::Project>(bytes)) << entry.path();
    } else if (checks.contains(folder)) {
      EXPECT_TRUE(checks.at(folder)(bytes)) << entry.path();
    } else {
      // A file in an unlisted folder fails the test, so a new kind of record must be added to the
      // table and to the total below.
      ADD_FAILURE() << "a file of no record kind: " << entry.path();
    }
  }
  // In order: projects, actors, deadlines, wiki pages, meetings, topics, threads, messages, tasks
  // and reminders, 64 files in all. The total also catches a walk that finds too few files.
  EXPECT_EQ(files, 2 * 1 + 6 + 8 + 8 + 6 + 3 + 3 + 9 + 14 + 5);
}

TEST_F(SeedTest, AFailureInTheSecondProjectLeavesTheFirstComplete) {
  // A plain file takes the name the marketing project's folder needs, so its records cannot be
  // stored there. The temporary stream closes at the end of this statement, so the file is in
  // place before seeding starts.
  std::ofstream(root_ / kMarketing) << "not a folder";
  const auto seeded = seed(*stores_, now_);
  ASSERT_FALSE(seeded);
  // The error text has to name the marketing project, which shows that the failure came from the
  // blocked path and not from the rider app.
  EXPECT_NE(seeded.error().display().find(kMarketing), std::string::npos)
      << seeded.error().display();
  EXPECT_EQ(files_per_folder(root_ / kRiderApp)["messages"], 6);
  // Half of the usual 14: the rider app's tasks are there, and marketing failed before it wrote
  // any task to the shared folder.
  EXPECT_EQ(files_per_folder(root_ / "tasks")[""], 7);
}

}  // namespace
}  // namespace tessel::seeder
