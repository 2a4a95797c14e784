// Writing speed of the compatible writer over a record-like value of about 1 MB: task-shaped
// records with texts, numbers, a checklist, free-form attributes and a small content tree.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tessel/gocompat/json/any.hpp"
#include "tessel/gocompat/json/ser.hpp"

namespace {

using tessel::gocompat::json::Compact;
using tessel::gocompat::json::GoAny;
using tessel::gocompat::json::Struct;
using tessel::gocompat::json::WriteResult;

struct CheckItem {
  std::string id;
  std::string text;
  bool done = false;
};

// The type contains itself through a vector, whose elements live on the heap; a direct member of
// its own type would be impossible.
struct ContentNode {
  std::string id;
  std::string type;
  std::map<std::string, GoAny> content;
  std::int64_t position = 0;
  std::vector<std::optional<ContentNode>> children;
};

// The optional and container members may be left out of the output; the ValueWriter below decides
// which, so the records differ in their set of keys.
struct TaskRecord {
  std::string id;
  std::string project_id;
  std::optional<std::string> group_id;
  std::string priority;
  std::vector<std::string> depends_on;
  std::string title;
  double position = 0;
  std::vector<CheckItem> checklist;
  std::map<std::string, GoAny> attributes;
  std::vector<std::optional<ContentNode>> nodes;
  std::string created_at;
};

struct Document {
  std::vector<TaskRecord> tasks;
};

// Returns the first failed result from the enclosing function, so no later field is written. The
// macro expands to a bare if statement without its semicolon: an else placed after a use would
// attach to the hidden if.
#define BENCH_TRY(expression) \
  if (WriteResult result = (expression); !result) return result

}  // namespace

// The specialisations stand before the benchmarks because a template must be specialised before a
// use that would instantiate it. The writers nest: a document writes its tasks, and a task its
// checklist items and content nodes.
template <>
struct tessel::gocompat::json::ValueWriter<CheckItem> {
  static WriteResult write(Compact& compact, const CheckItem& item) {
    Struct object = compact.write_struct();
    BENCH_TRY(object.field("id", item.id));
    BENCH_TRY(object.field("text", item.text));
    BENCH_TRY(object.field("done", item.done));
    return object.end();
  }
};

namespace {}  // namespace

template <>
struct tessel::gocompat::json::ValueWriter<ContentNode> {
  static WriteResult write(Compact& compact, const ContentNode& node) {
    Struct object = compact.write_struct();
    BENCH_TRY(object.field("id", node.id));
    BENCH_TRY(object.field("type", node.type));
    BENCH_TRY(object.field("content", node.content));
    BENCH_TRY(object.field("position", node.position));
    // A leaf has no "children" key at all. For other nodes, writing the vector comes back to this
    // writer for each child, so the recursion is as deep as the tree.
    if (!node.children.empty()) BENCH_TRY(object.field("children", node.children));
    return object.end();
  }
};

namespace {}  // namespace

template <>
struct tessel::gocompat::json::ValueWriter<TaskRecord> {
  static WriteResult write(Compact& compact, const TaskRecord& task) {
    Struct object = compact.write_struct();
    BENCH_TRY(object.field("id", task.id));
    BENCH_TRY(object.field("projectId", task.project_id));
    // An absent group leaves the key out instead of writing null. The empty lists and maps below
    // are treated the same way, while the texts and the position are written whatever their value.
    if (task.group_id) BENCH_TRY(object.field("groupId", task.group_id));
    BENCH_TRY(object.field("priority", task.priority));
    if (!task.depends_on.empty()) BENCH_TRY(object.field("dependsOn", task.depends_on));
    BENCH_TRY(object.field("title", task.title));
    BENCH_TRY(object.field("position", task.position));
    if (!task.checklist.empty()) BENCH_TRY(object.field("checklist", task.checklist));
    if (!task.attributes.empty()) BENCH_TRY(object.field("attributes", task.attributes));
    if (!task.nodes.empty()) BENCH_TRY(object.field("nodes", task.nodes));
    BENCH_TRY(object.field("createdAt", task.created_at));
    return object.end();
  }
};

namespace {}  // namespace

template <>
struct tessel::gocompat::json::ValueWriter<Document> {
  static WriteResult write(Compact& compact, const Document& document) {
    Struct object = compact.write_struct();
    BENCH_TRY(object.field("tasks", document.tasks));
    return object.end();
  }
};

namespace {

// Twelve digits follow the fixed prefix for the small numbers used here, so all ids have the same
// length.
std::string id_of(int n) { return "0b7e6c1a-4f2d-4c3e-9a1b-" + std::to_string(100000000000 + n); }

// Builds a chain, not a wide tree: each node has at most one child. A depth of 2 gives three
// nodes, numbered n, n + 1 and n + 2, the last without children.
ContentNode paragraph(int n, int depth) {
  ContentNode node{id_of(n), "urn:hd:node:rtt:paragraph", {}, n % 7, {}};
  // The text holds quotes, which JSON must escape, as well as markup characters and a non-ASCII
  // letter, so the writer cannot treat it as plain ASCII throughout.
  node.content["text"] = GoAny::string("Paragraph \"" + std::to_string(n) + "\" with <markup> & é");
  node.content["style"] =
      GoAny::object({{"bold", GoAny::boolean(n % 2 == 0)}, {"size", GoAny::number(12.5 + n % 3)}});
  if (depth > 0) node.children.emplace_back(paragraph(n + 1, depth - 1));
  return node;
}

Document make_document(std::size_t target_bytes) {
  Document document;
  std::size_t estimated = 0;
  // The size is estimated at 1500 bytes per record, not measured. For a target of 1 << 20 =
  // 1,048,576 the loop makes 700 records, as 699 of them count only 1,048,500.
  for (int n = 0; estimated < target_bytes; ++n) {
    TaskRecord task;
    task.id = id_of(n);
    task.project_id = id_of(7);
    // One record in three has a group, so both branches of the writer's check are taken.
    if (n % 3 == 0) task.group_id = id_of(n / 3);
    task.priority = n % 2 == 0 ? "high" : "none";
    // The first record has no predecessor; its list stays empty and the key is left out.
    if (n > 0) task.depends_on = {id_of(n - 1)};
    task.title = "Task number " + std::to_string(n) + ": review the \"quarterly\" plan\tnow";
    task.position = 1024.0 * n + 0.25;
    for (int i = 0; i < 3; ++i) {
      // Multiplying by 10 leaves room for the three items, so the checklist ids of different tasks
      // do not collide: task 4 uses 40 to 42, task 5 starts at 50.
      task.checklist.push_back({id_of(n * 10 + i), "Step " + std::to_string(i), i == 0});
    }
    task.attributes["estimate"] = GoAny::number(n * 1.5);
    task.attributes["labels"] = GoAny::array({GoAny::string("backend"), GoAny::string("q3")});
    task.nodes.emplace_back(paragraph(n, 2));
    task.created_at = "2024-05-17T09:30:00.123456789+02:00";
    document.tasks.push_back(std::move(task));
    estimated += 1500;
  }
  return document;
}

void BM_ToVecIndent(benchmark::State& state) {
  const Document document = make_document(1 << 20);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto written = tessel::gocompat::json::to_vec_indent(document);
    // The same document is written each time, so the size from the last round stands for all
    // rounds in the total below.
    bytes = written->size();
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
  state.counters["output_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ToVecIndent)->Unit(benchmark::kMillisecond);

// Writes the same document as BM_ToVecIndent but without indentation, so comparing the times per
// round shows what the indented form adds.
void BM_CompactPass(benchmark::State& state) {
  const Document document = make_document(1 << 20);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto written = tessel::gocompat::json::to_vec_compact(document);
    bytes = written->size();
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_CompactPass)->Unit(benchmark::kMillisecond);

void BM_IndentPass(benchmark::State& state) {
  // The compact text is made once, outside the timed loop, which leaves only the indenting to be
  // measured; value() throws if that writing failed.
  const std::string compact =
      tessel::gocompat::json::to_vec_compact(make_document(1 << 20)).value();
  for (auto _ : state) {
    std::string indented = tessel::gocompat::json::indent(compact);
    benchmark::DoNotOptimize(indented);
  }
  // Counts the compact input, whereas BM_ToVecIndent counts its longer, indented output. Compare
  // the two by time per round, not by bytes per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(compact.size() * state.iterations()));
}
BENCHMARK(BM_IndentPass)->Unit(benchmark::kMillisecond);

}  // namespace
