// A realistic data folder for the codec benchmarks: every stored record kind in its place, with
// the shapes a year of use leaves behind (rich-text content trees, checklists, attributes, times
// with nanoseconds and zone offsets, escaped and non-ASCII text, embedded images). Everything is
// drawn from one seeded generator, so a given task count always gives the same files, byte for
// byte, whichever build writes them.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/domain/actor.hpp"
#include "tessel/domain/attachment.hpp"
#include "tessel/domain/deadline.hpp"
#include "tessel/domain/meeting.hpp"
#include "tessel/domain/project.hpp"
#include "tessel/domain/reminder.hpp"
#include "tessel/domain/standup.hpp"
#include "tessel/domain/status.hpp"
#include "tessel/domain/task.hpp"
#include "tessel/domain/task_group.hpp"
#include "tessel/domain/thread.hpp"
#include "tessel/domain/topic.hpp"
#include "tessel/domain/wiki.hpp"
#include "tessel/gocompat/data_url.hpp"
#include "tessel/gocompat/json/any.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/gocompat/json/raw_json.hpp"
#include "tessel/gocompat/json/ser.hpp"

namespace tessel::bench {

using domain::GoTime;
using gocompat::json::GoAny;

// The reference file of a project's attachments, as the attachment store reads and writes it.
using AttachmentReferences =
    std::optional<std::map<std::string, std::vector<domain::AttachmentReference>, std::less<>>>;

// How many records of each kind a folder holds, all derived from the number of tasks.
struct FolderShape {
  // The default of 10,000 tasks gives 32 projects, 2,600 wiki pages, 250 actors, 150 deadlines and
  // 96 task groups.
  int tasks = 10'000;
  // The number of projects; 0 derives it from the number of tasks.
  int project_count = 0;

  int projects() const { return project_count > 0 ? project_count : 12 + tasks / 500; }
  // These counts multiply before dividing, because tasks / 100 first would drop the remainder. The
  // result is still rounded down, so small folders lose whole kinds: 50 tasks give 13 wiki pages,
  // 1 actor and 0 deadlines.
  int wiki_pages() const { return tasks * 26 / 100; }
  int standups() const { return tasks * 24 / 100; }
  int meetings() const { return tasks * 7 / 100; }
  int reminders() const { return tasks * 6 / 100; }
  int actors() const { return tasks * 25 / 1000; }
  int deadlines() const { return tasks * 15 / 1000; }
  int topics() const { return tasks * 5 / 100; }
  int threads() const { return tasks * 4 / 100; }
  int messages() const { return tasks * 15 / 100; }
  int attachments() const { return tasks * 3 / 100; }
  int task_groups() const { return 3 * projects(); }
  // Matches the number of names in FolderGenerator::status, so each name is used once.
  int statuses() const { return 8; }
};

// Draws the ids and records of one folder and writes them. A second write_all on the same object
// would append more ids and carry on the random sequence, so two equal folders need two fresh
// objects with the same shape.
class FolderGenerator {
 public:
  FolderGenerator(std::filesystem::path root, FolderShape shape)
      : root_(std::move(root)), shape_(shape) {}

  // Writes the whole folder; returns false when a record cannot be encoded or a file written.
  bool write_all() {
    // The ids of all record kinds that others refer to are drawn before the first record, so a
    // record can name one whose file comes later, as a task does with a task it depends on. The
    // order of these loops is part of the output: moving one changes the ids and the draws after
    // it.
    for (int i = 0; i < shape_.projects(); ++i) project_ids_.push_back(uuid());
    for (int i = 0; i < shape_.statuses(); ++i) status_ids_.push_back(uuid());
    for (int i = 0; i < shape_.task_groups(); ++i) group_ids_.push_back(uuid());
    for (int i = 0; i < shape_.wiki_pages(); ++i) wiki_ids_.push_back(uuid());
    for (int i = 0; i < shape_.tasks; ++i) task_ids_.push_back(uuid());
    for (int i = 0; i < shape_.deadlines(); ++i) deadline_ids_.push_back(uuid());
    for (int i = 0; i < shape_.actors(); ++i) actor_ids_.push_back(uuid());
    for (int i = 0; i < shape_.topics(); ++i) topic_ids_.push_back(uuid());
    for (int i = 0; i < shape_.threads(); ++i) thread_ids_.push_back(uuid());

    for (int i = 0; i < shape_.projects(); ++i) {
      if (!put(project_ids_[i], "project.json", project(i))) return false;
    }
    for (int i = 0; i < shape_.statuses(); ++i) {
      if (!put("statuses", status_ids_[i] + ".json", status(i))) return false;
    }
    for (int i = 0; i < shape_.task_groups(); ++i) {
      if (!put("task_groups", group_ids_[i] + ".json", task_group(i))) return false;
    }
    for (int i = 0; i < shape_.tasks; ++i) {
      if (!put("tasks", task_ids_[i] + ".json", task(i))) return false;
    }
    // A reminder has no id drawn in advance, since no other record refers to it. Its id is drawn
    // inside reminder(), so the record is kept in a variable to name its file.
    for (int i = 0; i < shape_.reminders(); ++i) {
      domain::Reminder record = reminder();
      if (!put("reminders", record.id + ".json", record)) return false;
    }
    // From here on the records go beneath their project's folder. The project is drawn while the
    // record is built, so the path can only be formed afterwards.
    for (int i = 0; i < shape_.wiki_pages(); ++i) {
      domain::WikiPage record = wiki_page(i);
      if (!put(record.project_id + "/wiki", record.id + ".json", record)) return false;
    }
    for (int i = 0; i < shape_.standups(); ++i) {
      domain::Standup record = standup();
      if (!put(record.project_id + "/standups", record.id + ".json", record)) return false;
    }
    for (int i = 0; i < shape_.meetings(); ++i) {
      domain::MeetingNote record = meeting();
      if (!put(record.project_id + "/meetings", record.id + ".json", record)) return false;
    }
    for (int i = 0; i < shape_.actors(); ++i) {
      domain::Actor record = actor(i);
      if (!put(record.project_id + "/actors", record.id + ".json", record)) return false;
    }
    for (int i = 0; i < shape_.deadlines(); ++i) {
      domain::Deadline record = deadline(i);
      if (!put(record.project_id + "/deadlines", record.id + ".json", record)) return false;
    }
    // Topics have to come before threads, and threads before messages: topic() notes its project
    // in topic_project_, and thread() copies it into thread_project_. In another order the lookup
    // would insert an empty project id, and the folder "/threads", being an absolute path, would
    // replace root_ in put.
    for (int i = 0; i < shape_.topics(); ++i) {
      domain::Topic record = topic(i);
      if (!put(record.project_id + "/topics", record.id + ".json", record)) return false;
    }
    for (int i = 0; i < shape_.threads(); ++i) {
      domain::Thread record = thread(i);
      if (!put(topic_project_[record.topic_id] + "/threads", record.id + ".json", record)) {
        return false;
      }
    }
    for (int i = 0; i < shape_.messages(); ++i) {
      domain::Message record = message();
      if (!put(thread_project_[record.thread_id] + "/messages", record.id + ".json", record)) {
        return false;
      }
    }
    // Gathers the references of all attachments by project first, because put truncates its file
    // and refs.json holds a whole project's references at once. A project without attachments gets
    // no entry here and so no refs.json.
    std::map<std::string, AttachmentReferences> references;
    for (int i = 0; i < shape_.attachments(); ++i) {
      domain::Attachment record = attachment();
      // Only the metadata record is written under this name; the picture it describes gets no
      // file.
      const std::string name = record.id + ".png.meta.json";
      if (!put(record.project_id + "/attachments", name, record)) return false;
      auto& project_references = references[record.project_id];
      // A new map entry starts as an empty optional, which must be given a map before it is
      // dereferenced below.
      if (!project_references) project_references.emplace();
      // Gives one to three references, each to a wiki page drawn on its own, so the same page can
      // appear twice.
      const std::size_t uses = 1 + pick(3);
      for (std::size_t use = 0; use < uses; ++use) {
        (*project_references)[record.id].push_back(
            domain::AttachmentReference{record.id, "wiki", wiki_ids_[pick(wiki_ids_.size())]});
      }
    }
    for (const auto& [project_id, project_references] : references) {
      if (!put(project_id + "/attachments", "refs.json", project_references)) return false;
    }
    return true;
  }

 private:
  // Encodes the record before touching the disk, so one that cannot be encoded leaves neither a
  // file nor a new folder. A folder that already exists is no error for create_directories, which
  // lets put be called for each record without checking.
  template <typename Record>
  bool put(const std::string& folder, const std::string& name, const Record& record) {
    auto bytes = gocompat::json::to_vec_indent(record);
    if (!bytes) return false;
    const std::filesystem::path directory = root_ / folder;
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) return false;
    std::ofstream file(directory / name, std::ios::binary | std::ios::trunc);
    file.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    return static_cast<bool>(file);
  }

  // ---- Draws ----

  std::size_t pick(std::size_t count) { return static_cast<std::size_t>(random_() % count); }
  // pick(100) gives 0 to 99, so chance(30) holds for 0 to 29. It uses up one draw whatever the
  // answer, so adding or removing a call shifts all draws after it.
  bool chance(int percent) { return pick(100) < static_cast<std::size_t>(percent); }

  // Builds the version 4 form: i counts hex digits without the dashes, digit 12 is a fixed 4, and
  // digit 16 comes from kHex[8] to kHex[11], which are 8, 9, a and b.
  std::string uuid() {
    static constexpr std::string_view kHex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 32; ++i) {
      if (i == 8 || i == 12 || i == 16 || i == 20) out += '-';
      if (i == 12) {
        out += '4';
      } else if (i == 16) {
        out += kHex[8 + pick(4)];
      } else {
        out += kHex[pick(16)];
      }
    }
    return out;
  }

  // A time in 2023 to 2025 as a desktop clock takes it: nanoseconds, mostly a European offset.
  GoTime time() {
    // One and two hours ahead are listed twice, so each has two chances in six, while UTC and five
    // hours behind have one each.
    static constexpr std::int32_t kOffsets[] = {3600, 7200, 3600, 7200, 0, -18000};
    const std::int64_t seconds = 1'672'531'200 + static_cast<std::int64_t>(pick(94'000'000));
    std::uint32_t nanos = static_cast<std::uint32_t>(pick(1'000'000'000));
    // The overrides give some times whole milliseconds and some no fraction at all, so that
    // fractions of different lengths get encoded. The second check can replace the outcome of the
    // first.
    if (chance(10)) nanos = static_cast<std::uint32_t>(pick(1000)) * 1'000'000;
    if (chance(5)) nanos = 0;
    return GoTime{seconds, nanos, kOffsets[pick(std::size(kOffsets))]};
  }

  // Takes only the nanoseconds from a fresh time(). The seconds become those of from plus 0 to
  // 2,999,999, a little under 35 days, and the offset is copied so both times are in the same
  // zone.
  GoTime later(const GoTime& from) {
    GoTime out = time();
    out.seconds = from.seconds + static_cast<std::int64_t>(pick(3'000'000));
    out.offset = from.offset;
    return out;
  }

  // Among the plain words are accented letters, symbols, an emoji, quotes, angle brackets and an
  // ampersand, so the texts built from them exercise string escaping and multi-byte characters.
  // Adding or removing an entry changes which word each draw gives.
  std::string word() {
    static constexpr std::string_view kWords[] = {
        "the",      "plan",      "review",  "team",      "release", "budget",   "design",
        "draft",    "customer",  "meeting", "follow-up", "notes",   "api",      "backend",
        "migrate",  "schema",    "report",  "quarter",   "numbers", "check",    "with",
        "for",      "and",       "to",      "of",        "a",       "in",       "on",
        "café",     "Zürich",    "naïve",   "résumé",    "—",       "→",        "✓",
        "😀",        "\"draft\"", "<b>",     "R&D",       "v2.1",    "50%",      "Q3/Q4",
        "deadline", "feedback",  "ship",    "test",      "server",  "client",   "page",
        "search",   "index",     "cache",   "latency",   "users",   "invoice",  "contract",
        "sprint",   "roadmap",   "launch",  "metrics",   "support", "ticket",   "onboarding",
        "hiring",   "policy",    "vendor",  "training",  "audit",   "security", "login",
        "update",   "status",    "weekly",  "monthly",   "goals",   "risks",    "owner",
        "tasks",    "is",        "are",     "we",        "need",    "should",   "will",
        "before",   "after",     "next",    "week",      "Monday",  "Friday",   "agree"};
    return std::string(kWords[pick(std::size(kWords))]);
  }

  // Both bounds are included: words(2, 7) adds pick(6), which is 0 to 5, to 2. A low of 0 can give
  // an empty string, and high must not be below low, as the subtraction is unsigned.
  std::string words(std::size_t low, std::size_t high) {
    std::string out;
    const std::size_t count = low + pick(high - low + 1);
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) out += ' ';
      out += word();
    }
    return out;
  }

  std::string title() {
    std::string out = words(2, 7);
    // The text has at least two words, so out[0] exists. The cast is needed because toupper is
    // undefined for negative char values. In the default "C" locale the first byte of a multi-byte
    // character is left alone, so the UTF-8 stays whole.
    out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
  }

  // ---- Rich text (the node form kept in a content group's "nodes") ----

  GoAny text_run() {
    GoAny::Object run;
    run["type"] = GoAny::string("urn:hd:node:rtt:text");
    run["text"] = GoAny::string(words(1, 14) + (chance(30) ? ". " : " "));
    GoAny::Array marks;
    if (chance(20)) marks.push_back(mark("bold"));
    if (chance(10)) marks.push_back(mark("italic"));
    // The marks array is stored even when it is empty, so a run without formatting still has the
    // key.
    run["marks"] = GoAny::array(std::move(marks));
    return GoAny::object(std::move(run));
  }

  GoAny mark(std::string type) {
    GoAny::Object out;
    out["type"] = GoAny::string(std::move(type));
    return GoAny::object(std::move(out));
  }

  GoAny mention(std::string type, const std::string& id) {
    GoAny::Object attrs;
    attrs["id"] = GoAny::string(id);
    // The label is a fresh random title, not the title of the record the id points to.
    attrs["label"] = GoAny::string(title());
    GoAny::Object out;
    out["type"] = GoAny::string(std::move(type));
    out["attrs"] = GoAny::object(std::move(attrs));
    return GoAny::object(std::move(out));
  }

  GoAny block(std::string type, GoAny::Array children) {
    GoAny::Object out;
    out["type"] = GoAny::string(std::move(type));
    out["children"] = GoAny::array(std::move(children));
    return GoAny::object(std::move(out));
  }

  GoAny paragraph() {
    GoAny::Array runs;
    const std::size_t count = 1 + pick(4);
    for (std::size_t i = 0; i < count; ++i) runs.push_back(text_run());
    // The ids come from the lists write_all fills at its start, so a mention can point to a page
    // or task whose file is not yet written.
    if (chance(15)) runs.push_back(mention("urn:hd:node:rtt:wiki-mention", pick_of(wiki_ids_)));
    if (chance(8)) runs.push_back(mention("urn:hd:node:rtt:task-mention", pick_of(task_ids_)));
    return block("urn:hd:node:rtt:paragraph", std::move(runs));
  }

  GoAny rich_text(std::size_t low, std::size_t high) {
    GoAny::Array blocks;
    const std::size_t count = low + pick(high - low + 1);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t kind = pick(10);
      if (kind == 0) {
        GoAny heading = block("urn:hd:node:rtt:heading", GoAny::Array{text_run()});
        GoAny::Object attrs;
        // Headings get level 2 or 3. The attrs are added through as_object because block() sets
        // only the type and the children.
        attrs["level"] = GoAny::number(static_cast<double>(2 + pick(2)));
        (*heading.as_object())["attrs"] = GoAny::object(std::move(attrs));
        blocks.push_back(std::move(heading));
      } else if (kind <= 2) {
        GoAny::Array items;
        const std::size_t count_items = 2 + pick(4);
        for (std::size_t j = 0; j < count_items; ++j) {
          items.push_back(block("urn:hd:node:rtt:list-item", GoAny::Array{paragraph()}));
        }
        blocks.push_back(
            block(kind == 1 ? "urn:hd:node:rtt:bullet-list" : "urn:hd:node:rtt:todo-list",
                  std::move(items)));
      } else {
        blocks.push_back(paragraph());
      }
    }
    return GoAny::array(std::move(blocks));
  }

  // ---- Content trees: a block node, its content group, and a few plain nodes ----

  domain::Node node(std::string type, const std::string& context_id, std::string context_type,
                    std::optional<std::string> parent_id, std::int64_t position,
                    const GoTime& created) {
    domain::Node out;
    out.id = uuid();
    out.type = std::move(type);
    out.parent_id = std::move(parent_id);
    out.context_id = context_id;
    out.context_type = domain::Closed<domain::ContextType>(std::move(context_type));
    out.position = position;
    // The chance is drawn before the list is checked, so a folder without actors uses the same
    // number of draws here; the check then keeps pick from getting a count of zero.
    if (chance(20) && !actor_ids_.empty()) out.actor_id = pick_of(actor_ids_);
    out.created_at = created;
    out.updated_at = later(created);
    return out;
  }

  // Returns a flat list in which the tree exists only through parent ids: the block node has no
  // parent, and the content group and up to two checklist nodes name it as theirs. For the kind
  // "wiki" the first two types are urn:hd:node:wiki-block and urn:hd:node:wiki-content-group.
  domain::NodeList content_tree(std::string_view kind, const std::string& context_id,
                                const GoTime& created, std::size_t low, std::size_t high) {
    const std::string prefix = "urn:hd:node:" + std::string(kind);
    domain::NodeList nodes;
    domain::Node top =
        node(prefix + "-block", context_id, std::string(kind), std::nullopt, 0, created);
    // Sets an empty map instead of leaving the content unset, so the block node has content with
    // no entries.
    top.content = domain::AttributeMap{};
    domain::Node group =
        node(prefix + "-content-group", context_id, std::string(kind), top.id, 1024, created);
    group.content = domain::AttributeMap{};
    (*group.content)["nodes"] = rich_text(low, high);
    // Copied before top is moved into the list, since the checklist nodes below still need the id
    // as their parent.
    const std::string top_id = top.id;
    nodes.push_back(std::move(top));
    nodes.push_back(std::move(group));
    const std::size_t extra = pick(3);
    for (std::size_t i = 0; i < extra; ++i) {
      domain::Node item = node("urn:hd:node:checklist", context_id, std::string(kind), top_id,
                               static_cast<std::int64_t>(2048 * (i + 2)), created);
      item.content = domain::AttributeMap{};
      (*item.content)["checked"] = GoAny::boolean(chance(50));
      (*item.content)["label"] = GoAny::string(title());
      nodes.push_back(std::move(item));
    }
    return nodes;
  }

  template <typename Ids>
  const std::string& pick_of(const Ids& ids) {
    // The list must not be empty. With 67 tasks or more all the id lists have an entry, deadlines
    // being the last to get one (67 * 15 / 1000 = 1).
    return ids[pick(ids.size())];
  }

  // A small picture as a real PNG file, so the window decodes a project's image as it would a
  // person's: a square of 32 to 96 pixels, a gradient between two colours with a disc in a third.
  // The pixels are stored uncompressed (zlib's stored blocks), which keeps the file at the size of
  // a photo's thumbnail without a compressor.
  std::string picture() {
    const std::size_t side = 32 + pick(65);
    std::array<std::uint8_t, 9> colours{};
    for (auto& channel : colours) channel = static_cast<std::uint8_t>(pick(256));
    // The centre can fall anywhere in the square, so the disc may be cut off at an edge. The
    // radius is 5 to 14 for a side of 32 and 16 to 47 for a side of 96.
    const std::size_t cx = pick(side), cy = pick(side), radius = side / 6 + pick(side / 3);
    std::string pixels;
    // Each row takes one filter byte and three bytes a pixel. The largest picture, with a side of
    // 96, has 96 * 289 = 27,744 bytes and so fits in one stored block below.
    pixels.reserve(side * (1 + 3 * side));
    for (std::size_t y = 0; y < side; ++y) {
      pixels += '\0';  // no filter on the row
      for (std::size_t x = 0; x < side; ++x) {
        // The smaller value is subtracted from the larger because these are unsigned and a
        // negative difference would wrap round.
        const std::size_t dx = x > cx ? x - cx : cx - x, dy = y > cy ? y - cy : cy - y;
        const bool in_disc = dx * dx + dy * dy <= radius * radius;
        for (std::size_t c = 0; c < 3; ++c) {
          // The two weights add up to 2 * side, so the mix stays between the two colours and fits
          // in a byte. At x = y = 0 it is the first colour alone; for a side of 32, x = y = 16
          // weighs both by 32 and gives their average.
          const std::size_t mix =
              (colours[c] * (2 * side - x - y) + colours[3 + c] * (x + y)) / (2 * side);
          pixels += static_cast<char>(in_disc ? colours[6 + c] : mix);
        }
      }
    }
    std::string zlib = "\x78\x01";
    for (std::size_t at = 0; at < pixels.size(); at += 65'535) {
      const std::size_t length = std::min<std::size_t>(65'535, pixels.size() - at);
      // A stored block starts with a byte that marks the last block, then its length and the
      // complement of that length, both low byte first. A length of 27,744 (0x6c60) gives 60 6c 9f
      // 93.
      zlib += static_cast<char>(at + length == pixels.size() ? 1 : 0);
      zlib += static_cast<char>(length & 0xff);
      zlib += static_cast<char>(length >> 8);
      zlib += static_cast<char>(~length & 0xff);
      zlib += static_cast<char>((~length >> 8) & 0xff);
      zlib.append(pixels, at, length);
    }
    // The Adler-32 checksum that ends a zlib stream covers the raw pixel bytes, not the block
    // headers. The remainder keeps each sum within 16 bits, so the two can be packed into one
    // 32-bit value.
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : pixels) {
      a = (a + byte) % 65'521;
      b = (b + a) % 65'521;
    }
    append_big_endian(zlib, (b << 16) | a);
    std::string header;
    append_big_endian(header, static_cast<std::uint32_t>(side));
    append_big_endian(header, static_cast<std::uint32_t>(side));
    // The length is passed because the literal contains zero bytes: without it the string would
    // end after two bytes, and the header would be shorter than the 13 bytes IHDR needs.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits a channel, RGB, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    append_chunk(png, "IHDR", header);
    append_chunk(png, "IDAT", zlib);
    append_chunk(png, "IEND", "");
    return png;
  }

  static void append_big_endian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
  }

  static void append_chunk(std::string& out, std::string_view type, std::string_view data) {
    append_big_endian(out, static_cast<std::uint32_t>(data.size()));
    // The checksum starts here, after the length field: a PNG chunk's CRC covers its type and
    // data, while its length counts the data alone.
    const std::size_t start = out.size();
    out += type;
    out += data;
    std::uint32_t crc = 0xffff'ffffU;
    for (std::size_t i = start; i < out.size(); ++i) {
      crc ^= static_cast<unsigned char>(out[i]);
      // Handles one bit at a time without a branch: 0 - (crc & 1) is all ones when the low bit is
      // set and zero otherwise, so the polynomial is applied only for a set bit.
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb8'8320U & (0U - (crc & 1U)));
    }
    append_big_endian(out, ~crc);
  }

  // ---- Records ----

  domain::Project project(int index) {
    domain::Project out;
    out.id = project_ids_[index];
    out.name = title();
    if (chance(50)) {
      out.image_data_url = gocompat::data_url::data_url("image/png", picture());
    }
    // This is a new id that is not in deadline_ids_, so it matches none of the deadline files
    // written here.
    if (chance(30)) out.deadline_id = uuid();
    // Starts from an empty list instead of an unset one, so the field is present even when none of
    // the five sections is drawn.
    out.sections = std::vector<domain::Closed<domain::ProjectSection>>{};
    for (std::string_view section : {"wiki", "meetings", "topics", "actors", "deadlines"}) {
      if (chance(70)) out.sections->emplace_back(std::string(section));
    }
    out.created_at = time();
    out.updated_at = later(out.created_at);
    out.nodes = content_tree("project", out.id, out.created_at, 2, 6);
    return out;
  }

  domain::Status status(int index) {
    static constexpr std::string_view kNames[] = {"Backlog", "To do",   "In progress", "Review",
                                                  "Blocked", "Testing", "Done",        "Archived"};
    return domain::Status{status_ids_[index], std::string(kNames[index % 8])};
  }

  domain::TaskGroup task_group(int index) {
    // Groups are dealt out in turn, and with three times as many groups as projects each project
    // gets exactly three.
    return domain::TaskGroup{group_ids_[index], project_ids_[index % project_ids_.size()], title()};
  }

  domain::Task task(int index) {
    static constexpr std::string_view kPriorities[] = {"urgent", "high", "normal",
                                                       "normal", "low",  "none"};
    domain::Task out;
    out.id = task_ids_[index];
    // The project, deadline, group and dependencies are drawn independently of each other, so a
    // task's group or deadline can belong to another project. Code that reads this folder cannot
    // rely on them agreeing.
    out.project_id = pick_of(project_ids_);
    if (chance(10)) out.deadline_id = pick_of(deadline_ids_);
    if (chance(15)) {
      out.context_id = pick_of(wiki_ids_);
      out.context_type = "wiki";
      out.node_id = uuid();
    }
    if (chance(80)) out.group_id = pick_of(group_ids_);
    if (chance(90)) out.status_id = pick_of(status_ids_);
    out.priority = domain::Closed<domain::TaskPriority>(
        std::string(kPriorities[pick(std::size(kPriorities))]));
    if (chance(20)) {
      const std::size_t count = 1 + pick(3);
      for (std::size_t i = 0; i < count; ++i) out.depends_on.push_back(pick_of(task_ids_));
    }
    out.title = title();
    // The added fraction is at most 999 / 7, about 142.7, which is below the step of 1024, so
    // positions still rise with the index. Dividing by 7 gives numbers with long decimal
    // expansions to encode and decode.
    out.position = 1024.0 * (index + 1) + (chance(20) ? static_cast<double>(pick(1000)) / 7 : 0);
    if (chance(40)) {
      const std::size_t count = 1 + pick(6);
      for (std::size_t i = 0; i < count; ++i) {
        // Values in a braced list are evaluated from left to right, so these three draws happen in
        // the same order with any compiler.
        out.checklist.push_back(domain::ChecklistItem{uuid(), title(), chance(40)});
      }
    }
    out.created_at = time();
    out.updated_at = later(out.created_at);
    if (chance(50)) out.started_at = later(out.created_at);
    // Counted from the update time, so its seconds are not before those of updated_at. It is drawn
    // apart from started_at, so a task can be done without a start time.
    if (chance(30)) out.done_at = later(out.updated_at);
    if (chance(50)) {
      out.attributes["estimate"] = GoAny::number(static_cast<double>(1 + pick(13)));
      out.attributes["source"] = GoAny::string(chance(50) ? "import" : "board");
      if (chance(50)) {
        out.attributes["labels"] =
            GoAny::array(GoAny::Array{GoAny::string(word()), GoAny::string(word())});
      }
      if (chance(20)) out.attributes["points"] = GoAny::number(0.5 * (1 + pick(16)));
    }
    if (chance(40)) out.nodes = content_tree("task", out.id, out.created_at, 1, 4);
    return out;
  }

  domain::Reminder reminder() {
    domain::Reminder out;
    out.id = uuid();
    if (chance(70)) out.project_id = pick_of(project_ids_);
    if (chance(50)) {
      out.context_id = pick_of(task_ids_);
      out.context_type = domain::Closed<domain::ContextType>("task");
      // A node id is drawn only when there is a context task, so a reminder without a context has
      // no node either.
      if (chance(50)) out.node_id = uuid();
    }
    out.message = words(3, 12);
    out.created_at = time();
    out.trigger_at = later(out.created_at);
    out.dismissed = chance(40);
    return out;
  }

  domain::WikiPage wiki_page(int index) {
    domain::WikiPage out;
    out.id = wiki_ids_[index];
    out.project_id = pick_of(project_ids_);
    // The parent is drawn from the pages before this one, so the parent links cannot form a cycle
    // and page 0 has no parent. The index > 0 check also keeps pick from a count of zero.
    if (index > 0 && chance(60)) out.parent_page_id = wiki_ids_[pick(index)];
    out.title = title();
    out.position = 1024 * static_cast<std::int64_t>(pick(40));
    out.created_at = time();
    out.updated_at = later(out.created_at);
    out.nodes = content_tree("wiki", out.id, out.created_at, 3, 16);
    return out;
  }

  domain::Standup standup() {
    domain::Standup out;
    out.id = uuid();
    out.project_id = pick_of(project_ids_);
    out.created_at = time();
    out.updated_at = later(out.created_at);
    // Derived from the creation time instead of being drawn, so the day agrees with created_at.
    out.day = domain::Day::of(out.created_at);
    out.nodes = content_tree("standup", out.id, out.created_at, 2, 8);
    return out;
  }

  domain::MeetingNote meeting() {
    domain::MeetingNote out;
    out.id = uuid();
    out.project_id = pick_of(project_ids_);
    out.title = title();
    out.date = time();
    // The times are chained from the meeting's date to the creation and then the update, so their
    // seconds do not run backwards.
    out.created_at = later(out.date);
    out.updated_at = later(out.created_at);
    out.nodes = content_tree("meeting", out.id, out.created_at, 3, 14);
    return out;
  }

  domain::Actor actor(int index) {
    domain::Actor out;
    out.id = actor_ids_[index];
    out.project_id = pick_of(project_ids_);
    out.name = word();
    out.last_name = title();
    if (chance(70)) {
      // The attributes are optional, so a map has to be created before the entries are set; three
      // actors in ten are left without one.
      out.attributes.emplace();
      (*out.attributes)["email"] = GoAny::string(word() + "@example.org");
      (*out.attributes)["role"] = GoAny::string(words(1, 3));
      if (chance(30)) (*out.attributes)["phone"] = GoAny::string("+41 44 668 18 00");
    }
    out.created_at = time();
    out.updated_at = later(out.created_at);
    return out;
  }

  domain::Deadline deadline(int index) {
    domain::Deadline out;
    out.id = deadline_ids_[index];
    out.project_id = pick_of(project_ids_);
    out.name = title();
    out.created_at = time();
    out.date = later(out.created_at);
    out.description = words(0, 30);
    out.done = chance(30);
    return out;
  }

  domain::Topic topic(int index) {
    domain::Topic out;
    out.id = topic_ids_[index];
    out.project_id = pick_of(project_ids_);
    topic_project_[out.id] = out.project_id;
    out.name = title();
    out.description = words(5, 40);
    if (chance(70)) {
      // The blocks are encoded here and kept as raw JSON. If the encoding fails, the topic is
      // still written, only without description_nodes.
      auto text = gocompat::json::to_vec_compact(rich_text(1, 6));
      if (text) out.description_nodes = gocompat::json::RawJson(std::move(*text));
    }
    // Drawn once and used twice, so a topic has a resolution exactly when its state is closed.
    const bool closed = chance(30);
    out.state = domain::Closed<domain::TopicState>(closed ? "closed" : "open");
    if (closed) out.resolution = words(3, 20);
    out.created_at = time();
    out.updated_at = later(out.created_at);
    if (chance(30)) out.nodes = content_tree("topic", out.id, out.created_at, 1, 5);
    const std::size_t links = pick(4);
    for (std::size_t i = 0; i < links; ++i) {
      out.links.push_back(domain::TopicLink{uuid(), out.id, pick_of(wiki_ids_),
                                            domain::Closed<domain::TopicLinkType>("wiki"),
                                            title()});
    }
    return out;
  }

  domain::Thread thread(int index) {
    domain::Thread out;
    out.id = thread_ids_[index];
    out.topic_id = pick_of(topic_ids_);
    // Reads the entry topic() made for this topic and passes the project on to the messages, which
    // know only their thread.
    thread_project_[out.id] = topic_project_[out.topic_id];
    out.name = title();
    out.created_at = time();
    return out;
  }

  // A message body is the editor's document as JSON text, so it is stored full of escapes.
  domain::Message message() {
    domain::Message out;
    out.id = uuid();
    out.thread_id = pick_of(thread_ids_);
    GoAny::Array paragraphs;
    const std::size_t count = 1 + pick(4);
    for (std::size_t i = 0; i < count; ++i) {
      GoAny::Object text;
      text["type"] = GoAny::string("text");
      text["text"] = GoAny::string(words(3, 25));
      GoAny::Object paragraph;
      paragraph["type"] = GoAny::string("paragraph");
      paragraph["content"] = GoAny::array(GoAny::Array{GoAny::object(std::move(text))});
      paragraphs.push_back(GoAny::object(std::move(paragraph)));
    }
    GoAny::Object document;
    document["type"] = GoAny::string("doc");
    document["content"] = GoAny::array(std::move(paragraphs));
    // The document is encoded to text and stored as a string, so encoding the message escapes its
    // quotes a second time. If this first encoding fails, the body keeps its initial value.
    auto body = gocompat::json::to_vec_compact(GoAny::object(std::move(document)));
    if (body) out.body = std::move(*body);
    if (chance(80)) out.author = pick_of(actor_ids_);
    out.created_at = time();
    return out;
  }

  domain::Attachment attachment() {
    domain::Attachment out;
    out.id = uuid();
    out.project_id = pick_of(project_ids_);
    out.filename = word();
    // The second word is added in its own statement, so the order of the two draws does not depend
    // on how a compiler evaluates one expression.
    out.filename += " " + word() + ".png";
    out.mime_type = "image/png";
    // The size, from 1,000 to 4,000,999, and the 64 hash digits below are random and describe no
    // real bytes.
    out.size = static_cast<std::int64_t>(1000 + pick(4'000'000));
    static constexpr std::string_view kHex = "0123456789abcdef";
    for (int i = 0; i < 64; ++i) out.sha256 += kHex[pick(16)];
    out.created_at = time();
    return out;
  }

  std::filesystem::path root_;
  FolderShape shape_;
  // The fixed seed and the single generator make the output repeatable: the records take their
  // draws from this one sequence, so a change to one kind alters what is written after it.
  std::mt19937_64 random_{20'240'318};
  // Filled at the start of write_all and only read after that. The position in a list ties an id
  // to its record: project(i) takes project_ids_[i].
  std::vector<std::string> project_ids_, status_ids_, group_ids_, wiki_ids_, task_ids_,
      deadline_ids_, actor_ids_, topic_ids_, thread_ids_;
  // Map a topic id and a thread id to their project, which the thread and message records
  // themselves do not get here but their folders need.
  std::map<std::string, std::string> topic_project_, thread_project_;
};

}  // namespace tessel::bench
