#include "tessel/dto/descriptions.hpp"

#include <array>
#include <utility>

namespace tessel::dto {
namespace {

using Kind = DescribedType::Kind;

struct RecordInfo {
  Record record;
  std::string_view name;
  std::string_view module_path;
  std::string_view doc;
};

constexpr std::string_view kTasks = "tessel::dto::tasks";
constexpr std::string_view kContent = "tessel::dto::content";
constexpr std::string_view kTopics = "tessel::dto::topics";
constexpr std::string_view kAttachments = "tessel::dto::attachments";
constexpr std::string_view kData = "tessel::dto::data";
constexpr std::string_view kSettings = "tessel::dto::settings";
constexpr std::string_view kAtlassian = "tessel::dto::atlassian";

// Indexed by `Record`.
constexpr std::array<RecordInfo, kRecordCount> kRecords = {{
    {Record::LinkPreview, "LinkPreviewDto", kAtlassian,
     "The link preview as the page receives it, mirroring the earlier generation's record with "
     "its keys \"type\" and \"issueType\"; status and issue type are left out when empty. This "
     "record is the one place where the preview's wire shape is written."},
    {Record::Task, "TaskDto", kTasks, "Mirrors the workspace record Task."},
    {Record::ChecklistItem, "ChecklistItemDto", kTasks, "Mirrors ChecklistItem."},
    {Record::Project, "ProjectDto", kContent, "Mirrors Project."},
    {Record::Backlink, "BacklinkDto", kContent,
     "One source that mentions a wiki page: a union by \"kind\", each kind with only its own "
     "fields."},
    {Record::TaskGroup, "TaskGroupDto", kTasks, "Mirrors TaskGroup."},
    {Record::WikiPage, "WikiPageDto", kContent, "Mirrors WikiPage."},
    {Record::Status, "StatusDto", kTasks, "Mirrors Status."},
    {Record::MeetingNote, "MeetingNoteDto", kContent, "Mirrors MeetingNote."},
    {Record::Deadline, "DeadlineDto", kTasks, "Mirrors Deadline."},
    {Record::Actor, "ActorDto", kContent, "Mirrors Actor."},
    {Record::Reminder, "ReminderDto", kTasks, "Mirrors Reminder."},
    {Record::Node, "NodeDto", kContent, "Mirrors Node, with its children."},
    {Record::Standup, "StandupDto", kTasks, "Mirrors Standup."},
    {Record::NodeDefinition, "NodeDefinitionDto", kContent,
     "Mirrors NodeDefinition, without its validation."},
    {Record::CreateNodeRequest, "CreateNodeRequestDto", kContent,
     "Mirrors the earlier generation's create-node request; the page sends all six fields; "
     "parentId \"\" is a root, position -1 appends."},
    {Record::Content, "ContentDto", kContent,
     "A content map as the page sends it, null distinct from {}: a node's content, an actor's "
     "attributes."},
    {Record::Reference, "ReferenceDto", kTasks, "Where a deadline is mentioned."},
    {Record::SourceProject, "SourceProjectDto", kContent,
     "A source's project, as \"Linked from\" names it."},
    {Record::TaskProject, "TaskProjectDto", kContent,
     "A task's project: none, known, or one that no longer exists."},
    {Record::Topic, "TopicDto", kTopics,
     "Mirrors Topic; the description crosses as a raw JSON document, compacted, <>& escaped and "
     "its key order unchanged; the earlier generation's binding model typed it as a list of "
     "numbers."},
    {Record::TopicLink, "TopicLinkDto", kTopics, "Mirrors TopicLink."},
    {Record::Thread, "ThreadDto", kTopics, "Mirrors Thread."},
    {Record::Message, "MessageDto", kTopics, "Mirrors Message."},
    {Record::Attachment, "AttachmentDto", kAttachments, "Mirrors Attachment."},
    {Record::AttachmentReference, "AttachmentReferenceDto", kAttachments,
     "Mirrors AttachmentReference."},
    {Record::BackupInfo, "BackupInfoDto", kData,
     "One archive in the backups folder; the size is written as a JSON integer (64-bit) and typed "
     "as a plain number in the page's bindings, exact up to 2^53 bytes."},
    {Record::OverviewFilters, "OverviewFiltersDto", kSettings, ""},
    {Record::Progress, "ProgressDto", kData, "One step of a run, reported before it runs."},
    {Record::DueWindows, "DueWindowsDto", kSettings, ""},
    {Record::MigrationEvent, "MigrationEventDto", kData,
     "One migration:* event as a run's channel carries it, {name, payload}, with the earlier "
     "generation's event names and payloads; migration:refused is new."},
    {Record::Config, "ConfigDto", kSettings, ""},
    {Record::SettingsInfo, "SettingsInfoDto", kSettings, ""},
}};

const RecordInfo& info(Record record) { return kRecords[static_cast<std::size_t>(record)]; }

DescribedType simple(Kind kind) {
  return DescribedType{.kind = kind, .reference = {}, .elements = {}};
}
DescribedType text() { return simple(Kind::Text); }
DescribedType boolean() { return simple(Kind::Boolean); }
DescribedType integer32() { return simple(Kind::Integer32); }
DescribedType number() { return simple(Kind::OpaqueNumber); }
DescribedType map_of_any() { return simple(Kind::MapOfAny); }
DescribedType list_of(DescribedType element) {
  return DescribedType{.kind = Kind::List, .reference = {}, .elements = {std::move(element)}};
}

std::string camel_case(std::string_view declared) {
  std::string wire;
  bool upper = false;
  for (const char c : declared) {
    if (c == '_') {
      upper = true;
    } else {
      wire.push_back(upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
      upper = false;
    }
  }
  return wire;
}

// A field whose wire name is its declared name in camel case.
struct Field {
  FieldDescription description;

  Field(std::string_view declared, DescribedType type) {
    description.declared_name = std::string(declared);
    std::string wire = camel_case(declared);
    if (wire != declared) description.wire_name = std::move(wire);
    description.type = std::move(type);
  }
  Field& wire(std::string_view name) {
    description.wire_name = std::string(name);
    return *this;
  }
  Field& skip(SkipTest test) {
    description.optional = true;
    description.skip = test;
    return *this;
  }
  Field& replaced() {
    description.type_override = true;
    return *this;
  }
  operator FieldDescription() const { return description; }  // NOLINT(google-explicit-constructor)
};

TypeDescription record_shape(std::vector<FieldDescription> fields) {
  TypeDescription shape;
  shape.shape = TypeDescription::Shape::Record;
  shape.fields = std::move(fields);
  return shape;
}

VariantDescription variant(std::string_view name, std::vector<FieldDescription> fields) {
  VariantDescription result;
  result.declared_name = std::string(name);
  result.named_fields = !fields.empty();
  for (auto& field : fields) field.wire_name.reset();
  result.fields = std::move(fields);
  return result;
}

VariantDescription payload_variant(std::string_view name, std::string_view wire,
                                   std::optional<DescribedType> payload, std::string_view doc) {
  VariantDescription result;
  result.declared_name = std::string(name);
  result.wire_name = std::string(wire);
  if (payload) result.fields.push_back(Field("", std::move(*payload)));
  result.doc = std::string(doc);
  return result;
}

TypeDescription build_shape(TypeCollection& types, Record record) {
  const auto absent = SkipTest::WhenAbsent;
  const auto empty_list = SkipTest::WhenListEmpty;
  const auto nodes = [&] { return list_of(types.describe(Record::Node)); };
  switch (record) {
    case Record::LinkPreview:
      return record_shape(
          {Field("kind", text()).wire("type"), Field("title", text()), Field("subtitle", text()),
           Field("status", text()).skip(SkipTest::WhenTextEmpty),
           Field("issue_type", text()).skip(SkipTest::WhenTextEmpty), Field("url", text())});
    case Record::Task: {
      std::vector<FieldDescription> fields = {Field("id", text()), Field("project_id", text())};
      for (const auto* name :
           {"deadline_id", "node_id", "context_id", "context_type", "group_id", "status_id"}) {
        fields.push_back(Field(name, text()).skip(absent).replaced());
      }
      for (FieldDescription field :
           {Field("priority", text()).replaced(),
            Field("depends_on", list_of(text())).skip(empty_list), Field("title", text()),
            Field("position", number()).replaced(),
            Field("checklist", list_of(types.describe(Record::ChecklistItem))).skip(empty_list),
            Field("started_at", text()).skip(absent).replaced(),
            Field("done_at", text()).skip(absent).replaced(),
            Field("attributes", map_of_any()).skip(SkipTest::WhenMapEmpty).replaced(),
            Field("nodes", nodes()).skip(empty_list).replaced(),
            Field("created_at", text()).replaced(), Field("updated_at", text()).replaced()}) {
        fields.push_back(std::move(field));
      }
      return record_shape(std::move(fields));
    }
    case Record::ChecklistItem:
      return record_shape({Field("id", text()), Field("text", text()), Field("done", boolean())});
    case Record::Project:
      return record_shape({Field("id", text()), Field("name", text()),
                           Field("image_data_url", text()).skip(SkipTest::WhenTextEmpty),
                           Field("deadline_id", text()).skip(absent).replaced(),
                           Field("sections", list_of(text())).replaced(),
                           Field("nodes", nodes()).skip(empty_list).replaced(),
                           Field("created_at", text()).replaced(),
                           Field("updated_at", text()).replaced()});
    case Record::Backlink: {
      const auto source = [&] { return Field("project", types.describe(Record::SourceProject)); };
      TypeDescription shape;
      shape.shape = TypeDescription::Shape::TaggedUnion;
      shape.variants = {
          variant("Page", {Field("id", text()), Field("title", text()), source()}),
          variant("Meeting", {Field("id", text()), Field("title", text()), source()}),
          variant("Topic", {Field("id", text()), Field("name", text()), source()}),
          variant("Thread", {Field("thread_id", text()), Field("name", text()),
                             Field("topic_id", text()), Field("topic_name", text()), source()}),
          variant("Task", {Field("id", text()), Field("title", text()),
                           Field("project", types.describe(Record::TaskProject))}),
          variant("Standup", {Field("day", text()).replaced(), source()}),
          variant("Home", {source()}),
      };
      shape.variant_rename = "lowercase";
      shape.field_rename = "camelCase";
      shape.tag_key = "kind";
      return shape;
    }
    case Record::TaskGroup:
      return record_shape(
          {Field("id", text()), Field("project_id", text()), Field("name", text())});
    case Record::WikiPage:
      return record_shape({Field("id", text()), Field("project_id", text()),
                           Field("parent_page_id", text()).skip(absent).replaced(),
                           Field("title", text()), Field("position", number()).replaced(),
                           Field("created_at", text()).replaced(),
                           Field("updated_at", text()).replaced(),
                           Field("nodes", nodes()).skip(empty_list).replaced()});
    case Record::Status:
    case Record::SourceProject:  // a source's project has the very shape of a status
      return record_shape({Field("id", text()), Field("name", text())});
    case Record::MeetingNote:
      return record_shape({Field("id", text()), Field("project_id", text()), Field("title", text()),
                           Field("date", text()).replaced(), Field("created_at", text()).replaced(),
                           Field("updated_at", text()).replaced(),
                           Field("nodes", nodes()).skip(empty_list).replaced()});
    case Record::Deadline:
      return record_shape({Field("id", text()), Field("project_id", text()), Field("name", text()),
                           Field("date", text()).replaced(), Field("description", text()),
                           Field("done", boolean()), Field("created_at", text()).replaced()});
    case Record::Actor:
      return record_shape({Field("id", text()), Field("project_id", text()), Field("name", text()),
                           Field("last_name", text()), Field("attributes", map_of_any()).replaced(),
                           Field("created_at", text()).replaced(),
                           Field("updated_at", text()).replaced()});
    case Record::Reminder: {
      std::vector<FieldDescription> fields = {Field("id", text())};
      for (const auto* name : {"project_id", "node_id", "context_id", "context_type"}) {
        fields.push_back(Field(name, text()).skip(absent).replaced());
      }
      for (FieldDescription field :
           {Field("message", text()), Field("trigger_at", text()).replaced(),
            Field("dismissed", boolean()), Field("created_at", text()).replaced()}) {
        fields.push_back(std::move(field));
      }
      return record_shape(std::move(fields));
    }
    case Record::Node:
      return record_shape(
          {Field("id", text()), Field("node_type", text()).wire("type"),
           Field("parent_id", text()).skip(absent).replaced(), Field("context_id", text()),
           Field("context_type", text()).replaced(), Field("content", map_of_any()).replaced(),
           Field("position", number()).replaced(),
           Field("actor_id", text()).skip(absent).replaced(),
           Field("created_at", text()).replaced(), Field("updated_at", text()).replaced(),
           Field("children", nodes()).skip(empty_list).replaced()});
    case Record::Standup:
      return record_shape(
          {Field("id", text()), Field("project_id", text()), Field("day", text()).replaced(),
           Field("nodes", nodes()).skip(empty_list).replaced(),
           Field("created_at", text()).replaced(), Field("updated_at", text()).replaced()});
    case Record::NodeDefinition:
      return record_shape({Field("node_type", text()).wire("type"), Field("label", text()),
                           Field("icon", text()),
                           Field("context_types", list_of(text())).replaced(),
                           Field("allowed_children", list_of(text())),
                           Field("default_content", map_of_any()).replaced()});
    case Record::CreateNodeRequest:
      return record_shape({Field("node_type", text()).wire("type"), Field("parent_id", text()),
                           Field("context_id", text()), Field("context_type", text()),
                           Field("content", map_of_any()).replaced(),
                           Field("position", number()).replaced()});
    case Record::Content: {
      TypeDescription shape = record_shape({Field("", map_of_any()).replaced()});
      shape.shape = TypeDescription::Shape::Newtype;
      shape.transparent = true;
      return shape;
    }
    case Record::Reference:
      return record_shape({Field("resource_type", text()), Field("resource_id", text()),
                           Field("resource_title", text())});
    case Record::TaskProject: {
      TypeDescription shape;
      shape.shape = TypeDescription::Shape::TaggedUnion;
      shape.variants = {variant("None", {}),
                        variant("Known", {Field("id", text()), Field("name", text())}),
                        variant("Unknown", {Field("id", text())})};
      shape.variant_rename = "lowercase";
      shape.field_rename = "camelCase";
      shape.tag_key = "state";
      return shape;
    }
    case Record::Topic:
      return record_shape(
          {Field("id", text()), Field("project_id", text()), Field("name", text()),
           Field("description", text()),
           Field("description_nodes", list_of(number())).skip(absent).replaced(),
           Field("state", text()).replaced(), Field("resolution", text()),
           Field("nodes", nodes()).skip(empty_list).replaced(),
           Field("created_at", text()).replaced(), Field("updated_at", text()).replaced(),
           Field("links", list_of(types.describe(Record::TopicLink))).skip(empty_list).replaced()});
    case Record::TopicLink:
      return record_shape({Field("id", text()), Field("topic_id", text()),
                           Field("resource_id", text()), Field("resource_type", text()).replaced(),
                           Field("resource_title", text())});
    case Record::Thread:
      return record_shape({Field("id", text()), Field("topic_id", text()), Field("name", text()),
                           Field("created_at", text()).replaced()});
    case Record::Message:
      return record_shape({Field("id", text()), Field("thread_id", text()), Field("body", text()),
                           Field("author", text()).skip(absent).replaced(),
                           Field("created_at", text()).replaced()});
    case Record::Attachment:
      return record_shape({Field("id", text()), Field("project_id", text()),
                           Field("filename", text()), Field("mime_type", text()),
                           Field("size", number()).replaced(), Field("sha256", text()),
                           Field("created_at", text()).replaced()});
    case Record::AttachmentReference:
      return record_shape({Field("attachment_id", text()), Field("context_type", text()),
                           Field("context_id", text())});
    case Record::BackupInfo:
      return record_shape({Field("filename", text()), Field("size", number()).replaced(),
                           Field("created_at", text())});
    case Record::OverviewFilters:
      return record_shape({Field("project_filter", text()), Field("resource_type", text()),
                           Field("priority_filter", text())});
    case Record::Progress:
      return record_shape({Field("step_index", integer32()), Field("step_count", integer32()),
                           Field("version", integer32()), Field("description", text())});
    case Record::DueWindows:
      return record_shape(
          {Field("reminder_days", integer32()), Field("deadline_days", integer32())});
    case Record::MigrationEvent: {
      TypeDescription shape;
      shape.shape = TypeDescription::Shape::TaggedUnion;
      shape.variants = {
          payload_variant("Start", "migration:start", std::nullopt, ""),
          payload_variant("BackedUp", "migration:backed-up", text(), "The safety backup's path."),
          payload_variant("Progress", "migration:progress", types.describe(Record::Progress), ""),
          payload_variant("Done", "migration:done", number(), "The data version reached."),
          payload_variant("RolledBack", "migration:rolled-back", text(), ""),
          payload_variant("Error", "migration:error", text(), ""),
          payload_variant("Refused", "migration:refused", text(),
                          "Nothing was done: the advice, or why the data could not be read."),
      };
      shape.tag_key = "name";
      shape.content_key = "payload";
      return shape;
    }
    case Record::Config:
      return record_shape({Field("json_data_dir", text()), Field("attachments_dir", text()),
                           Field("backups_dir", text()), Field("atlassian_email", text()),
                           Field("atlassian_jira_token", text()),
                           Field("atlassian_confluence_token", text()),
                           Field("overview_filters", types.describe(Record::OverviewFilters)),
                           Field("reminder_panel_project", text()),
                           Field("due_windows", types.describe(Record::DueWindows)),
                           Field("data_version", integer32()), Field("theme", text())});
    case Record::SettingsInfo:
      return record_shape({Field("config", types.describe(Record::Config)),
                           Field("default_json_dir", text()), Field("config_path", text()),
                           Field("current_data_dir", text())});
  }
  return {};
}

std::string element_text(const DescribedType& type, std::size_t index) {
  return index < type.elements.size() ? to_text(type.elements[index]) : std::string("?");
}

}  // namespace

std::string record_identity(Record record) {
  const RecordInfo& record_info = info(record);
  return std::string(record_info.module_path) + "::" + std::string(record_info.name);
}

std::optional<Record> record_named(std::string_view name) {
  for (const RecordInfo& record_info : kRecords) {
    if (record_info.name == name) return record_info.record;
  }
  return std::nullopt;
}

std::string to_text(const DescribedType& type) {
  switch (type.kind) {
    case Kind::Text:
      return "string";
    case Kind::Boolean:
      return "bool";
    case Kind::Integer32:
      return "i32";
    case Kind::UnsignedByte:
      return "u8";
    case Kind::OpaqueNumber:
      return "number";
    case Kind::OpaqueAny:
      return "any";
    case Kind::MapOfAny:
      return "map<string, any>";
    case Kind::List:
      return "list<" + element_text(type, 0) + ">";
    case Kind::Optional:
      return "option<" + element_text(type, 0) + ">";
    case Kind::Result:
      return "result<" + element_text(type, 0) + ", " + element_text(type, 1) + ">";
    case Kind::Channel:
      return "channel<" + element_text(type, 0) + ">";
    case Kind::Nothing:
      return "null";
    case Kind::Reference:
      return type.reference;
  }
  return "?";
}

DescribedType TypeCollection::describe(Record record) {
  std::string identity = record_identity(record);
  DescribedType reference{.kind = Kind::Reference, .reference = identity, .elements = {}};
  // The placeholder, present while the description is built, ends the recursion of a record
  // that names itself (a node's children).
  if (entries_.contains(identity)) return reference;
  entries_.emplace(identity, std::nullopt);
  TypeDescription description = build_shape(*this, record);
  const RecordInfo& record_info = info(record);
  description.name = std::string(record_info.name);
  description.module_path = std::string(record_info.module_path);
  description.doc = std::string(record_info.doc);
  entries_[identity] = std::move(description);
  ++registrations_;
  return reference;
}

const TypeDescription* TypeCollection::find(std::string_view identity) const {
  const auto entry = entries_.find(identity);
  if (entry == entries_.end() || !entry->second) return nullptr;
  return &*entry->second;
}

}  // namespace tessel::dto
