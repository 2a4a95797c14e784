// Build-time tool: seeds the demonstration data into a temporary data folder and writes out every
// rich-text document it holds, for the page's tests of the rich-text forms.
//
//   seed_documents
//
// writes one JSON array to standard output: {"name", "nodes"} for each document, project by
// project in list order ("project {name}", then "wiki {title}", "meeting {title}" and "topic
// description {name}" in each kind's order), then "task {title}" in the task order. The nodes are
// the stored node form, as the data files hold them. The clock, the ids and the seeding time are
// fixed, so the output changes only when the seeder or the stores do. The folder is removed again.
#include <stdlib.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/clock/clock.hpp"
#include "tessel/domain/node.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/file/remove_tree.hpp"
#include "tessel/gocompat/json/any.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/seeder/seed.hpp"
#include "tessel/store/stores.hpp"
#include "tessel/time/time.hpp"

namespace {

using tessel::gocompat::json::GoAny;
namespace json = tessel::gocompat::json;

// The seeding time: mention dates in the documents are whole days away from it.
constexpr std::string_view kNow = "2026-12-01T09:00:00Z";

struct Document {
  std::string name;
  std::string nodes;  // compact JSON text of the node-form array
};

int fail(std::string_view what) {
  std::cerr << "seed_documents: " << what << "\n";
  return EXIT_FAILURE;
}

// Adds a document for every content group in `nodes` (at any depth): its content's "nodes".
bool add_groups(std::vector<Document>& documents, const std::string& name,
                const tessel::domain::NodeList& nodes) {
  for (const auto& node : nodes) {
    if (!node) continue;
    if (node->content) {
      const auto found = node->content->find("nodes");
      if (found != node->content->end()) {
        auto text = json::to_vec_compact(found->second);
        if (!text) return false;
        documents.push_back({name, std::move(*text)});
      }
    }
    if (!add_groups(documents, name, node->children)) return false;
  }
  return true;
}

// Collects the documents of every seeded record, or names the read that failed.
std::optional<std::string> collect(const tessel::store::Stores& stores,
                                   std::vector<Document>& documents) {
  const auto projects = stores.projects().list();
  if (!projects) return "cannot list the projects";
  for (const auto& listed : *projects) {
    const auto project = stores.projects().get_by_id(listed.id);
    if (!project || !add_groups(documents, "project " + project->name, project->nodes)) {
      return "cannot read project " + listed.id;
    }
    const auto pages = stores.wiki().list_by_project(listed.id);
    if (!pages) return "cannot list the wiki of " + listed.id;
    for (const auto& page : *pages) {
      const auto full = stores.wiki().get_by_id(page.id);
      if (!full || !add_groups(documents, "wiki " + full->title, full->nodes)) {
        return "cannot read wiki page " + page.id;
      }
    }
    const auto notes = stores.meetings().list_by_project(listed.id);
    if (!notes) return "cannot list the meetings of " + listed.id;
    for (const auto& note : *notes) {
      const auto full = stores.meetings().get_by_id(note.id);
      if (!full || !add_groups(documents, "meeting " + full->title, full->nodes)) {
        return "cannot read meeting " + note.id;
      }
    }
    const auto topics = stores.topics().list_by_project(listed.id);
    if (!topics) return "cannot list the topics of " + listed.id;
    for (const auto& listed_topic : *topics) {
      const auto topic = stores.topics().get_by_id(listed_topic.id);
      if (!topic) return "cannot read topic " + listed_topic.id;
      auto text = topic->description_nodes.compact();
      if (!text) return "cannot read the description of topic " + listed_topic.id;
      if (text->empty() || *text == "null") continue;
      documents.push_back({"topic description " + topic->name, std::move(*text)});
    }
  }
  const auto tasks = stores.tasks().list_all();
  if (!tasks) return "cannot list the tasks";
  for (const auto& listed : *tasks) {
    const auto task = stores.tasks().get_by_id(listed.id);
    if (!task || !add_groups(documents, "task " + task->title, task->nodes)) {
      return "cannot read task " + listed.id;
    }
  }
  return std::nullopt;
}

}  // namespace

int main() {
  const auto now = tessel::time::GoTime::parse_rfc3339(kNow);
  if (!now) return fail("cannot read the seeding time");
  std::string root_template = "/tmp/tessel-seed-documents-XXXXXX";
  if (::mkdtemp(root_template.data()) == nullptr) return fail("cannot make a temporary folder");
  const std::string root = root_template;
  tessel::file::FileSystem& file_system = tessel::file::posix_file_system();

  std::vector<Document> documents;
  std::optional<std::string> failure;
  {
    auto stores = tessel::store::Stores::open(
        root + "/data", std::make_shared<tessel::clock::FixedClock>(*now, 1'000'000),
        std::make_shared<tessel::ids::SequentialIds>(), file_system);
    if (!stores) {
      failure = "cannot open the data folder";
    } else if (!tessel::seeder::seed(**stores, *now)) {
      failure = "seeding failed";
    } else {
      failure = collect(**stores, documents);
    }
  }
  const bool removed = tessel::file::remove_tree(file_system, root).has_value();
  if (failure) return fail(*failure);
  if (!removed) return fail("cannot remove " + root);

  std::string output = "[";
  for (std::size_t index = 0; index < documents.size(); ++index) {
    auto name = json::to_vec_compact(documents[index].name);
    if (!name) return fail("cannot write a document name");
    output += index == 0 ? "\n" : ",\n";
    output += "{\"name\":" + *name + ",\"nodes\":" + documents[index].nodes + "}";
  }
  output += "\n]\n";
  std::cout << output;
  return std::cout.flush() ? EXIT_SUCCESS : EXIT_FAILURE;
}
