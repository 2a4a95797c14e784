/*
 * Builds descriptions of the transport records from which the page's bindings can be typed. A
 * request for one record enters it in the collection, builds its shape and, on the way, requests
 * the records its fields refer to, so a whole graph is gathered from one starting point. Most
 * shapes are derived from the same field declarations that drive JSON writing; unions and
 * hand-read inputs are spelled out here and have to be kept in step with their readers and
 * writers. Records refer to each other by identity, a text that is also the key in the collection.
 */
#include "tessel/dto/descriptions.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "tessel/dto/record_of.hpp"
#include "tessel/gocompat/json/record_fields.hpp"

namespace tessel::dto {
namespace {

using Kind = DescribedType::Kind;

// The fixed facts about a record that its fields cannot supply. The views point at string
// literals, so they stay valid for the whole run.
struct RecordInfo {
  Record record;
  std::string_view name;
  std::string_view module_path;
  std::string_view doc;
};

// Joined with a record's name these form its identity: "tessel::dto::tasks" and "TaskDto" give
// "tessel::dto::tasks::TaskDto".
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
    {Record::UnfinishedRestore, "UnfinishedRestoreDto", kData,
     "A restore cut short that stands in the data folder."},
}};

// The fields whose member is not named as their key in snake case.
struct DeclaredName {
  Record record;
  std::string_view key;
  std::string_view declared;
};
// Without an entry the key "type" would be declared as "type", since snake_case leaves it
// unchanged. A key such as "issueType" needs none, because it becomes "issue_type" by rule.
constexpr std::array<DeclaredName, 3> kDeclaredNames = {{
    {Record::LinkPreview, "type", "kind"},
    {Record::Node, "type", "node_type"},
    {Record::NodeDefinition, "type", "node_type"},
}};

// These traits tell described() when to look through a wrapper at its value_type.
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

// Indexes without a search, so each row of kRecords has to stand at the numeric value of its
// enumerator. The row's own `record` member is not compared here; it serves record_named.
const RecordInfo& info(Record record) { return kRecords[static_cast<std::size_t>(record)]; }

DescribedType simple(Kind kind) {
  return DescribedType{.kind = kind, .reference = {}, .elements = {}};
}
DescribedType text() { return simple(Kind::Text); }
DescribedType boolean() { return simple(Kind::Boolean); }
DescribedType integer32() { return simple(Kind::Integer32); }
// Used for 64-bit integers and floats alike, so the description does not keep them apart; only
// 32-bit integers have a kind of their own.
DescribedType number() { return simple(Kind::OpaqueNumber); }
DescribedType map_of_any() { return simple(Kind::MapOfAny); }
DescribedType list_of(DescribedType element) {
  return DescribedType{.kind = Kind::List, .reference = {}, .elements = {std::move(element)}};
}

// An underscore is dropped and raises the next character: "topic_name" becomes "topicName". Only a
// to z are raised, so "a_1" becomes "a1".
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

// Puts an underscore before each capital and lowers it: "createdAt" becomes "created_at". A run of
// capitals is split letter by letter, "someURL" giving "some_u_r_l", so a key of that sort needs
// an entry in kDeclaredNames if its member is named otherwise.
std::string snake_case(std::string_view key) {
  std::string declared;
  for (const char c : key) {
    if (c >= 'A' && c <= 'Z') {
      declared.push_back('_');
      declared.push_back(static_cast<char>(c - 'A' + 'a'));
    } else {
      declared.push_back(c);
    }
  }
  return declared;
}

// A field of a hand-written shape, whose wire name is its declared name in camel case.
struct Field {
  FieldDescription description;

  Field(std::string_view declared, DescribedType type) {
    description.declared_name = std::string(declared);
    std::string wire = camel_case(declared);
    // The wire name is set only where it differs: "id" leaves it unset, while "parent_id" sets
    // "parentId".
    if (wire != declared) description.wire_name = std::move(wire);
    description.type = std::move(type);
  }
  // Replaces the name the constructor derived. It returns the field itself so that the call can
  // sit inside a braced list of fields.
  Field& wire(std::string_view name) {
    description.wire_name = std::string(name);
    return *this;
  }
  Field& skip(SkipTest test) {
    description.optional = true;
    description.skip = test;
    return *this;
  }
  // The implicit conversion lets a braced list of Field values initialise a vector of
  // FieldDescription, which is what record_shape and variant take.
  operator FieldDescription() const { return description; }  // NOLINT(google-explicit-constructor)
};

TypeDescription record_shape(std::vector<FieldDescription> fields) {
  TypeDescription shape;
  shape.shape = TypeDescription::Shape::Record;
  shape.fields = std::move(fields);
  return shape;
}

// Describes one alternative of a union whose names are given by renaming rules on the union as a
// whole, as opposed to payload_variant, where each alternative states its own wire name.
VariantDescription variant(std::string_view name, std::vector<FieldDescription> fields) {
  VariantDescription result;
  result.declared_name = std::string(name);
  // An alternative without fields, such as "None", is not marked as having named ones.
  result.named_fields = !fields.empty();
  // Field has already set a wire name such as "threadId" for "thread_id". It is cleared because
  // the union's field_rename rule expresses the same thing once for all its fields.
  for (auto& field : fields) field.wire_name.reset();
  result.fields = std::move(fields);
  return result;
}

// Describes one alternative of a union that keeps its payload under a separate key. The wire name
// is stated in full, since a text like "migration:backed-up" does not follow from "BackedUp" by a
// plain case rule.
VariantDescription payload_variant(std::string_view name, std::string_view wire,
                                   std::optional<DescribedType> payload, std::string_view doc) {
  VariantDescription result;
  result.declared_name = std::string(name);
  result.wire_name = std::string(wire);
  // The payload is a single field with an empty name, and named_fields is left alone. With
  // std::nullopt the alternative has no fields at all, as for "Start".
  if (payload) result.fields.push_back(Field("", std::move(*payload)));
  result.doc = std::string(doc);
  return result;
}

// The described type of a member of type Member, as the page's bindings type it.
template <typename Member>
DescribedType described(TypeCollection& types) {
  // The wrapper leaves no trace in the type: an optional text is described as plain text. Whether
  // the key may be missing is decided separately, by skip_of.
  if constexpr (IsOptional<Member>::value) {
    return described<typename Member::value_type>(types);
  } else if constexpr (std::is_same_v<Member, content::NodeDtoList>) {
    // While the node itself is being described, this inner request meets its placeholder and gets
    // back just the reference, so the recursion stops.
    return list_of(types.describe(Record::Node));
  } else if constexpr (std::is_same_v<Member, RawValue>) {
    return list_of(number());  // the earlier generation's binding model typed it so
  } else if constexpr (IsVector<Member>::value) {
    // The element runs through the same chain of tests, so a vector of records becomes a list of
    // references and enters those records in the collection too.
    return list_of(described<typename Member::value_type>(types));
  } else if constexpr (record_of<Member>.has_value()) {
    // Has a side effect: besides returning the reference, it adds the record to the collection if
    // it is not there yet.
    return types.describe(*record_of<Member>);
  } else if constexpr (std::is_same_v<Member, bool>) {
    return boolean();
  } else if constexpr (std::is_same_v<Member, std::int32_t>) {
    return integer32();
  } else if constexpr (std::is_same_v<Member, std::int64_t> ||
                       std::is_same_v<Member, std::uint64_t> || std::is_same_v<Member, Float>) {
    return number();
  } else if constexpr (std::is_same_v<Member, FreeFormMap>) {
    return map_of_any();
  } else {
    // The condition depends on Member, so it is checked only for types that reach this last
    // branch. A member of a new type therefore stops the build until a branch is chosen for it,
    // instead of being passed off as text.
    static_assert(std::is_same_v<Member, Text> || std::is_same_v<Member, GoTime> ||
                      std::is_same_v<Member, atlassian::PreviewType>,
                  "a member type the descriptions do not know");
    return text();
  }
}

// When the writer leaves out a member of type Member written by `rule`.
template <typename Member>
SkipTest skip_of(gocompat::json::WriteRule rule) {
  using enum gocompat::json::WriteRule;
  switch (rule) {
    // With either rule the key is still written, if need be with null, so the field does not count
    // as one that can be left out.
    case kAlways:
    case kNullWhenAbsent:
      return SkipTest::Never;
    case kOmitWhenAbsent:
      return SkipTest::WhenAbsent;
    case kOmitWhenEmpty:
      break;
  }
  // What counts as empty depends on the member's type. A member that is neither a Text nor a
  // FreeFormMap is taken to be a list.
  if constexpr (std::is_same_v<Member, Text>) return SkipTest::WhenTextEmpty;
  if constexpr (std::is_same_v<Member, FreeFormMap>) return SkipTest::WhenMapEmpty;
  return SkipTest::WhenListEmpty;
}

// Returns the declared name of the field stored under `key`: the key in snake case, but for the
// few whose member is named otherwise.
std::string declared_name(Record record, std::string_view key) {
  // Both record and key have to match, because a "type" key in a record not listed keeps its name.
  for (const DeclaredName& name : kDeclaredNames) {
    if (name.record == record && name.key == key) return std::string(name.declared);
  }
  return snake_case(key);
}

// The description of the field `spec` declares in `record`: the type its member gives and the
// skip test its writing rule gives.
template <typename Spec>
FieldDescription field_of(TypeCollection& types, Record record, const Spec& spec) {
  using Member = typename Spec::MemberType;
  FieldDescription field;
  field.declared_name = declared_name(record, spec.key);
  // Recorded only on a difference: the key "createdAt" is declared as "created_at" and keeps
  // "createdAt" as its wire name, while "title" needs none.
  if (field.declared_name != spec.key) field.wire_name = std::string(spec.key);
  // May describe further records before it returns, so the collection can grow while this field is
  // being built.
  field.type = described<Member>(types);
  field.skip = skip_of<Member>(spec.rule);
  // Derived from the skip test so that the two cannot disagree.
  field.optional = field.skip != SkipTest::Never;
  return field;
}

// The shape of the record R from its json_fields(): every stored key in stored order.
template <typename R>
TypeDescription derived_shape(TypeCollection& types, Record record) {
  static constexpr auto kFields = R::json_fields();
  std::vector<FieldDescription> fields;
  // The fold over the comma operator runs from left to right, which keeps the fields in declared
  // order and also fixes the order in which nested records are first described.
  std::apply([&](const auto&... spec) { (fields.push_back(field_of(types, record, spec)), ...); },
             kFields.fields);
  return record_shape(std::move(fields));
}

// The shapes that no json_fields() declares: the unions, the content newtype and the create-node
// request, which the page sends and the program reads by hand.
TypeDescription build_shape(TypeCollection& types, Record record) {
  // Binds each enumerator to its C++ type. A wrong type in a case would still compile and give a
  // record the name of one type and the fields of another. Adding a record takes a case here and a
  // row in kRecords.
  switch (record) {
    case Record::LinkPreview:
      return derived_shape<atlassian::LinkPreviewDto>(types, record);
    case Record::Task:
      return derived_shape<tasks::TaskDto>(types, record);
    case Record::ChecklistItem:
      return derived_shape<tasks::ChecklistItemDto>(types, record);
    case Record::Project:
      return derived_shape<content::ProjectDto>(types, record);
    case Record::TaskGroup:
      return derived_shape<tasks::TaskGroupDto>(types, record);
    case Record::WikiPage:
      return derived_shape<content::WikiPageDto>(types, record);
    case Record::Status:
      return derived_shape<tasks::StatusDto>(types, record);
    case Record::SourceProject:
      return derived_shape<content::SourceProjectDto>(types, record);
    case Record::MeetingNote:
      return derived_shape<content::MeetingNoteDto>(types, record);
    case Record::Deadline:
      return derived_shape<tasks::DeadlineDto>(types, record);
    case Record::Actor:
      return derived_shape<content::ActorDto>(types, record);
    case Record::Reminder:
      return derived_shape<tasks::ReminderDto>(types, record);
    case Record::Node:
      return derived_shape<content::NodeDto>(types, record);
    case Record::Standup:
      return derived_shape<tasks::StandupDto>(types, record);
    case Record::NodeDefinition:
      return derived_shape<content::NodeDefinitionDto>(types, record);
    case Record::Reference:
      return derived_shape<tasks::ReferenceDto>(types, record);
    case Record::Topic:
      return derived_shape<topics::TopicDto>(types, record);
    case Record::TopicLink:
      return derived_shape<topics::TopicLinkDto>(types, record);
    case Record::Thread:
      return derived_shape<topics::ThreadDto>(types, record);
    case Record::Message:
      return derived_shape<topics::MessageDto>(types, record);
    case Record::Attachment:
      return derived_shape<attachments::AttachmentDto>(types, record);
    case Record::AttachmentReference:
      return derived_shape<attachments::AttachmentReferenceDto>(types, record);
    case Record::BackupInfo:
      return derived_shape<data::BackupInfoDto>(types, record);
    case Record::OverviewFilters:
      return derived_shape<settings::OverviewFiltersDto>(types, record);
    case Record::Progress:
      return derived_shape<data::ProgressDto>(types, record);
    case Record::DueWindows:
      return derived_shape<settings::DueWindowsDto>(types, record);
    case Record::Config:
      return derived_shape<settings::ConfigDto>(types, record);
    case Record::SettingsInfo:
      return derived_shape<settings::SettingsInfoDto>(types, record);
    case Record::UnfinishedRestore:
      return derived_shape<data::UnfinishedRestoreDto>(types, record);
    case Record::Backlink: {
      // Called once for each alternative that has a source project. The first call may build that
      // record's description; later ones find it and only return the reference.
      const auto source = [&] { return Field("project", types.describe(Record::SourceProject)); };
      TypeDescription shape;
      shape.shape = TypeDescription::Shape::TaggedUnion;
      // Repeats by hand what the write_source overloads in backlinks.cpp write, field by field and
      // in the same order. The task differs from the other kinds: its project is the union with a
      // "state", not a plain source project.
      shape.variants = {
          variant("Page", {Field("id", text()), Field("title", text()), source()}),
          variant("Meeting", {Field("id", text()), Field("title", text()), source()}),
          variant("Topic", {Field("id", text()), Field("name", text()), source()}),
          variant("Thread", {Field("thread_id", text()), Field("name", text()),
                             Field("topic_id", text()), Field("topic_name", text()), source()}),
          variant("Task", {Field("id", text()), Field("title", text()),
                           Field("project", types.describe(Record::TaskProject))}),
          variant("Standup", {Field("day", text()), source()}),
          variant("Home", {source()}),
      };
      // These rules turn declared names into wire names: "Thread" becomes "thread", and
      // "topic_name" becomes "topicName", the key write_source uses.
      shape.variant_rename = "lowercase";
      shape.field_rename = "camelCase";
      // The same key under which write_value puts the tag of a backlink.
      shape.tag_key = "kind";
      return shape;
    }
    case Record::CreateNodeRequest:
      // Same keys and order as kKeys in content_inputs.cpp. The first field names its key
      // outright, since the camel case of "node_type" would be "nodeType".
      return record_shape({Field("node_type", text()).wire("type"), Field("parent_id", text()),
                           Field("context_id", text()), Field("context_type", text()),
                           Field("content", map_of_any()), Field("position", number())});
    case Record::Content: {
      // One field without a name stands for the wrapped map. record_shape marks the result as a
      // record, so the shape has to be set after the call.
      TypeDescription shape = record_shape({Field("", map_of_any())});
      shape.shape = TypeDescription::Shape::Newtype;
      shape.transparent = true;
      return shape;
    }
    case Record::TaskProject: {
      TypeDescription shape;
      shape.shape = TypeDescription::Shape::TaggedUnion;
      // Mirrors the write_state overloads: no further field for "None", id and name for "Known",
      // and the id alone for "Unknown".
      shape.variants = {variant("None", {}),
                        variant("Known", {Field("id", text()), Field("name", text())}),
                        variant("Unknown", {Field("id", text())})};
      shape.variant_rename = "lowercase";
      shape.field_rename = "camelCase";
      shape.tag_key = "state";
      return shape;
    }
    case Record::MigrationEvent: {
      TypeDescription shape;
      shape.shape = TypeDescription::Shape::TaggedUnion;
      // The tags stand here in full, so no renaming rule is set. Describing "Progress" also brings
      // the progress record into the collection.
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
      // The tag and the payload sit side by side under these two keys, as write_value in data.cpp
      // writes them; for "Start" it writes no payload key.
      shape.tag_key = "name";
      shape.content_key = "payload";
      return shape;
    }
  }
  // Each case above returns, so this is reached only by a value without a case, and gives a
  // default description.
  return {};
}

// A type with fewer elements than its kind calls for shows "?" in the gap instead of reading past
// the end of the vector.
std::string element_text(const DescribedType& type, std::size_t index) {
  return index < type.elements.size() ? to_text(type.elements[index]) : std::string("?");
}

}  // namespace

// Also the key of the record in TypeCollection, so find() expects exactly this text.
std::string record_identity(Record record) {
  const RecordInfo& record_info = info(record);
  return std::string(record_info.module_path) + "::" + std::string(record_info.name);
}

// Looks for the bare name, such as "TaskDto", not the identity with its module path. Names
// therefore have to be unique across modules, as the first match wins; an unknown name gives
// std::nullopt.
std::optional<Record> record_named(std::string_view name) {
  for (const RecordInfo& record_info : kRecords) {
    if (record_info.name == name) return record_info.record;
  }
  return std::nullopt;
}

// Wrapping kinds render their elements by calling back into this function, so nesting works to any
// depth: a list of nodes reads "list<tessel::dto::content::NodeDto>". A reference shows its
// identity and is not expanded, which keeps records that contain themselves finite.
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

// Gives the reference to a record and builds its description on the first request only. The
// reference is complete before the fields are known, because it needs nothing but the identity.
DescribedType TypeCollection::describe(Record record) {
  std::string identity = record_identity(record);
  DescribedType reference{.kind = Kind::Reference, .reference = identity, .elements = {}};
  // The placeholder, present while the description is built, ends the recursion of a record
  // that names itself (a node's children).
  if (entries_.contains(identity)) return reference;
  // Has to come before build_shape: otherwise describing a node would ask for its children, again
  // a node, and never end.
  entries_.emplace(identity, std::nullopt);
  TypeDescription description = build_shape(*this, record);
  const RecordInfo& record_info = info(record);
  description.name = std::string(record_info.name);
  description.module_path = std::string(record_info.module_path);
  description.doc = std::string(record_info.doc);
  // The entry is looked up afresh, since nested calls made by build_shape may have added others in
  // the meantime. This replaces the placeholder, and from here on find() returns the description.
  entries_[identity] = std::move(description);
  // Counts finished descriptions, so asking again for a known record leaves it unchanged. Nested
  // records are counted before the one that refers to them, unless that one was begun earlier.
  ++registrations_;
  return reference;
}

// Gives nullptr both for an unknown identity and for a record whose description is still being
// built. The pointer leads into the collection, which keeps ownership, so it must not outlive it.
const TypeDescription* TypeCollection::find(std::string_view identity) const {
  const auto entry = entries_.find(identity);
  if (entry == entries_.end() || !entry->second) return nullptr;
  return &*entry->second;
}

}  // namespace tessel::dto
