/*
 * Checks how command arguments are read: JSON text is parsed, a key is looked up and converted to
 * the type asked for, and a failure gives an exact error text naming the key and the command.
 * Channel references are followed from their text form to a message reaching the page's sink. The
 * last tests cover the parser itself, its limit on nesting and its errors for malformed text.
 */
#include "command/arguments.hpp"

#include <gtest/gtest.h>

#include "command/channel_json.hpp"
#include "command/request.hpp"
#include "tessel/base/utf8.hpp"

namespace tessel {
namespace {

// Parses text that a test takes to be valid. Bad text marks the test as failed and yields null, so
// the test runs on without reading an absent value.
nlohmann::json parse(std::string_view text) {
  auto value = parse_channel_json(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value.value_or(nlohmann::json());
}

// Returns the error text of a read that is meant to fail. If the read succeeds, the test is marked
// as failed and the text is empty, so the caller's comparison fails as well.
template <typename T>
std::string failure(std::string_view arguments, std::string_view command, std::string_view key) {
  auto value = read_argument<T>(CommandArguments(parse(arguments)), command, key);
  EXPECT_FALSE(value.has_value()) << arguments;
  return value ? std::string() : value.error();
}

TEST(Arguments, MissingKeyNamesTheKeyAndTheCommand) {
  EXPECT_EQ(failure<std::string>(R"({"id": "a"})", "set_task_status", "statusId"),
            "invalid args `statusId` for command `set_task_status`: command set_task_status "
            "missing required key statusId");
  // Arguments that are not an object have no keys at all.
  for (const char* arguments : {"[]", "null", "\"id\"", "7"}) {
    EXPECT_EQ(
        failure<std::string>(arguments, "get_actor", "id"),
        "invalid args `id` for command `get_actor`: command get_actor missing required key id")
        << arguments;
  }
}

// A bytes payload has no keys to look up, so the error speaks of the payload and not of a missing
// key.
TEST(Arguments, BytesPayloadIsRejectedForEveryKey) {
  auto value = read_argument<std::string>(CommandArguments(std::vector<std::uint8_t>{1, 2}),
                                          "delete_reminder", "id");
  EXPECT_EQ(value.error(),
            "invalid args `id` for command `delete_reminder`: command delete_reminder expected a "
            "value for key id but the IPC call used a bytes payload");
}

// `value` is raw JSON put into the arguments as it stands, so a text needs its own quotation
// marks. `reason` is the error without the opening that names the key and the command.
struct TypeCase {
  const char* value;
  const char* reason;
};

TEST(Arguments, TextRejectsEveryOtherKindWithTheReadersReason) {
  // Nothing is converted to text. A number written with a point or an exponent counts as floating
  // point even when it is whole, as 2.0 and 1e20 show.
  const TypeCase cases[] = {
      {"5", "invalid type: integer `5`, expected a string"},
      {"-5", "invalid type: integer `-5`, expected a string"},
      {"1.5", "invalid type: floating point `1.5`, expected a string"},
      {"2.0", "invalid type: floating point `2.0`, expected a string"},
      {"1e20", "invalid type: floating point `1e20`, expected a string"},
      {"null", "invalid type: null, expected a string"},
      {"true", "invalid type: boolean `true`, expected a string"},
      {"[]", "invalid type: sequence, expected a string"},
      {"{}", "invalid type: map, expected a string"},
  };
  for (const TypeCase& c : cases) {
    EXPECT_EQ(
        failure<std::string>(std::string(R"({"id": )") + c.value + "}", "delete_reminder", "id"),
        std::string("invalid args `id` for command `delete_reminder`: ") + c.reason)
        << c.value;
  }
}

TEST(Arguments, ScalarsOfTheOtherTypes) {
  EXPECT_EQ(failure<bool>(R"({"startNow": 1})", "create_task", "startNow"),
            "invalid args `startNow` for command `create_task`: invalid type: integer `1`, "
            "expected a boolean");
  EXPECT_EQ(failure<bool>(R"({"startNow": "yes"})", "create_task", "startNow"),
            "invalid args `startNow` for command `create_task`: invalid type: string \"yes\", "
            "expected a boolean");
  // A wrong kind is an "invalid type", while a whole number that does not fit is an "invalid
  // value". An i32 ends at 2147483647 and -2147483648, so two of the cases lie just one step
  // outside. The text "3" is not read as a number.
  const TypeCase integers[] = {
      {"2.5", "invalid type: floating point `2.5`, expected i32"},
      {"3000000000", "invalid value: integer `3000000000`, expected i32"},
      {"2147483648", "invalid value: integer `2147483648`, expected i32"},
      {"-2147483649", "invalid value: integer `-2147483649`, expected i32"},
      {"\"3\"", "invalid type: string \"3\", expected i32"},
  };
  for (const TypeCase& c : integers) {
    EXPECT_EQ(failure<std::int32_t>(std::string(R"({"toIndex": )") + c.value + "}",
                                    "move_checklist_item", "toIndex"),
              std::string("invalid args `toIndex` for command `move_checklist_item`: ") + c.reason)
        << c.value;
  }
  const auto read_i32 = [](const char* text) {
    return read_argument<std::int32_t>(CommandArguments(parse(text)), "c", "n");
  };
  // Both ends of the range are still accepted.
  EXPECT_EQ(read_i32(R"({"n": 2147483647})"), 2147483647);
  EXPECT_EQ(read_i32(R"({"n": -2147483648})"), -2147483648LL);
}

TEST(Arguments, Lists) {
  // One bad element fails the whole list. The error names the key and the element's value, but not
  // its position.
  EXPECT_EQ(failure<std::vector<std::string>>(R"({"sections": ["wiki", 3]})",
                                              "set_project_sections", "sections"),
            "invalid args `sections` for command `set_project_sections`: invalid type: integer "
            "`3`, expected a string");
  EXPECT_EQ(failure<std::vector<std::string>>(R"({"sections": "wiki"})", "set_project_sections",
                                              "sections"),
            "invalid args `sections` for command `set_project_sections`: invalid type: string "
            "\"wiki\", expected a sequence");
  // A u8 holds 0 to 255, so 256 is one too many and -1 one too few. The read further down accepts
  // both ends.
  EXPECT_EQ(
      failure<std::vector<std::uint8_t>>(R"({"bytes": [1, 256]})", "upload_attachment", "bytes"),
      "invalid args `bytes` for command `upload_attachment`: invalid value: integer `256`, "
      "expected u8");
  EXPECT_EQ(failure<std::vector<std::uint8_t>>(R"({"bytes": [-1]})", "upload_attachment", "bytes"),
            "invalid args `bytes` for command `upload_attachment`: invalid value: integer `-1`, "
            "expected u8");
  auto bytes = read_argument<std::vector<std::uint8_t>>(
      CommandArguments(parse(R"({"bytes": [0, 255]})")), "c", "bytes");
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 255}));
}

TEST(Arguments, ValuesArriveAsSentAndExtraKeysAreIgnored) {
  const nlohmann::json arguments = parse(R"({"id": "", "name": "  x ", "state": 1, "extra": []})");
  // An empty text is a value and not a missing key, and spaces stay. Trimming is therefore not
  // done at this stage.
  EXPECT_EQ(read_argument<std::string>(CommandArguments(arguments), "c", "id"), "");
  EXPECT_EQ(read_argument<std::string>(CommandArguments(arguments), "c", "name"), "  x ");
  // Keys are matched exactly.
  EXPECT_FALSE(read_argument<std::string>(CommandArguments(arguments), "c", "Name").has_value());
}

TEST(Channels, ReferenceForms) {
  EXPECT_EQ(parse_channel_reference("__CHANNEL__:7"), 7u);
  // Ids are unsigned 32-bit numbers: 4294967295 is the largest, and the next one is refused in the
  // list below.
  EXPECT_EQ(parse_channel_reference("__CHANNEL__:4294967295"), 4294967295u);
  // The form is matched strictly: the prefix must be present in capitals, digits must follow, and
  // a trailing space is not ignored.
  for (const char* reference : {"", "7", "__CHANNEL__:", "__CHANNEL__:x", "__CHANNEL__:-1",
                                "__CHANNEL__:4294967296", "__channel__:7", "__CHANNEL__:7 "}) {
    EXPECT_EQ(parse_channel_reference(reference).error(),
              std::string("invalid channel value `") + reference +
                  "`, expected a string in the `__CHANNEL__:ID` format")
        << reference;
  }
}

// Stands in for the page: it keeps each message with its channel id and reports that sending
// worked.
class RecordingSink final : public EventSink {
 public:
  bool send(std::uint32_t channel_id, std::string json_text) override {
    sent.emplace_back(channel_id, std::move(json_text));
    return true;
  }
  std::vector<std::pair<std::uint32_t, std::string>> sent;
};

TEST(Channels, RequestReadsTheReferenceAndSendsToThePage) {
  auto sink = std::make_shared<RecordingSink>();
  const auto request_with = [&](const char* arguments) {
    // The requests here are only read and not answered, so they do without a responder.
    return CommandRequest("run_migration", parse(arguments), nullptr, CommandContext{.page = sink});
  };
  // The request is a temporary that is gone after this statement, so the channel must be able to
  // send without it.
  auto channel = request_with(R"({"onEvent": "__CHANNEL__:3"})").channel("onEvent");
  ASSERT_TRUE(channel.has_value());
  EXPECT_TRUE(channel->send(R"({"name":"migration:start"})"));
  ASSERT_EQ(sink->sent.size(), 1u);
  EXPECT_EQ(sink->sent[0].first, 3u);
  EXPECT_EQ(request_with(R"({"onEvent": 3})").channel("onEvent").error(),
            "invalid args `onEvent` for command `run_migration`: invalid type: integer `3`, "
            "expected a string");
  EXPECT_EQ(request_with("{}").channel("onEvent").error(),
            "invalid args `onEvent` for command `run_migration`: command run_migration missing "
            "required key onEvent");
  // A text in the wrong form gives the channel's own error, without the "invalid args" opening
  // that a wrong type or a missing key gets.
  EXPECT_EQ(request_with(R"({"onEvent": "chan"})").channel("onEvent").error(),
            "invalid channel value `chan`, expected a string in the `__CHANNEL__:ID` format");
}

TEST(ChannelJson, HoldsNestingToTheLimitBeforeBuildingAnything) {
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  // The limit itself is still allowed; one level more is refused.
  EXPECT_TRUE(parse_channel_json(nested(kMaxChannelNesting)).has_value());
  EXPECT_EQ(parse_channel_json(nested(kMaxChannelNesting + 1)).error(),
            "invalid command arguments: nested more than 10000 levels deep");
  // Far deeper input is refused the same way, without exhausting the stack.
  EXPECT_FALSE(parse_channel_json(std::string(2'000'000, '[')).has_value());
  // Objects count towards the depth as arrays do. This text is well formed with 10001 levels, so
  // only its depth can get it refused.
  const std::string objects = [] {
    std::string text;
    for (int i = 0; i < 10001; ++i) text += "{\"a\":";
    text += "1";
    text += std::string(10001, '}');
    return text;
  }();
  EXPECT_FALSE(parse_channel_json(objects).has_value());
  EXPECT_TRUE(parse_channel_json(R"({"a": [1, {"b": null}]})").has_value());
  // Malformed text has the same opening as text nested too deeply.
  EXPECT_TRUE(parse_channel_json("{").error().starts_with("invalid command arguments: "));
}

// An error that quoted the broken bytes as they are would not be valid UTF-8 itself, so the quoted
// part has to be repaired.
TEST(ChannelJson, MalformedTextIsRefusedInValidUtf8) {
  // The reason quotes the last bytes the parser read: a character cut after its first bytes, or a
  // byte that begins none, shows as U+FFFD.
  const struct {
    std::string_view text;
    std::string_view quoted;
  } cases[] = {
      {"tru\xC9\xBE", "last read: 'tru\xEF\xBF\xBD'"},
      {"{\"a\": \xE2\x82\xAC}", "last read: '\"a\": \xEF\xBF\xBD'"},
      {"[\"\xE2\x82\"]", "last read: '\"\xEF\xBF\xBD\"'"},
      {"\"\xFF\"", "last read: '\"\xEF\xBF\xBD'"},
      {"\"\xC9\xBE", "last read: '\"\xC9\xBE'"},
  };
  for (const auto& test : cases) {
    const auto refused = parse_channel_json(test.text);
    ASSERT_FALSE(refused.has_value()) << test.text;
    EXPECT_TRUE(base::utf8::is_valid(refused.error())) << refused.error();
    EXPECT_TRUE(refused.error().starts_with("invalid command arguments: ")) << refused.error();
    EXPECT_NE(refused.error().find(test.quoted), std::string::npos) << refused.error();
  }
}

}  // namespace
}  // namespace tessel
