/*
 * Turns the command descriptions and the types they reach into one JSON object. descriptions_json
 * first has describe_commands fill the type collection, then writes the commands, then the named
 * types. Types used in arguments, results and fields all go through type_json, which writes a
 * reference by name only, so a record's fields appear once, under "types". Keys keep the order in
 * which they are inserted, because the JSON type is the ordered one. Most optional parts are left
 * out when they are absent, not written as null.
 */
#include "command_registry/descriptions_json.hpp"

#include <string>
#include <utility>
#include <vector>

#include "command_registry/descriptions.hpp"

namespace tessel::command_registry {
namespace {

using dto::DescribedType;
using dto::FieldDescription;
using dto::SkipTest;
using dto::TypeDescription;
using dto::VariantDescription;
using Json = nlohmann::ordered_json;

// These words are part of the output, so whoever reads the JSON depends on their spelling. The
// switch has no default, which lets a compiler warn about an enumerator without a case; the return
// after it covers values outside the enumeration.
std::string kind_name(DescribedType::Kind kind) {
  using Kind = DescribedType::Kind;
  switch (kind) {
    case Kind::Text:
      return "text";
    case Kind::Boolean:
      return "boolean";
    case Kind::Integer32:
      return "i32";
    case Kind::UnsignedByte:
      return "u8";
    case Kind::OpaqueNumber:
      return "number";
    case Kind::OpaqueAny:
      return "any";
    case Kind::MapOfAny:
      return "map";
    case Kind::List:
      return "list";
    case Kind::Optional:
      return "optional";
    case Kind::Result:
      return "result";
    case Kind::Channel:
      return "channel";
    case Kind::Nothing:
      return "nothing";
    case Kind::Reference:
      return "reference";
  }
  return "unknown";
}

std::string skip_name(SkipTest skip) {
  switch (skip) {
    case SkipTest::Never:
      return "never";
    case SkipTest::WhenAbsent:
      return "absent";
    case SkipTest::WhenListEmpty:
      return "empty-list";
    case SkipTest::WhenMapEmpty:
      return "empty-map";
    case SkipTest::WhenTextEmpty:
      return "empty-text";
  }
  return "unknown";
}

// Calls itself for each element, so nesting in the type becomes nesting in the JSON. A List
// holding an Optional holding a Text gives kind "list", whose elements hold kind "optional", whose
// elements hold kind "text". A reference is not followed into its record, so a record that refers
// to itself does not recurse without end.
Json type_json(const DescribedType& type) {
  Json json = {{"kind", kind_name(type.kind)}};
  if (type.kind == DescribedType::Kind::Reference) json["name"] = type.reference;
  if (!type.elements.empty()) {
    Json elements = Json::array();
    for (const DescribedType& element : type.elements) elements.push_back(type_json(element));
    json["elements"] = std::move(elements);
  }
  return json;
}

Json fields_json(const std::vector<FieldDescription>& fields) {
  Json json = Json::array();
  for (const FieldDescription& field : fields) {
    // "wire" is present for every field and falls back to the declared name, so a reader needs no
    // rule of its own for fields that are not renamed.
    json.push_back({{"name", field.declared_name},
                    {"wire", field.wire_name.value_or(field.declared_name)},
                    {"type", type_json(field.type)},
                    {"skip", skip_name(field.skip)}});
  }
  return json;
}

Json variant_json(const VariantDescription& variant) {
  Json json = {{"name", variant.declared_name}};
  // Unlike a field, a variant without a wire name of its own gets no "wire" key; a reader has to
  // derive the name, for which the union may carry "variantRename".
  if (variant.wire_name) json["wire"] = *variant.wire_name;
  json["namedFields"] = variant.named_fields;
  json["fields"] = fields_json(variant.fields);
  if (!variant.doc.empty()) json["doc"] = variant.doc;
  return json;
}

Json description_json(const TypeDescription& description) {
  Json json = {{"name", description.name}, {"module", description.module_path}};
  if (!description.doc.empty()) json["doc"] = description.doc;
  // "shape" tells a reader which keys follow: records and newtypes carry "fields", while a union
  // carries "tag" and "variants", and its fields sit inside the variants.
  switch (description.shape) {
    case TypeDescription::Shape::Record:
      json["shape"] = "record";
      json["fields"] = fields_json(description.fields);
      break;
    case TypeDescription::Shape::Newtype:
      json["shape"] = "newtype";
      json["transparent"] = description.transparent;
      json["fields"] = fields_json(description.fields);
      break;
    case TypeDescription::Shape::TaggedUnion: {
      json["shape"] = "union";
      json["tag"] = description.tag_key;
      if (description.content_key) json["content"] = *description.content_key;
      if (description.variant_rename) json["variantRename"] = *description.variant_rename;
      if (description.field_rename) json["fieldRename"] = *description.field_rename;
      Json variants = Json::array();
      for (const VariantDescription& variant : description.variants) {
        variants.push_back(variant_json(variant));
      }
      json["variants"] = std::move(variants);
      break;
    }
  }
  return json;
}

}  // namespace

nlohmann::ordered_json descriptions_json() {
  dto::TypeCollection types;
  // This must run before types.entries() is read below, since describing the commands is what
  // fills the collection.
  const auto descriptions = describe_commands(types);
  Json commands = Json::array();
  for (const auto& description : descriptions) {
    Json arguments = Json::array();
    for (const auto& [name, type] : description.arguments) {
      arguments.push_back({{"name", name}, {"type", type_json(type)}});
    }
    Json command = {{"name", description.name}, {"asynchronous", description.asynchronous}};
    if (!description.documentation.empty()) command["documentation"] = description.documentation;
    command["arguments"] = std::move(arguments);
    // A command whose description holds no result gets no "result" key, which differs from a
    // result of kind "nothing".
    if (description.result) command["result"] = type_json(*description.result);
    commands.push_back(std::move(command));
  }
  Json named = Json::object();
  for (const auto& [identity, description] : types.entries()) {
    // An entry may hold an identity without a description; such an entry is left out of "types".
    if (description) named[identity] = description_json(*description);
  }
  return {{"commands", std::move(commands)}, {"types", std::move(named)}};
}

}  // namespace tessel::command_registry
