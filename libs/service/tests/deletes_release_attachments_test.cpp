// A deleted record releases the attachment references its content held, once it is gone: tasks and
// meeting notes those of their content groups (recorded through content updates), topics and
// standups those of every node and a topic's description (recorded by the page).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/embeds.hpp"
#include "support/recording_reconciler.hpp"
#include "support/workspace.hpp"
#include "tessel/service/meetings.hpp"
#include "tessel/service/nodes.hpp"
#include "tessel/service/standups.hpp"
#include "tessel/service/tasks/task_service.hpp"
#include "tessel/service/topics.hpp"

namespace tessel::service {
namespace {

using domain::ContextType;
using gocompat::json::RawJson;

constexpr std::string_view kProject = "p1";

// One kind of record: how one is made and deleted, where it keeps its content, and the folder
// of its file.
struct Kind {
  std::string name;
  ContextType context;
  std::function<std::string(const Services&)> create;
  std::function<std::expected<void, ServiceError>(const Services&, const std::string&)> remove;
  std::string block;  // the content group's block type ("" to embed in a node of any type)
  std::string file;   // the record's file, "{}" standing for its id
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> rows = {
      {"Task", ContextType::kTask,
       [](const Services& services) {
         return TaskService(services).create(kProject, "Task", false).value().id;
       },
       [](const Services& services, const std::string& id) {
         return TaskService(services).delete_(id);
       },
       "urn:hd:node:task-block", "tasks/{}.json"},
      {"Meeting", ContextType::kMeeting,
       [](const Services& services) {
         return MeetingService(services).create(kProject, "Meeting", testing::at(0)).value().id;
       },
       [](const Services& services, const std::string& id) {
         return MeetingService(services).delete_(id);
       },
       "urn:hd:node:meeting-block", "p1/meetings/{}.json"},
      {"Topic", ContextType::kTopic,
       [](const Services& services) {
         const std::string id = TopicService(services).create(kProject, "Topic", "").value().id;
         // The description as the page saves it, in node form.
         EXPECT_TRUE(TopicService(services).save_description_nodes(
             id, RawJson(R"([{"type": "urn:hd:node:rtt:paragraph", "children": [)"
                         R"({"type": "urn:hd:node:rtt:attachment-embed",)"
                         R"( "attrs": {"attachmentId": "described"}}]}])")));
         return id;
       },
       [](const Services& services, const std::string& id) {
         return TopicService(services).delete_(id);
       },
       "", "p1/topics/{}.json"},
      {"Standup", ContextType::kStandup,
       [](const Services& services) {
         return StandupService(services)
             .create(kProject, domain::Day::of(services.clock().now()))
             .value()
             .id;
       },
       [](const Services& services, const std::string& id) {
         return StandupService(services).delete_(id);
       },
       "urn:hd:node:standup-block", "p1/standups/{}.json"},
  };
  return rows;
}

class DeletesReleaseAttachments : public ::testing::TestWithParam<Kind> {
 protected:
  DeletesReleaseAttachments() { workspace_.add_project(std::string(kProject)); }

  // Adds a node to the record's content, under `parent` when given, and returns its id.
  std::string add_node(const std::string& id, std::string type, std::optional<std::string> parent,
                       std::optional<domain::AttributeMap> content) {
    auto made = NodeService(services_).create({.node_type = std::move(type),
                                               .parent_id = std::move(parent),
                                               .context_id = id,
                                               .context_type = GetParam().context,
                                               .position = -1,
                                               .content = std::move(content)});
    EXPECT_TRUE(made.has_value()) << made.error().display();
    return made.value_or(domain::Node{}).id;
  }

  testing::Workspace workspace_;
  std::shared_ptr<testing::RecordingReconciler> reconciler_ =
      std::make_shared<testing::RecordingReconciler>();
  Services services_ = Services(workspace_.repositories, workspace_.services.file_system(),
                                workspace_.clock, workspace_.ids)
                           .with_attachments(reconciler_);
};

TEST_P(DeletesReleaseAttachments, TheDeletedRecordsReferencesAreDroppedOnceItIsGone) {
  const Kind& kind = GetParam();
  const std::string id = kind.create(services_);
  std::vector<std::string> expected;
  if (kind.block.empty()) {
    add_node(id, "urn:hd:node:rtt:paragraph", std::nullopt, testing::embedding({"b", "a"}));
    expected = {"a", "b", "described"};
  } else {
    std::string group = kind.block;
    group.replace(group.rfind("-block"), 6, "-content-group");
    const std::string block = add_node(id, kind.block, std::nullopt, std::nullopt);
    add_node(id, group, block, testing::embedding({"b", "a", "b"}));
    expected = {"a", "b"};
  }
  (void)reconciler_->take_calls();  // what the content updates recorded
  std::string file = kind.file;
  file.replace(file.find("{}"), 2, id);
  reconciler_->note = [&] { return workspace_.file(file) == "<missing>" ? "deleted" : "stored"; };

  ASSERT_TRUE(kind.remove(services_, id));
  std::vector<std::string> calls;
  for (const std::string& attachment : expected) {
    calls.push_back("remove " + attachment + " " + std::string(kind.context.word()) + " " + id +
                    " (deleted)");
  }
  EXPECT_EQ(reconciler_->take_calls(), calls);
}

INSTANTIATE_TEST_SUITE_P(EachKind, DeletesReleaseAttachments, ::testing::ValuesIn(kinds()),
                         [](const ::testing::TestParamInfo<Kind>& row) { return row.param.name; });

}  // namespace
}  // namespace tessel::service
