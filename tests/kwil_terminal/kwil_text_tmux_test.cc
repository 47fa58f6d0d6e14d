// Kwil in a real terminal (tmux) with text as a Linux user has it: a
// reply written with Unix line ends, UTF-8 pasted from another window,
// a paste that fills the text to its limit and the file that then makes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/e2e.h"
#include "tests/support/tmux.h"

namespace dov::test {
namespace {

struct kwil_term {
  scratch_dir work;
  tmux_session tmux;

  kwil_term() : tmux("/bin/sh", options(work)) {}
  static tmux_options options(const scratch_dir& dir) {
    tmux_options o;
    o.rows = 25;
    o.cwd = dir.path();
    o.env = {{"PS1", "$ "}, {"ENV", ""}, {"SHELL", "/bin/sh"}, {"LANG", "C.UTF-8"}};
    return o;
  }
  // Starts kwil on `file` from the shell and waits for its window.
  bool open(const std::string& file) {
    if (!tmux.started() || !tmux.wait_for("$ ")) return false;
    tmux.send_text("clear; " + bin("kwil") + " " + file + "; echo kwil-ended");
    tmux.send_keys({"Enter"});
    return tmux.wait_for("INSERT").has_value();
  }
  // Pastes `text` as a terminal does (tmux's paste turns each LF into CR).
  void paste(const std::string& text) {
    tmux.tmux({"set-buffer", "--", text});
    tmux.tmux({"paste-buffer"});
  }
  bool save_and_end() {
    tmux.send_keys({"Escape"});
    if (!tmux.wait_for("Save the changed text?")) return false;
    tmux.send_keys({"y"});
    return tmux.wait_for("kwil-ended").has_value();
  }
};

// Text row `row` of the editing window (screen row 4 on), without its
// frame and trailing blanks.
std::string text_row(const std::string& capture, int row) {
  const std::string frame = "│";
  std::string line = capture_row(capture, 4 + row);
  if (line.rfind(frame, 0) == 0) line.erase(0, frame.size());
  if (const std::size_t end = line.rfind(frame); end != std::string::npos) line.erase(end);
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// A reply drafted in a Unix editor keeps its lines, is saved with CR LF.
TEST(KwilText, UnixTextKeepsItsLines) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  kwil_term k;
  write_text(k.work / "REPLY.MSG", "Hello Bob,\n\n> you wrote\n");
  ASSERT_TRUE(k.open("REPLY.MSG")) << k.tmux.capture();
  ASSERT_TRUE(k.tmux.wait_for("> you wrote")) << k.tmux.capture();
  const std::string shown = k.tmux.capture();
  EXPECT_EQ(text_row(shown, 0), "Hello Bob,") << shown;
  EXPECT_EQ(text_row(shown, 1), "") << shown;
  EXPECT_EQ(text_row(shown, 2), "> you wrote") << shown;
  k.tmux.send_text("Hi! ");
  ASSERT_TRUE(k.tmux.wait_for("Hi! Hello Bob,")) << k.tmux.capture();
  ASSERT_TRUE(k.save_and_end()) << k.tmux.capture();
  EXPECT_EQ(read_text(k.work / "REPLY.MSG"), "Hi! Hello Bob,\r\n\r\n> you wrote\r\n");
}

// Pasted UTF-8: the letters code page 437 has and a reply keeps arrive as
// those letters; the others (sharp s, pound, one half, alpha, a box line)
// are not put into the text, so what the screen shows is what is saved.
// Pasted DOS line ends (CR LF) are one line end each.
TEST(KwilText, Utf8PasteArrivesAsTheLettersThatAreKept) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  kwil_term k;
  write_text(k.work / "REPLY.MSG", "");
  ASSERT_TRUE(k.open("REPLY.MSG")) << k.tmux.capture();
  k.paste("café über naïve Ñandú ß£½α═!\nnext");
  ASSERT_TRUE(k.tmux.wait_for("next")) << k.tmux.capture();
  k.tmux.send_bytes("\r\nlast");
  ASSERT_TRUE(k.tmux.wait_for("last")) << k.tmux.capture();
  const std::string shown = k.tmux.capture();
  EXPECT_EQ(text_row(shown, 0), "café über naïve Ñandú !") << shown;
  EXPECT_EQ(text_row(shown, 1), "next") << shown;
  EXPECT_EQ(text_row(shown, 2), "last") << shown;
  ASSERT_TRUE(k.save_and_end()) << k.tmux.capture();
  EXPECT_EQ(read_text(k.work / "REPLY.MSG"), "caf\x82 \x81" "ber na\x8Bve \xA5" "and\xA3 !\r\nnext\r\nlast");
}

// A paste longer than the room left stops at the limit; the text saved
// then loads again (the limit counts a line end once, not as its two
// bytes on the disk).
TEST(KwilText, FullPasteAtTheLimitSavesWhatLoadsAgain) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  kwil_term k;
  write_text(k.work / "CONFIG.KWL", "Limit 200\r\n");
  write_text(k.work / "REPLY.MSG", "");
  ASSERT_TRUE(k.open("REPLY.MSG")) << k.tmux.capture();
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "line " + std::to_string(100 + i) + "\n";  // 360 characters
  k.paste(lines);
  // One box says the text is full; it waits for a key of the user's, the
  // rest of the paste goes without a box each.
  ASSERT_TRUE(k.tmux.wait_for("No room for more text")) << k.tmux.capture();
  k.tmux.send_keys({"Escape"});
  ASSERT_TRUE(k.tmux.wait_for("line 121")) << k.tmux.capture();
  EXPECT_EQ(k.tmux.capture().find("No room for more text"), std::string::npos) << k.tmux.capture();
  ASSERT_TRUE(k.save_and_end()) << k.tmux.capture();
  const std::string saved = read_text(k.work / "REPLY.MSG");
  // 199 characters of the text, each of its 22 line ends two bytes.
  std::string expected;
  for (char c : lines.substr(0, 199)) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(saved, expected);
  EXPECT_GT(saved.size(), 200u);

  // Loaded again: edited, not refused as too long.
  ASSERT_TRUE(k.open("REPLY.MSG")) << k.tmux.capture();
  ASSERT_TRUE(k.tmux.wait_for("line 100")) << k.tmux.capture();
  EXPECT_EQ(k.tmux.capture().find("too long"), std::string::npos) << k.tmux.capture();
  k.tmux.send_keys({"Escape"});
  ASSERT_TRUE(k.tmux.wait_for("kwil-ended")) << k.tmux.capture();
  EXPECT_EQ(read_text(k.work / "REPLY.MSG"), expected);
}

}  // namespace
}  // namespace dov::test
