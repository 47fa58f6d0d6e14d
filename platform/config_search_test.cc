/*
 * Checks the search order against real directories in a scratch tree. The working directory and
 * the two environment variables belong to the whole process: env_var objects put the variables
 * back at the end of each block, and the last line of the test returns to the directory it started
 * in. Files are added from the last place to the first, so each new one must win over those
 * already there.
 */
#include "platform/config_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/files.h"
#include "tests/support/e2e.h"

namespace dov::files {
namespace {

using dov::test::scratch_dir;
using dov::test::write_text;

// An environment variable set (or unset) for the scope.
class env_var {
 public:
  env_var(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv runs, because setenv may invalidate the pointer that
    // getenv gave.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~env_var() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used here
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

// The current directory first, then the user's configuration directory,
// then /etc/dov, then the program's own directory; the first one that
// holds the name (letter case ignored) wins.
TEST(ConfigSearch, OrderOfThePlacesAndTheFirstThatHoldsTheFile) {
  scratch_dir root;
  const std::string here = root / "here", home = root / "home", xdg = root / "xdg", prog = root / "bin/";
  for (const std::string& d : {here, home, home + "/.config", home + "/.config/dov", xdg, xdg + "/dov", prog})
    ASSERT_EQ(::mkdir(d.c_str(), 0755), 0) << d;
  const std::string before = current_directory();
  ASSERT_EQ(::chdir(here.c_str()), 0);
  {
    env_var h("HOME", home.c_str());
    env_var x("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(config_directories(prog),
              (std::vector<std::string>{"", home + "/.config/dov/", "/etc/dov/", prog}));
    EXPECT_EQ(config_directories(""), (std::vector<std::string>{"", home + "/.config/dov/", "/etc/dov/"}));
    EXPECT_EQ(find_config("Config.Kyr", prog), "");
    write_text(prog + "CONFIG.KYR", "p");
    EXPECT_EQ(find_config("Config.Kyr", prog), prog + "CONFIG.KYR");
    write_text(home + "/.config/dov/config.kyr", "h");
    EXPECT_EQ(find_config("Config.Kyr", prog), home + "/.config/dov/config.kyr");
    ASSERT_EQ(::mkdir("Config.Kyr", 0755), 0);  // a directory is no configuration
    EXPECT_EQ(find_config("Config.Kyr", prog), home + "/.config/dov/config.kyr");
    ASSERT_EQ(::rmdir("Config.Kyr"), 0);
    write_text(here + "/Config.Kyr", "c");
    // The current directory is "", so the path found is the bare name.
    EXPECT_EQ(find_config("Config.Kyr", prog), "Config.Kyr");
  }
  {
    env_var h("HOME", home.c_str());
    env_var x("XDG_CONFIG_HOME", xdg.c_str());
    EXPECT_EQ(config_directories(prog)[1], xdg + "/dov/");
    // Declared after x and so destroyed before it: this one puts back xdg, then x puts back the
    // value from before the block.
    env_var relative("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(config_directories(prog)[1], home + "/.config/dov/");
  }
  {
    env_var h("HOME", nullptr);
    env_var x("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(config_directories(prog), (std::vector<std::string>{"", "/etc/dov/", prog}));
  }
  ASSERT_EQ(::chdir(before.c_str()), 0);
}

}  // namespace
}  // namespace dov::files
