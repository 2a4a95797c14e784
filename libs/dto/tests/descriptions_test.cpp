/*
 * Checks the descriptions that a TypeCollection builds of the transfer records: names, field
 * types, skip tests, union tags and doc texts. Each test starts with an empty collection, asks it
 * to describe records, then looks the results up by identity, the module path and name joined by
 * "::". Describing a record also registers the records its fields name, so registration counts
 * depend on what was asked for earlier in the same test. Field lists are flattened to text and
 * compared whole, which makes a changed order, type or skip test fail as surely as a missing
 * field.
 */
#include "tessel/dto/descriptions.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tessel::dto {
namespace {

// One line per field: wire name (declared name), type, then the skip test.
std::string fields_text(const std::vector<FieldDescription>& fields) {
  // Indexed by the numeric value of the field's skip test, so the entries must stay in the order
  // of SkipTest's values. The five entries cover 0 to 4; a new enumerator needs its own entry here
  // before a field uses it.
  static constexpr const char* kSkip[] = {"", " optional:absent", " optional:empty-list",
                                          " optional:empty-map", " optional:empty-text"};
  std::string text;
  for (const FieldDescription& field : fields) {
    // A field without a wire name goes out under its declared name, so title prints as "title
    // (title)", while project_id with the wire name projectId prints as "projectId (project_id)".
    text += field.wire_name.value_or(field.declared_name) + " (" + field.declared_name +
            "): " + to_text(field.type) + kSkip[static_cast<int>(field.skip)] + "\n";
  }
  return text;
}

// Describing comes first because it registers the record; the lookup by identity then finds the
// full description, where describe itself answers with a reference. The result refers to what the
// collection holds, so the collection must outlive it.
const TypeDescription& described(TypeCollection& types, Record record) {
  (void)types.describe(record);
  const TypeDescription* description = types.find(record_identity(record));
  EXPECT_NE(description, nullptr);
  return *description;
}

// The expected text fixes the order as well as the content: moving a member of the record fails
// here even when its name and type stay the same.
TEST(TypeDescriptions, TaskListsItsNineteenKeysInWireOrder) {
  TypeCollection types;
  const TypeDescription& task = described(types, Record::Task);
  EXPECT_EQ(task.name, "TaskDto");
  EXPECT_EQ(task.module_path, "tessel::dto::tasks");
  EXPECT_EQ(
      fields_text(task.fields),
      "id (id): string\n"
      "projectId (project_id): string\n"
      "deadlineId (deadline_id): string optional:absent\n"
      "nodeId (node_id): string optional:absent\n"
      "contextId (context_id): string optional:absent\n"
      "contextType (context_type): string optional:absent\n"
      "groupId (group_id): string optional:absent\n"
      "statusId (status_id): string optional:absent\n"
      "priority (priority): string\n"
      "dependsOn (depends_on): list<string> optional:empty-list\n"
      "title (title): string\n"
      "position (position): number\n"
      "checklist (checklist): list<tessel::dto::tasks::ChecklistItemDto> optional:empty-list\n"
      "startedAt (started_at): string optional:absent\n"
      "doneAt (done_at): string optional:absent\n"
      "attributes (attributes): map<string, any> optional:empty-map\n"
      "nodes (nodes): list<tessel::dto::content::NodeDto> optional:empty-list\n"
      "createdAt (created_at): string\n"
      "updatedAt (updated_at): string\n");
  int optional = 0;
  for (const FieldDescription& field : task.fields) {
    // The optional flag and the skip test are separate members that must agree: a field is
    // optional exactly when some test can leave it out.
    EXPECT_EQ(field.optional, field.skip != SkipTest::Never) << field.declared_name;
    optional += field.optional ? 1 : 0;
  }
  // The twelve are eight fields skipped when absent, three skipped as empty lists and one skipped
  // as an empty map.
  EXPECT_EQ(optional, 12);
  // The task's checklist items and nodes are registered with it.
  EXPECT_EQ(types.registration_count(), 3u);
}

// A node's children are nodes again, so describing the record meets its own name. That must end in
// a reference to the entry being made, not in a second registration or endless descent.
TEST(TypeDescriptions, NodeNamesItselfAndIsRegisteredOnce) {
  TypeCollection types;
  const DescribedType reference = types.describe(Record::Node);
  EXPECT_EQ(reference.reference, "tessel::dto::content::NodeDto");
  // Both counts stay at 1 although the children field names the record again.
  EXPECT_EQ(types.registration_count(), 1u);
  EXPECT_EQ(types.entries().size(), 1u);
  const TypeDescription& node = *types.find("tessel::dto::content::NodeDto");
  EXPECT_EQ(fields_text(node.fields),
            "id (id): string\n"
            "type (node_type): string\n"
            "parentId (parent_id): string optional:absent\n"
            "contextId (context_id): string\n"
            "contextType (context_type): string\n"
            "content (content): map<string, any>\n"
            "position (position): number\n"
            "actorId (actor_id): string optional:absent\n"
            "createdAt (created_at): string\n"
            "updatedAt (updated_at): string\n"
            "children (children): list<tessel::dto::content::NodeDto> optional:empty-list\n");
  // Asking again answers the reference alone.
  EXPECT_EQ(types.describe(Record::Node), reference);
  // The project raises the count from 1 to 2, so describing it brings in no further record beyond
  // itself.
  EXPECT_EQ(types.describe(Record::Project).kind, DescribedType::Kind::Reference);
  EXPECT_EQ(types.registration_count(), 2u);
}

TEST(TypeDescriptions, EveryRecordIsDescribedOnceWithTheRecordsItNames) {
  TypeCollection types;
  (void)types.describe(Record::Backlink);
  // Neither of these was asked for by name; they are here because the variants of the backlink
  // union name them.
  EXPECT_NE(types.find("tessel::dto::content::SourceProjectDto"), nullptr);
  EXPECT_NE(types.find("tessel::dto::content::TaskProjectDto"), nullptr);
  (void)types.describe(Record::SettingsInfo);
  EXPECT_NE(types.find("tessel::dto::settings::OverviewFiltersDto"), nullptr);
  EXPECT_NE(types.find("tessel::dto::settings::DueWindowsDto"), nullptr);
  (void)types.describe(Record::MigrationEvent);
  EXPECT_NE(types.find("tessel::dto::data::ProgressDto"), nullptr);

  // Walks the enumerators by number, so Record's values must run from 0 to kRecordCount - 1
  // without gaps. Asking twice, on top of the records already registered above, shows that repeats
  // add nothing: the count must end at exactly kRecordCount.
  for (std::size_t index = 0; index < kRecordCount; ++index) {
    (void)types.describe(static_cast<Record>(index));
    (void)types.describe(static_cast<Record>(index));
  }
  EXPECT_EQ(types.registration_count(), kRecordCount);
  ASSERT_EQ(types.entries().size(), kRecordCount);
  for (const auto& [identity, description] : types.entries()) {
    // An entry can exist without a description, so the test stops here before the lines below
    // dereference it.
    ASSERT_TRUE(description.has_value()) << identity;
    // The key can be rebuilt from its parts: "tessel::dto::content" and "NodeDto" give
    // "tessel::dto::content::NodeDto".
    EXPECT_EQ(description->module_path + "::" + description->name, identity);
    EXPECT_EQ(record_named(description->name).has_value(), true);
    // The comparison works in both directions: these four must have no doc text and the other
    // records must have some. Documenting one of the four means taking its name out of this list.
    const bool undocumented =
        description->name == "OverviewFiltersDto" || description->name == "DueWindowsDto" ||
        description->name == "ConfigDto" || description->name == "SettingsInfoDto";
    EXPECT_EQ(description->doc.empty(), undocumented) << identity;
    for (const FieldDescription& field : description->fields) {
      EXPECT_EQ(field.optional, field.skip != SkipTest::Never) << identity;
      if (field.wire_name) {
        // A wire name is stored just where it differs from the declared one; an equal pair would
        // be redundant, since readers fall back to the declared name.
        EXPECT_NE(*field.wire_name, field.declared_name) << identity;
      }
    }
  }
}

// Three unions show different tagging: a backlink has a tag and rename rules, a migration event
// has a tag beside a content key, and a task's project has a tag with no content key.
TEST(TypeDescriptions, UnionsCarryTheirTagsRulesAndVariants) {
  TypeCollection types;
  const TypeDescription& backlink = described(types, Record::Backlink);
  EXPECT_EQ(backlink.shape, TypeDescription::Shape::TaggedUnion);
  EXPECT_EQ(backlink.tag_key, "kind");
  EXPECT_EQ(backlink.variant_rename, "lowercase");
  EXPECT_EQ(backlink.field_rename, "camelCase");
  std::string variants;
  for (const VariantDescription& variant : backlink.variants) {
    // Joins each variant as its declared name with its fields in braces, so one comparison covers
    // the order of variants and of their fields. The lowercase rule is not applied here: Page
    // stays "Page".
    variants += variant.declared_name + "{" + fields_text(variant.fields) + "}";
  }
  // Six of the seven variants end with this field. Task differs, as its project is a
  // TaskProjectDto.
  const std::string source = "project (project): tessel::dto::content::SourceProjectDto\n";
  EXPECT_EQ(variants, "Page{id (id): string\ntitle (title): string\n" + source + "}" +
                          "Meeting{id (id): string\ntitle (title): string\n" + source + "}" +
                          "Topic{id (id): string\nname (name): string\n" + source + "}" +
                          "Thread{thread_id (thread_id): string\nname (name): string\n"
                          "topic_id (topic_id): string\ntopic_name (topic_name): string\n" +
                          source + "}" +
                          "Task{id (id): string\ntitle (title): string\n"
                          "project (project): tessel::dto::content::TaskProjectDto\n}" +
                          "Standup{day (day): string\n" + source + "}" + "Home{" + source + "}");

  const TypeDescription& event = described(types, Record::MigrationEvent);
  // Event variants have explicit wire names such as "migration:backed-up" in place of a rename
  // rule, which is why variant_rename must be unset.
  EXPECT_EQ(event.tag_key, "name");
  EXPECT_EQ(event.content_key, "payload");
  EXPECT_FALSE(event.variant_rename.has_value());
  std::string events;
  for (const VariantDescription& variant : event.variants) {
    // Prints the wire name, the type of the first field or "-" when there is none, and the doc
    // text in quotes when there is one. The wire name is dereferenced directly, so each variant of
    // this union must have one.
    events += *variant.wire_name + " " +
              (variant.fields.empty() ? "-" : to_text(variant.fields[0].type)) +
              (variant.doc.empty() ? "" : " \"" + variant.doc + "\"") + "\n";
  }
  EXPECT_EQ(events,
            "migration:start -\n"
            "migration:backed-up string \"The safety backup's path.\"\n"
            "migration:progress tessel::dto::data::ProgressDto\n"
            "migration:done number \"The data version reached.\"\n"
            "migration:rolled-back string\n"
            "migration:error string\n"
            "migration:refused string \"Nothing was done: the advice, or why the data could not "
            "be read.\"\n");

  const TypeDescription& task_project = described(types, Record::TaskProject);
  EXPECT_EQ(task_project.tag_key, "state");
  EXPECT_FALSE(task_project.content_key.has_value());
  // Stops the test on a wrong size, because the next line indexes into the list.
  ASSERT_EQ(task_project.variants.size(), 3u);
  EXPECT_TRUE(task_project.variants[0].fields.empty());
}

TEST(TypeDescriptions, RecordsOfTheSmallerModules) {
  TypeCollection types;
  // Covers a field whose wire name is a different word, kind sent as "type", and the skip test for
  // empty text, which the task and node lists don't use.
  EXPECT_EQ(fields_text(described(types, Record::LinkPreview).fields),
            "type (kind): string\ntitle (title): string\nsubtitle (subtitle): string\n"
            "status (status): string optional:empty-text\n"
            "issueType (issue_type): string optional:empty-text\nurl (url): string\n");
  EXPECT_EQ(fields_text(described(types, Record::Topic).fields),
            "id (id): string\nprojectId (project_id): string\nname (name): string\n"
            "description (description): string\n"
            "descriptionNodes (description_nodes): list<number> optional:absent\n"
            "state (state): string\nresolution (resolution): string\n"
            "nodes (nodes): list<tessel::dto::content::NodeDto> optional:empty-list\n"
            "createdAt (created_at): string\nupdatedAt (updated_at): string\n"
            "links (links): list<tessel::dto::topics::TopicLinkDto> optional:empty-list\n");
  EXPECT_EQ(
      fields_text(described(types, Record::BackupInfo).fields),
      "filename (filename): string\nsize (size): number\n"
      "createdAt (created_at): string\nunrestorable (unrestorable): string optional:absent\n");
  // The request's parentId is a plain string with no skip test, whereas the node record itself
  // leaves an absent parentId out.
  EXPECT_EQ(fields_text(described(types, Record::CreateNodeRequest).fields),
            "type (node_type): string\nparentId (parent_id): string\n"
            "contextId (context_id): string\ncontextType (context_type): string\n"
            "content (content): map<string, any>\nposition (position): number\n");
  const TypeDescription& content = described(types, Record::Content);
  EXPECT_EQ(content.shape, TypeDescription::Shape::Newtype);
  EXPECT_TRUE(content.transparent);
  // A newtype's single field has no name, so both name positions print empty and the line begins
  // with a space.
  EXPECT_EQ(fields_text(content.fields), " (): map<string, any>\n");
  // The data version prints as i32, where the position and size fields above print as number.
  EXPECT_EQ(fields_text(described(types, Record::Config).fields),
            "jsonDataDir (json_data_dir): string\nattachmentsDir (attachments_dir): string\n"
            "backupsDir (backups_dir): string\natlassianEmail (atlassian_email): string\n"
            "atlassianJiraToken (atlassian_jira_token): string\n"
            "atlassianConfluenceToken (atlassian_confluence_token): string\n"
            "overviewFilters (overview_filters): tessel::dto::settings::OverviewFiltersDto\n"
            "reminderPanelProject (reminder_panel_project): string\n"
            "dueWindows (due_windows): tessel::dto::settings::DueWindowsDto\n"
            "dataVersion (data_version): i32\ntheme (theme): string\n");
}

}  // namespace
}  // namespace tessel::dto
