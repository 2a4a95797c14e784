// Typed descriptions of the transfer records: each record's name, module path, doc text and shape
// (fields with their wire names, described types and skip tests, or the variants of a tagged
// union), collected once at start-up for the command descriptions. A record that declares its
// stored form (json_fields()) is described from that declaration, so the two cannot disagree;
// only the documentation texts, and the shapes of the unions and of what the page sends, are
// written here by hand. They are metadata only: nothing reads them back.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::dto {

// The transfer records that carry a description.
enum class Record {
  LinkPreview,
  Task,
  ChecklistItem,
  Project,
  Backlink,
  TaskGroup,
  WikiPage,
  Status,
  MeetingNote,
  Deadline,
  Actor,
  Reminder,
  Node,
  Standup,
  NodeDefinition,
  CreateNodeRequest,
  Content,
  Reference,
  SourceProject,
  TaskProject,
  Topic,
  TopicLink,
  Thread,
  Message,
  Attachment,
  AttachmentReference,
  BackupInfo,
  OverviewFilters,
  Progress,
  DueWindows,
  MigrationEvent,
  Config,
  SettingsInfo,
  UnfinishedRestore,
};

inline constexpr std::size_t kRecordCount = 34;

// Returns the record's full path, e.g. "tessel::dto::tasks::TaskDto".
[[nodiscard]] std::string record_identity(Record record);

// Returns the record whose type name (e.g. "TaskDto") is `name`, or none.
[[nodiscard]] std::optional<Record> record_named(std::string_view name);

// A described type: a built-in form, or a reference to a record by its full path.
struct DescribedType {
  enum class Kind {
    Text,
    Boolean,
    Integer32,
    UnsignedByte,
    OpaqueNumber,  // the page's plain number
    OpaqueAny,     // any JSON value
    MapOfAny,      // a map from text to any JSON value
    List,          // of `elements[0]`
    Optional,      // of `elements[0]`
    Result,        // success `elements[0]`, failure `elements[1]`
    Channel,       // of `elements[0]`
    Nothing,
    Reference,  // to `reference`
  };

  Kind kind = Kind::Nothing;
  std::string reference;
  std::vector<DescribedType> elements;

  bool operator==(const DescribedType&) const = default;
};

// Returns the type as text, e.g. "list<tessel::dto::tasks::TaskDto>".
[[nodiscard]] std::string to_text(const DescribedType& type);

// When the writer leaves a field's key out.
enum class SkipTest { Never, WhenAbsent, WhenListEmpty, WhenMapEmpty, WhenTextEmpty };

struct FieldDescription {
  std::string declared_name;             // empty for the one field of a newtype or a payload
  std::optional<std::string> wire_name;  // for writing and reading, where it differs
  DescribedType type;
  bool optional = false;  // set on exactly the fields with a skip test
  SkipTest skip = SkipTest::Never;
};

struct VariantDescription {
  std::string declared_name;
  std::optional<std::string> wire_name;
  std::vector<FieldDescription> fields;  // none for a unit variant
  bool named_fields = false;
  std::string doc;
};

struct TypeDescription {
  enum class Shape { Record, Newtype, TaggedUnion };

  std::string name;
  std::string module_path;
  std::string doc;
  Shape shape = Shape::Record;
  std::vector<FieldDescription> fields;  // record and newtype
  bool transparent = false;              // newtype: crosses as its one field
  std::vector<VariantDescription> variants;
  std::string tag_key;
  std::optional<std::string> content_key;
  std::optional<std::string> variant_rename;  // rule for variant names, writing and reading
  std::optional<std::string> field_rename;    // rule for the field names inside variants
};

// The descriptions of one command registry, each record registered once under its full path.
class TypeCollection {
 public:
  // Registers the record's description the first time it is asked for (and every record its shape
  // names), and returns a reference to it.
  [[nodiscard]] DescribedType describe(Record record);

  // Returns the finished description under `identity`, or null.
  [[nodiscard]] const TypeDescription* find(std::string_view identity) const;

  [[nodiscard]] std::size_t registration_count() const { return registrations_; }
  [[nodiscard]] const std::map<std::string, std::optional<TypeDescription>, std::less<>>& entries()
      const {
    return entries_;
  }

 private:
  std::map<std::string, std::optional<TypeDescription>, std::less<>> entries_;
  std::size_t registrations_ = 0;
};

}  // namespace tessel::dto
