// Opening links, Markdown files and folders through the dispatcher. The desktop's opener is
// replaced by a script named like it, found first on the search path, which records the one
// argument it was given and then succeeds, fails, or keeps running past the watch time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/command_fixture.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel {
namespace {

using testing::Answer;
using testing::read_file;
using testing::rejected;
using testing::resolved;
using testing::write_file;

// Puts a stand-in for the desktop's opener first on PATH for the life of the object.
class FakeOpener {
 public:
  // An unset PATH is taken as empty, because a string cannot be made from a null pointer. The text
  // is copied, as the pointer may not stay valid once `setenv` changes the variable.
  FakeOpener() : saved_path_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    // Writes the script before PATH changes, so the opener exists and succeeds from the start.
    behave("true");
    ::setenv("PATH", (folder_.path() + ":" + saved_path_).c_str(), 1);
  }
  // PATH belongs to the whole process and the destructor puts it back, so a copy would restore it
  // a second time.
  FakeOpener(const FakeOpener&) = delete;
  FakeOpener& operator=(const FakeOpener&) = delete;
  ~FakeOpener() { ::setenv("PATH", saved_path_.c_str(), 1); }

  // Makes the opener end as the shell command `ending` does, after recording its argument.
  void behave(std::string_view ending) {
    const std::string script = folder_ / "xdg-open";
    // The argument is recorded first, so it can be read even when the opener fails or is still
    // running. `printf '%s'` adds no line break, which lets the tests compare the exact text.
    // `exec` replaces the shell, so the ending's exit status becomes the opener's own.
    write_file(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + opened_file() + "\"\nexec " +
                           std::string(ending) + "\n");
    ::chmod(script.c_str(), 0700);
    // Drops the record of earlier runs, so `opened` tells only of runs since this call. Between
    // two calls of `behave` it gives the latest argument.
    std::filesystem::remove(opened_file());
  }

  // Returns the argument the opener was last given, or "<missing>" when it did not run.
  std::string opened() const { return read_file(opened_file()); }

 private:
  std::string opened_file() const { return folder_ / "opened"; }

  // Declared before `saved_path_` and destroyed after the destructor's body, so PATH no longer
  // names the folder when it goes.
  test_support::TempFolder folder_;
  std::string saved_path_;
};

class LinkCommands : public testing::CommandFixture {
 protected:
  // Returns the arguments {"key": "value"} with `value` written as a JSON string as is.
  static std::string argument(std::string_view key, std::string_view json_text) {
    return "{\"" + std::string(key) + "\": \"" + std::string(json_text) + "\"}";
  }

  // Each test gets a fresh opener that succeeds until `behave` says otherwise.
  FakeOpener opener_;
};

TEST_F(LinkCommands, OpenUrlChecksInOrderAndOpensTheCanonicalText) {
  struct Case {
    const char* url;  // as written inside a JSON string
    const char* refusal;
  };
  // The rows are grouped by refusal. `example.com` parses but has no scheme, so it fails on the
  // scheme and not on the format; `http:example.com` has a scheme but no `//`, so it has no host.
  for (const Case& c : {
           Case{R"(https://exa\u0000mple.com)", "null bytes not allowed in URL"},
           Case{R"(:foo)", "invalid URL format: missing protocol scheme"},
           Case{R"(https://example.com/\u0001)",
                "invalid URL format: net/url: invalid control character in URL"},
           Case{R"(example.com)", "scheme not allowed"},
           Case{R"(JavaScript:alert(1))", "scheme not allowed"},
           Case{R"(ftp://example.com/file)", "scheme not allowed"},
           Case{R"(data:text/plain,hi)", "scheme not allowed"},
           Case{R"(file:///etc/passwd)", "scheme not allowed"},
           Case{R"(https:)", "missing host for https URL"},
           Case{R"(http:example.com)", "missing host for http URL"},
           Case{R"(https://example.com/?q=a b)", "shell metacharacters not allowed"},
           Case{R"(https://example.com/?q=$HOME)", "shell metacharacters not allowed"},
           Case{R"(https://example.com/?q=~)", "shell metacharacters not allowed"},
           Case{R"(https://example.com/#!)", "shell metacharacters not allowed"},
           Case{R"(mailto:a@b.c?subject=a;b)", "shell metacharacters not allowed"},
           Case{R"(https://example.com/?q=\u00a0)", "unicode dangerous characters not allowed"},
           Case{R"(https://example.com/?q=\u200b)", "unicode dangerous characters not allowed"},
           Case{R"(https://example.com/?q=\ufeff)", "unicode dangerous characters not allowed"},
       }) {
    EXPECT_EQ(call("open_url", argument("url", c.url)), rejected(c.refusal)) << c.url;
  }
  // One look after all the rows is enough: had any refused URL reached the opener, its argument
  // would still be on record.
  EXPECT_EQ(opener_.opened(), "<missing>");

  struct Opened {
    const char* url;
    const char* target;
  };
  // The scheme is put in lower case while the host keeps its capitals. A space in the path becomes
  // `%20`, although a space in the query was refused above. A custom scheme such as `myapp` passes
  // here, but `open_link` refuses it.
  for (const Opened& c : {
           Opened{"HTTPS://Example.com/a b", "https://Example.com/a%20b"},
           Opened{"mailto:someone@example.com", "mailto:someone@example.com"},
           Opened{"myapp://open/thing", "myapp://open/thing"},
       }) {
    EXPECT_EQ(call("open_url", argument("url", c.url)), resolved("null")) << c.url;
    EXPECT_EQ(opener_.opened(), c.target);
  }
}

TEST_F(LinkCommands, OpenerOutcomeWithinTheWatchTimeDecides) {
  const std::string url = "https://example.com/";
  // `false` exits with status 1 at once, within the watch time, so the status ends up in the
  // refusal.
  opener_.behave("false");
  EXPECT_EQ(call("open_url", argument("url", url)),
            rejected("could not open https://example.com/: exit status: 1"));
  EXPECT_EQ(call("reveal_folder", argument("path", home_.path())),
            rejected("could not open " + home_.path() + ": exit status: 1"));
  // The folder was handed over although the command was refused: the refusal comes from the
  // opener's exit, not from a check before it.
  EXPECT_EQ(opener_.opened(), home_.path());
  // Still running when the watch time ends: taken as opened.
  opener_.behave("sleep 5");
  EXPECT_EQ(call("open_link", argument("url", url)), resolved("null"));
  // Readable while the opener still sleeps, because the script writes its argument first.
  EXPECT_EQ(opener_.opened(), url);
}

TEST_F(LinkCommands, OpenLinkTakesOnlyWebAndPlainMailLinksUnchanged) {
  // The capitals show that the field name `SUBJECT` is matched without regard to case, and that
  // the link is passed on as written.
  EXPECT_EQ(call("open_link", argument("url", "mailto:a@b.c?SUBJECT=Hi")), resolved("null"));
  EXPECT_EQ(opener_.opened(), "mailto:a@b.c?SUBJECT=Hi");
  // `open_url` would put this scheme in lower case; `open_link` hands over the text it was given.
  EXPECT_EQ(call("open_link", argument("url", "HTTPS://Example.com/x")), resolved("null"));
  EXPECT_EQ(opener_.opened(), "HTTPS://Example.com/x");
  EXPECT_EQ(call("open_link", argument("url", "mailto:a@b.c?attach=/etc/passwd")),
            rejected("a mail link may only fill in a draft, not \"attach\": "
                     "\"mailto:a@b.c?attach=/etc/passwd\""));
  EXPECT_EQ(call("open_link", argument("url", "myapp://x")),
            rejected("only web and mail links open outside the app: \"myapp://x\""));
  // Three slashes leave the host empty, so the right scheme alone does not make a web link.
  EXPECT_EQ(call("open_link", argument("url", "https:///path")),
            rejected("not a web link: \"https:///path\""));
}

TEST_F(LinkCommands, MarkdownFilesAreCheckedBeforeTheyAreOpenedOrRead) {
  // A folder with a Markdown ending gets past the check of the name and reaches the one for a
  // regular file.
  const std::string folder = home_ / "notes.md";
  std::filesystem::create_directories(folder);
  const std::string shouting = home_ / "README.MD";
  write_file(shouting, "# Hi");
  write_file(home_ / "plain.txt", "x");
  // Both commands must refuse with the same texts. Each path fails in one way: `README.MD` has a
  // good ending but is relative, `plain.txt` exists but has the wrong ending, and `none.md` has
  // the right ending but does not exist.
  for (const char* command : {"open_markdown_file", "read_markdown_file"}) {
    EXPECT_EQ(call(command, argument("path", "README.MD")),
              rejected("the link is not a full path: \"README.MD\""));
    EXPECT_EQ(call(command, argument("path", home_ / "plain.txt")),
              rejected("not a markdown file: plain.txt"));
    EXPECT_EQ(call(command, argument("path", home_ / "none.md")),
              rejected("file not found: " + home_ / "none.md"));
    EXPECT_EQ(call(command, argument("path", folder)), rejected("not a regular file: " + folder));
  }
  EXPECT_EQ(opener_.opened(), "<missing>");
  EXPECT_EQ(call("open_markdown_file", argument("path", shouting)), resolved("null"));
  EXPECT_EQ(opener_.opened(), shouting);
  EXPECT_EQ(call("read_markdown_file", argument("path", shouting)), resolved(R"("# Hi")"));
}

TEST_F(LinkCommands, ReadMarkdownFileAnswersUpToOneMegabyte) {
  const std::string exact = home_ / "exact.md";
  const std::string over = home_ / "over.md";
  // Exactly 1,048,576 bytes, the largest size allowed: 1,048,575 letters and one byte that is not
  // valid UTF-8.
  write_file(exact, std::string(1'048'575, 'a') + "\xff");
  write_file(over, std::string(1'048'577, 'a'));
  const Answer answer = call("read_markdown_file", argument("path", exact));
  ASSERT_TRUE(answer.resolved);
  // The bad byte turns into the three-byte replacement character, so the text grows to 1,048,578
  // bytes and is still answered: the limit applies to the file, not to the answer.
  EXPECT_EQ(answer.text, "\"" + std::string(1'048'575, 'a') + "\xEF\xBF\xBD\"");
  EXPECT_EQ(call("read_markdown_file", argument("path", over)),
            rejected("the file is larger than 1 MB: over.md"));
}

TEST_F(LinkCommands, RevealFolderOpensOnlyTheFullPathOfAnExistingFolder) {
  write_file(home_ / "file.txt", "x");
  // A name that starts with a dash could be read as an option by the opener; asking for a full
  // path rules it out.
  EXPECT_EQ(call("reveal_folder", argument("path", "-n")),
            rejected("the folder is not a full path: \"-n\""));
  EXPECT_EQ(call("reveal_folder", argument("path", "relative/folder")),
            rejected("the folder is not a full path: \"relative/folder\""));
  EXPECT_EQ(call("reveal_folder", argument("path", "")),
            rejected("the folder is not a full path: \"\""));
  EXPECT_EQ(call("reveal_folder", argument("path", home_ / "missing")),
            rejected("folder not found: " + home_ / "missing"));
  EXPECT_EQ(call("reveal_folder", argument("path", home_ / "file.txt")),
            rejected("not a folder: " + home_ / "file.txt"));
  EXPECT_EQ(opener_.opened(), "<missing>");
  EXPECT_EQ(call("reveal_folder", argument("path", data(""))), resolved("null"));
  EXPECT_EQ(opener_.opened(), data(""));
}

TEST_F(LinkCommands, PickMarkdownFileOffersMarkdownInBothCases) {
  // With no answer queued, the command resolves with an empty text instead of failing.
  EXPECT_EQ(call("pick_markdown_file"), resolved(R"("")"));
  ASSERT_EQ(pickers_.requests.size(), 1u);
  EXPECT_EQ(pickers_.requests[0],
            (PickRequest{PickRequest::Kind::kFile, "Link a markdown file",
                         FileFilter{"Markdown", {"md", "MD", "markdown", "MARKDOWN"}}}));
  // The path holds a byte that is not valid UTF-8. JSON text cannot carry it, so the replacement
  // character stands in its place.
  pickers_.answers.push_back(PickedLocation{PickedLocation::Form::kPath, "/notes/a\xff.md"});
  EXPECT_EQ(call("pick_markdown_file"), resolved("\"/notes/a\xEF\xBF\xBD.md\""));
}

}  // namespace
}  // namespace tessel
