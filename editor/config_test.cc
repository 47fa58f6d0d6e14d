/*
 * Runs read_configuration against real CONFIG.KYR and CONFIG.KWL files and checks the settings and
 * library calls that come out. Each fixture object makes a scratch directory current and redirects
 * XDG_CONFIG_HOME, then puts both back when it is destroyed. Both belong to the whole process, so
 * two fixtures must not overlap unless strictly nested, and files have to be written before read()
 * is called. Most behaviour is covered by one table of file contents and checks; separate tests
 * cover the mouse call and the search order.
 */
#include "editor/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "editor/recording_library.h"
#include "platform/files.h"
#include "tests/support/e2e.h"

namespace dov::kwil {
namespace {

using test::scratch_dir;
using test::write_text;

// A directory holding the two files, made current, with the user's
// configuration directory (XDG_CONFIG_HOME) pointing at an empty one.
class config_dir {
 public:
  config_dir() : previous_(files::current_directory()) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    had_xdg_ = xdg != nullptr;
    // Copied because the pointer from getenv may not outlive the setenv that follows; had_xdg_
    // keeps an unset variable apart from one set to nothing.
    saved_xdg_ = xdg ? xdg : "";
    ::setenv("XDG_CONFIG_HOME", elsewhere_.path().c_str(), 1);
    // The search test puts its Config.Kwl in this subdirectory.
    EXPECT_EQ(::mkdir((elsewhere_ / "dov").c_str(), 0755), 0);
    EXPECT_EQ(::chdir(here_.path().c_str()), 0);
  }
  ~config_dir() {
    // Runs before the members are destroyed, so the scratch directory is no longer current when
    // here_ goes.
    EXPECT_EQ(::chdir(previous_.c_str()), 0);
    if (had_xdg_) ::setenv("XDG_CONFIG_HOME", saved_xdg_.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
  }
  void kyr(const std::string& text) { write_text(here_ / "CONFIG.KYR", text); }
  void kwl(const std::string& text) { write_text(here_ / "CONFIG.KWL", text); }
  const scratch_dir& elsewhere() const { return elsewhere_; }

  // The settings start fresh on each call, while lib is the same object for all reads of one
  // fixture.
  settings read() {
    settings set;
    read_configuration(set, lib);
    return set;
  }
  recording_library lib;

 private:
  scratch_dir here_, elsewhere_;
  std::string previous_, saved_xdg_;
  bool had_xdg_ = false;
};

struct config_case {
  const char* name;
  std::string kyr;  // "" = no file
  std::string kwl;
  std::function<void(const settings&)> check;
};

TEST(config, files_and_their_order) {
  // read_config resets the pause and the limit for each file, so CONFIG.KYR's values do not
  // survive the second read: Pause 7 there becomes 3 when CONFIG.KWL is missing. Flags, mode and
  // macros are not reset and carry over. In the long-line case the 79 x's fill one piece exactly,
  // so NoCheck begins the next.
  const config_case cases[] = {
      {"no files: the defaults", "", "",
       [](const settings& s) {
         EXPECT_EQ(s.text_limit, 65500);
         EXPECT_EQ(s.message_pause, 3);
         EXPECT_TRUE(s.mouse);
       }},
      {"Pause 7 only in CONFIG.KYR gives 3", "Pause 7\n", "",
       [](const settings& s) { EXPECT_EQ(s.message_pause, 3); }},
      {"Pause 7 in CONFIG.KWL", "", "Pause 7\n",
       [](const settings& s) { EXPECT_EQ(s.message_pause, 7); }},
      {"Pause 0 means 3", "", "Pause 0\n",
       [](const settings& s) { EXPECT_EQ(s.message_pause, 3); }},
      {"Limit 65535 gives 65500", "", "Limit 65535\n",
       [](const settings& s) { EXPECT_EQ(s.text_limit, 65500); }},
      {"Limits 30000 is a Limit line", "", "Limits 30000\n",
       [](const settings& s) { EXPECT_EQ(s.text_limit, 30000); }},
      {"Limit in CONFIG.KYR only does not count", "Limit 30000\n", "NoCheck\n",
       [](const settings& s) { EXPECT_EQ(s.text_limit, 65500); }},
      {"Limit 0 still leaves a usable buffer", "", "Limit 0\n",
       [](const settings& s) { EXPECT_EQ(s.text_limit, 1); }},
      {"a missing number keeps the value", "", "Limit 3000\nLimit\nLimit x9\n",
       [](const settings& s) { EXPECT_EQ(s.text_limit, 3000); }},
      {"flags from either file stay set", "Mono Dim\nNo Mouse\n", "NoCheck\n<INS> <F9> Reversed\n",
       [](const settings& s) {
         EXPECT_TRUE(s.mono_dim);
         EXPECT_FALSE(s.mouse);
         EXPECT_TRUE(s.quote_check_off);
         EXPECT_TRUE(s.insert_reversed);
       }},
      {"keywords match as written", "", "pause 9\nnocheck\nMONO DIM\n",
       [](const settings& s) {
         EXPECT_EQ(s.message_pause, 3);
         EXPECT_FALSE(s.quote_check_off);
         EXPECT_FALSE(s.mono_dim);
       }},
      {"the last line without a line end is lost", "", "Pause 5\nNoCheck",
       [](const settings& s) {
         // Pause 5 was applied as a complete piece; read_piece then meets the end of the file
         // after NoCheck and returns false, so that piece is never applied.
         EXPECT_EQ(s.message_pause, 5);
         EXPECT_FALSE(s.quote_check_off);
       }},
      {"DOS line ends and Ctrl-Z", "", "Pause 5\r\nMono Dim\r\n\x1ANoCheck\r\n",
       [](const settings& s) {
         // The \x1A escape ends at the N only because N is no hex digit; a word starting with A to
         // F there would be swallowed into it.
         EXPECT_EQ(s.message_pause, 5);
         EXPECT_TRUE(s.mono_dim);
         EXPECT_FALSE(s.quote_check_off);
       }},
      {"a long line is read in pieces of 79", "", std::string(79, 'x') + "NoCheck\n",
       [](const settings& s) { EXPECT_TRUE(s.quote_check_off); }},
      {"two Mode lines: the first with a nonzero number wins", "Mode 0 1 2\n",
       "Mode 3 0 0\nMode 4 5 6\n",
       [](const settings& s) {
         // Mode 0 1 2 stores 0, 1 and 2, but read_mode's guard looks at mode_number alone, so Mode
         // 3 0 0 still overwrites all three. Mode 4 5 6 then finds 3 and is skipped.
         EXPECT_EQ(s.mode_number, 3);
         EXPECT_EQ(s.mode_function, 0);
         EXPECT_EQ(s.mode_subfunction, 0);
       }},
      {"a Mode line with one number", "", "Mode 18\n",
       [](const settings& s) {
         EXPECT_EQ(s.mode_number, 18);
         EXPECT_EQ(s.mode_function, 0);
       }},
      {"a macro line", "", "Macro Hi_there|\n",
       [](const settings& s) {
         EXPECT_EQ(s.macros[0], "Hi there\n");
         EXPECT_EQ(s.macros[1], "");
       }},
      {"macros of CONFIG.KYR come first, a ninth is ignored",
       "Macro 1\nMacro 2\nMacro 3\nMacro 4\nMacro 5\n",
       "Macro 6\nMacro 7\nMacro Best_regards,|Ann|\nMacro 9\n",
       [](const settings& s) {
         // read_macro takes the first empty slot, so the five macros of CONFIG.KYR fill 0 to 4 and
         // CONFIG.KWL goes on at 5.
         EXPECT_EQ(s.macros[0], "1");
         EXPECT_EQ(s.macros[4], "5");
         EXPECT_EQ(s.macros[5], "6");
         EXPECT_EQ(s.macros[7], "Best regards,\nAnn\n");
       }},
      {"lines for the reader are consumed", "KYRColor 1 2\nSetPelWidth 8\nSetPelHeight 9\n", "",
       [](const settings& s) { EXPECT_EQ(s.message_pause, 3); }},
  };
  for (const config_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, so no file is left over from the case before.
    config_dir dir;
    // An empty string writes nothing, which exercises the missing-file path and not the reading of
    // an empty file.
    if (!c.kyr.empty()) dir.kyr(c.kyr);
    if (!c.kwl.empty()) dir.kwl(c.kwl);
    c.check(dir.read());
  }
}

TEST(config, no_mouse_switches_the_library_mouse_off) {
  config_dir dir;
  dir.kwl("No Mouse\n");
  dir.read();
  // ASSERT stops the test here, since calls[0] below needs an element.
  ASSERT_EQ(dir.lib.calls.size(), 1u);
  EXPECT_EQ(dir.lib.calls[0].what, recorded_call::kind::mouse_off);
}

TEST(config, found_in_the_users_configuration_directory_without_regard_to_case) {
  config_dir dir;
  // The current directory has no CONFIG.KWL yet, so the search goes on to the user's directory.
  write_text(dir.elsewhere() / "dov/Config.Kwl", "Pause 9\n");
  EXPECT_EQ(dir.read().message_pause, 9);
  dir.kwl("Pause 4\n");  // the current directory comes first
  EXPECT_EQ(dir.read().message_pause, 4);
}

}  // namespace
}  // namespace dov::kwil
