// Reading the page's calls of the shell's own operations: the nine it may use, the rejection texts
// of everything else, and the grant that keeps them to the app's page in the window "main".
#include "shell/shell_call.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace tessel::shell {
namespace {

using nlohmann::json;

// Each call is read from the operation's name, its parsed arguments and the raw text of its
// payload. The result is a variant, and the alternative it holds tells which operation was asked
// for.
TEST(ShellCall, ReadsTheSevenOperations) {
  auto emit = read_shell_call("shell|emit", json::parse(R"({"event":"saved"})"), "");
  ASSERT_TRUE(emit.has_value()) << emit.error();
  const auto& everyone = std::get<EmitCall>(*emit);
  // Both emit and emit_to are read as an EmitCall; an empty target marks the one that names no
  // window. An empty payload text becomes "null", so payload_json is still valid JSON.
  EXPECT_EQ(everyone.target, "");
  EXPECT_EQ(everyone.event, "saved");
  EXPECT_EQ(everyone.payload_json, "null");

  // The payload is kept as the page wrote it, its keys in their order.
  auto emit_to = read_shell_call("shell|emit_to", json::parse(R"({"target":"main","event":"a"})"),
                                 R"({"b":1,"a":[2]})");
  ASSERT_TRUE(emit_to.has_value()) << emit_to.error();
  EXPECT_EQ(std::get<EmitCall>(*emit_to).target, "main");
  EXPECT_EQ(std::get<EmitCall>(*emit_to).payload_json, R"({"b":1,"a":[2]})");

  auto listen = read_shell_call("shell|listen",
                                json::parse(R"({"event":"theme","handler":"__CHANNEL__:7"})"), "");
  ASSERT_TRUE(listen.has_value()) << listen.error();
  EXPECT_EQ(std::get<ListenCall>(*listen).event, "theme");
  // The number after the __CHANNEL__: prefix is the channel, so "__CHANNEL__:7" reads as 7.
  EXPECT_EQ(std::get<ListenCall>(*listen).channel, 7u);

  auto unlisten = read_shell_call("shell|unlisten", json::parse(R"({"event":"theme","id":3})"), "");
  ASSERT_TRUE(unlisten.has_value()) << unlisten.error();
  EXPECT_EQ(std::get<UnlistenCall>(*unlisten).id, 3);

  auto window = read_shell_call("shell|set_window_background_color",
                                json::parse(R"({"color":"#F7f6F3"})"), "");
  ASSERT_TRUE(window.has_value()) << window.error();
  // Hex digits are read in either case: "#F7f6F3" gives F7, F6 and F3.
  EXPECT_EQ(std::get<WindowBackgroundCall>(*window).colour, (config::Rgb{0xF7, 0xF6, 0xF3}));

  auto view = read_shell_call("shell|set_webview_background_color",
                              json::parse(R"({"color":"#0b0820"})"), "");
  ASSERT_TRUE(view.has_value()) << view.error();
  // The argument has the same form as for the window's colour, so only the type of the call keeps
  // the two operations apart.
  EXPECT_EQ(std::get<WebViewBackgroundCall>(*view).colour, (config::Rgb{0x0B, 0x08, 0x20}));

  auto close = read_shell_call("shell|close_window", json::parse("{}"), "");
  ASSERT_TRUE(close.has_value()) << close.error();
  EXPECT_TRUE(std::holds_alternative<CloseWindowCall>(*close));
}

TEST(ShellCall, ReadsTheCallsForFilesFromOtherPrograms) {
  // A paste the page took at its key falls back to the web view's own paste; a read does not.
  for (const auto& [name, paste_otherwise] :
       {std::pair{"shell|read_clipboard_files", false}, {"shell|paste_clipboard_files", true}}) {
    // Both names give the same ClipboardFilesCall, told apart by paste_otherwise alone.
    auto clipboard =
        read_shell_call(name, json::parse(R"({"projectId":"p1","onFiles":"__CHANNEL__:3"})"), "");
    ASSERT_TRUE(clipboard.has_value()) << clipboard.error();
    EXPECT_EQ(std::get<ClipboardFilesCall>(*clipboard).project_id, "p1");
    EXPECT_EQ(std::get<ClipboardFilesCall>(*clipboard).channel, 3u);
    EXPECT_EQ(std::get<ClipboardFilesCall>(*clipboard).paste_otherwise, paste_otherwise) << name;
  }

  auto drop =
      read_shell_call("shell|take_dropped_files",
                      json::parse(R"({"drop":4,"projectId":"p2","onFiles":"__CHANNEL__:5"})"), "");
  ASSERT_TRUE(drop.has_value()) << drop.error();
  EXPECT_EQ(std::get<DroppedFilesCall>(*drop).drop, 4u);
  EXPECT_EQ(std::get<DroppedFilesCall>(*drop).project_id, "p2");
  EXPECT_EQ(std::get<DroppedFilesCall>(*drop).channel, 5u);
  // No drop is numbered 0 or below: such a number names none.
  auto below =
      read_shell_call("shell|take_dropped_files",
                      json::parse(R"({"drop":-1,"projectId":"p2","onFiles":"__CHANNEL__:5"})"), "");
  ASSERT_TRUE(below.has_value()) << below.error();
  // A negative number is not refused as a bad argument: -1 is read as 0, which matches no drop,
  // and does not wrap round to a large unsigned number that might.
  EXPECT_EQ(std::get<DroppedFilesCall>(*below).drop, 0u);
}

TEST(ShellCall, RefusesWhatIsNotOneOfThemWithItsReason) {
  struct Case {
    const char* name;
    const char* arguments;
    const char* payload;
    const char* refusal;
  };
  // A null refusal means that the call must be refused but its wording is not checked. The colours
  // fail in different ways: "#12345" is a digit short, "#1234567" a digit long, "#12345G" ends in
  // a character that is not hex and "123456" lacks the hash. A value of the wrong type is refused
  // rather than converted, as with the event 7 or the drop "1".
  const Case cases[] = {
      {"shell|close", "{}", "", "the page may not use the shell operation `shell|close`"},
      {"shell|", "{}", "", "the page may not use the shell operation `shell|`"},
      {"shell|emit", "{}", "",
       "invalid args `event` for command `shell|emit`: command shell|emit missing required key "
       "event"},
      {"shell|emit", R"({"event":""})", "",
       "invalid args `event` for command `shell|emit`: an event name cannot be empty"},
      {"shell|emit", R"({"event":7})", "",
       "invalid args `event` for command `shell|emit`: invalid type: integer `7`, expected a "
       "string"},
      {"shell|emit", R"({"event":"a"})", "{", nullptr},
      {"shell|emit_to", R"({"event":"a"})", "",
       "invalid args `target` for command `shell|emit_to`: command shell|emit_to missing required "
       "key target"},
      {"shell|listen", R"({"event":"a","handler":"7"})", "",
       "invalid args `handler` for command `shell|listen`: invalid channel value `7`, expected a "
       "string in the `__CHANNEL__:ID` format"},
      {"shell|unlisten", R"({"event":"a","id":"1"})", "", nullptr},
      {"shell|set_window_background_color", R"({"color":"#12345"})", "",
       "invalid args `color` for command `shell|set_window_background_color`: invalid colour "
       "\"#12345\": expected #RRGGBB"},
      {"shell|set_window_background_color", R"({"color":"123456"})", "", nullptr},
      {"shell|set_webview_background_color", R"({"color":"#12345G"})", "", nullptr},
      {"shell|set_webview_background_color", R"({"color":"#1234567"})", "", nullptr},
      {"shell|set_webview_background_color", "[]", "", nullptr},
      {"shell|take_dropped_files", "{}", "",
       "invalid args `drop` for command `shell|take_dropped_files`: command "
       "shell|take_dropped_files missing required key drop"},
      {"shell|take_dropped_files", R"({"drop":"1","projectId":"p"})", "", nullptr},
      {"shell|take_dropped_files", R"({"drop":1})", "", nullptr},
      {"shell|read_clipboard_files", "{}", "", nullptr},
      {"shell|paste_clipboard_files", R"({"onFiles":"__CHANNEL__:1"})", "", nullptr},
      {"shell|read_clipboard_files", R"({"projectId":"p"})", "",
       "invalid args `onFiles` for command `shell|read_clipboard_files`: command "
       "shell|read_clipboard_files missing required key onFiles"},
      {"shell|take_dropped_files", R"({"drop":1,"projectId":"p","onFiles":"7"})", "",
       "invalid args `onFiles` for command `shell|take_dropped_files`: invalid channel value `7`, "
       "expected a string in the `__CHANNEL__:ID` format"},
  };
  for (const Case& c : cases) {
    // The arguments are parsed here, so each row must hold valid JSON for them. The payload is
    // passed on as text, so the lone "{" has to be refused by read_shell_call itself.
    auto call = read_shell_call(c.name, json::parse(c.arguments), c.payload);
    // This must be an ASSERT, since reading error() from a call that succeeded would be undefined.
    ASSERT_FALSE(call.has_value()) << c.name << ' ' << c.arguments;
    if (c.refusal != nullptr) {
      EXPECT_EQ(call.error(), c.refusal) << c.name << ' ' << c.arguments;
    }
  }
}

// Both the window's name and the page's address have to match, and the path within the app's page
// does not matter.
TEST(ShellCall, GrantedOnlyToTheAppsPageInTheWindowMain) {
  EXPECT_TRUE(check_shell_grant("main", "tessel://localhost/index.html").has_value());
  EXPECT_TRUE(check_shell_grant("main", "tessel://localhost/").has_value());
  const std::pair<const char*, const char*> refused[] = {
      {"Main", "tessel://localhost/"},  {"other", "tessel://localhost/"},
      {"main", "https://example.com/"}, {"main", "tessel://localhost.example.com/"},
      {"main", "about:blank"},          {"main", nullptr},
  };
  for (const auto& [window, page] : refused) {
    auto granted = check_shell_grant(window, page);
    ASSERT_FALSE(granted.has_value()) << window << ' ' << (page ? page : "(none)");
    // A wrong window and a wrong page get the same text, so the answer does not tell which of the
    // two failed.
    EXPECT_EQ(granted.error(), kShellGrantRefusal);
  }
}

}  // namespace
}  // namespace tessel::shell
