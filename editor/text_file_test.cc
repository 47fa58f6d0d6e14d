#include "editor/text_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "editor/recording_library.h"
#include "platform/files.h"
#include "tests/support/e2e.h"

namespace dov::kwil {
namespace {

using test::read_text;
using test::scratch_dir;
using test::write_text;

// Runs a test inside a directory, for names without a directory part.
class in_directory {
 public:
  explicit in_directory(const std::string& dir) : previous_(files::current_directory()) {
    EXPECT_EQ(::chdir(dir.c_str()), 0);
  }
  ~in_directory() { EXPECT_EQ(::chdir(previous_.c_str()), 0); }

 private:
  std::string previous_;
};

int load(library& lib, const std::string& path, text_buffer& t) {
  settings set;
  std::string name = path;
  return load_text(lib, set, name, t);
}

TEST(text_file, load_keeps_only_the_editors_characters) {
  struct load_case {
    const char* name;
    std::string disk;
    std::string text;
  };
  const load_case cases[] = {
      {"CR LF becomes LF", "one\r\ntwo\r\n", "one\ntwo\n"},
      {"tabs are removed, not expanded", "a\tb\t\tc", "abc"},
      {"a Unix text's line feeds end lines", "Hello Bob,\n\n> you wrote\n", "Hello Bob,\n\n> you wrote\n"},
      {"bare carriage returns disappear", "one\rtwo\r\r\nthree", "onetwo\nthree"},
      {"UTF-8 letters of the code page become its bytes", "caf\xC3\xA9 \xC3\xBC\xC3\x87\xC3\xB1",
       "caf\x82 \x81\x80\xA4"},
      {"UTF-8 the editor does not keep is dropped", "\xC3\x9F\xC2\xA3\xE2\x82\xAC\xE2\x95\x90x", "x"},
      {"bytes that are no UTF-8 are code page 437", "\x82\xC3(\xE0\x80\x80\xA4\xC3", "\x82(\x80\x80\xA4"},
      {"a trailing Ctrl-Z is dropped", "end\r\n\x1A", "end\n"},
      {"bytes after a NUL are lost", std::string("kept\0lost\r\n", 11), "kept"},
      {"Ctrl-A survives", "\x01KLUDGE\r\n", "\x01KLUDGE\n"},
      {"accented letters survive, other high bytes do not",
       "\x80\x9A\x9B\x9F\xA0\xA5\xA6\xB3\xFF\x7F", "\x80\x9A\xA0\xA5"},
      {"other control characters are dropped", "a\x02\x1B\x1F" "b", "ab"},
  };
  scratch_dir dir;
  for (const load_case& c : cases) {
    SCOPED_TRACE(c.name);
    recording_library lib;
    write_text(dir / "r.txt", c.disk);
    text_buffer t = make_text_buffer(lib, 100);
    ASSERT_EQ(load(lib, dir / "r.txt", t), 0);
    EXPECT_EQ(t.text(), c.text);
    EXPECT_TRUE(lib.calls.empty());
  }
}

TEST(text_file, missing_file_is_shown_by_name_and_loads_nothing) {
  scratch_dir dir;
  ::mkdir((dir / "adir").c_str(), 0755);
  for (const char* other : {"adir", "ADIR"}) {  // a directory is no file either
    recording_library lib;
    text_buffer t = make_text_buffer(lib, 100);
    settings set;
    std::string name = dir / other;
    EXPECT_EQ(load_text(lib, set, name, t), -1);
    EXPECT_EQ(lib.calls.at(0).text, "File '%s' does not exist...");
  }
  recording_library lib;
  settings set;
  set.message_pause = 5;
  text_buffer t = make_text_buffer(lib, 100);
  std::string name = dir / "none.txt";
  EXPECT_EQ(load_text(lib, set, name, t), -1);
  EXPECT_EQ(t.text(), "");
  ASSERT_EQ(lib.calls.size(), 3u);
  EXPECT_EQ(lib.calls[0].what, recorded_call::kind::message_window);
  EXPECT_EQ(lib.calls[0].text, "File '%s' does not exist...");
  EXPECT_EQ(std::get<std::string>(lib.calls[0].args.at(0)), name);
  EXPECT_EQ(lib.calls[1].seconds, 5u);
  EXPECT_EQ(lib.calls[2].what, recorded_call::kind::close_window);
  EXPECT_EQ(lib.open_windows(), 0);
  // Saving then creates it.
  EXPECT_EQ(save_text(lib, name, "new\n"), 0);
  EXPECT_EQ(read_text(name), "new\r\n");
}

TEST(text_file, size_limit_is_text_limit_minus_one) {
  scratch_dir dir;
  for (std::size_t limit : {std::size_t{100}, std::size_t{max_text_limit}}) {
    SCOPED_TRACE(limit);
    recording_library lib;
    text_buffer t = make_text_buffer(lib, limit);
    write_text(dir / "fits.txt", std::string(limit - 1, 'x'));
    ASSERT_EQ(load(lib, dir / "fits.txt", t), 0);
    EXPECT_EQ(t.text().size(), limit - 1);
    write_text(dir / "big.txt", std::string(limit, 'y'));
    EXPECT_EQ(load(lib, dir / "big.txt", t), -1);
    EXPECT_EQ(lib.reported(), std::vector<std::uint16_t>{msg::text_too_long});
    EXPECT_EQ(t.text(), std::string(limit - 1, 'x'));  // left as it was
  }
}

// The limit is on the text as loaded, not on the file's bytes: a DOS
// text of limit - 1 characters (its line ends two bytes each) loads, so
// whatever the editor saves it loads again; one of limit does not. A
// UTF-8 character cut between two pieces of the read arrives whole.
TEST(text_file, limit_is_on_the_text_not_the_file) {
  scratch_dir dir;
  constexpr std::size_t limit = 100;
  std::string text;
  while (text.size() < limit - 1) text += text.size() % 10 == 9 ? '\n' : 'a';
  recording_library lib;
  ASSERT_EQ(save_text(lib, dir / "full.txt", text), 0);
  EXPECT_GT(test::read_text(dir / "full.txt").size(), limit);
  text_buffer t = make_text_buffer(lib, limit);
  ASSERT_EQ(load(lib, dir / "full.txt", t), 0);
  EXPECT_EQ(t.text(), text);
  write_text(dir / "over.txt", disk_form(text + "b"));
  EXPECT_EQ(load(lib, dir / "over.txt", t), -1);
  EXPECT_EQ(lib.reported(), std::vector<std::uint16_t>{msg::text_too_long});
  EXPECT_EQ(t.text(), text);  // left as it was

  // Pieces are the limit's size: "é" in UTF-8 at every place across one boundary.
  for (std::size_t at = limit - 3; at <= limit + 1; ++at) {
    SCOPED_TRACE(at);
    write_text(dir / "u.txt", std::string(at, '\r') + "\xC3\xA9z");
    text_buffer u = make_text_buffer(lib, limit);
    ASSERT_EQ(load(lib, dir / "u.txt", u), 0);
    EXPECT_EQ(u.text(), "\x82z");
  }
}

TEST(text_file, load_without_memory_reports_0x8009) {
  scratch_dir dir;
  recording_library lib;
  text_buffer t = make_text_buffer(lib, 100);
  write_text(dir / "r.txt", "text");
  lib.max_allocation = 99;
  EXPECT_EQ(load(lib, dir / "r.txt", t), -1);
  ASSERT_EQ(lib.reported(), std::vector<std::uint16_t>{msg::no_memory});
  EXPECT_EQ(std::get<long>(lib.calls[0].args.at(0)), 100);
  EXPECT_EQ(lib.calls[0].severity, severity_failure);
}

TEST(text_file, read_failure_reports_0x8050) {
  // Opens, but reading its first page fails.
  std::string name = "/proc/self/mem";
  if (!files::exists(name)) GTEST_SKIP() << "no " << name;
  recording_library lib;
  text_buffer t = make_text_buffer(lib, 100);
  settings set;
  const int r = load_text(lib, set, name, t);
  EXPECT_EQ(r, -1);
  ASSERT_FALSE(lib.reported().empty());
  EXPECT_EQ(lib.reported()[0], msg::cannot_read);
  EXPECT_NE(lib.calls[0].dos_error, 0);
}

TEST(text_file, ask_name_prompts_first) {
  scratch_dir dir;
  write_text(dir / "import.txt", "imported\r\n");
  recording_library lib;
  settings set;
  text_buffer t = make_text_buffer(lib, 100);
  std::string name = "left over";
  EXPECT_EQ(load_text(lib, set, name, t, [](std::string& n) {
              EXPECT_EQ(n, "");
              return false;
            }),
            -1);
  EXPECT_TRUE(lib.calls.empty());
  EXPECT_EQ(load_text(lib, set, name, t, [&](std::string& n) {
              n = dir / "IMPORT.TXT";  // letter case ignored
              return true;
            }),
            0);
  EXPECT_EQ(name, dir / "IMPORT.TXT");
  EXPECT_EQ(t.text(), "imported\n");
}

TEST(text_file, clean_file_round_trips_byte_for_byte) {
  scratch_dir dir;
  const std::string files_[] = {
      "Hello\r\n\r\n> quoted \x01 line\r\n\x84t\xA4 end without line end",
      "ends with a line end\r\n",
      "",
  };
  for (const std::string& disk : files_) {
    recording_library lib;
    write_text(dir / "r.txt", disk);
    text_buffer t = make_text_buffer(lib, max_text_limit);
    ASSERT_EQ(load(lib, dir / "r.txt", t), 0);
    ASSERT_EQ(save_text(lib, dir / "r.txt", t.text()), 0);
    EXPECT_EQ(read_text(dir / "r.txt"), disk);
    EXPECT_TRUE(lib.calls.empty());
    EXPECT_EQ(test::list_dir(dir.path()), std::vector<std::string>{"r.txt"});
  }
}

TEST(text_file, save_writes_crlf_and_drops_other_bytes) {
  EXPECT_EQ(disk_form("a\nb\r\tc\x01\x7F\x90\xE3\n"), "a\r\nbc\x01\x90\r\n");
  EXPECT_EQ(disk_form(std::string("ab\0cd", 5)), "ab");
}

TEST(text_file, temporary_file_lies_beside_the_target) {
  EXPECT_EQ(temporary_stem("REPLY.TXT"), ".REPLY.TXT.kwil-");
  EXPECT_EQ(temporary_stem("/var/mail/REPLY.TXT"), ".REPLY.TXT.kwil-");
  EXPECT_EQ(temporary_stem(std::string(250, 'x')), "." + std::string(200, 'x') + ".kwil-");
  scratch_dir dir;
  ::mkdir((dir / "sub").c_str(), 0755);
  in_directory here(dir.path());
  recording_library lib;
  ASSERT_EQ(save_text(lib, "REPLY.TXT", "x\n"), 0);
  ASSERT_EQ(save_text(lib, "sub/REPLY.TXT", "y\n"), 0);
  EXPECT_EQ(test::list_dir("."), (std::vector<std::string>{"REPLY.TXT", "sub"}));
  EXPECT_EQ(test::list_dir("sub"), std::vector<std::string>{"REPLY.TXT"});
}

TEST(text_file, save_replaces_the_target_under_its_own_letter_case) {
  scratch_dir dir;
  write_text(dir / "Reply.Txt", "old\r\n");
  recording_library lib;
  ASSERT_EQ(save_text(lib, dir / "REPLY.TXT", "new\n"), 0);
  EXPECT_EQ(test::list_dir(dir.path()), std::vector<std::string>{"Reply.Txt"});
  EXPECT_EQ(read_text(dir / "Reply.Txt"), "new\r\n");
}

TEST(text_file, failed_create_leaves_the_target) {
  scratch_dir dir;
  recording_library lib;
  EXPECT_EQ(save_text(lib, dir / "missing/REPLY.TXT", "x\n"), -1);
  ASSERT_EQ(lib.reported(), std::vector<std::uint16_t>{msg::cannot_create});
  EXPECT_EQ(std::get<std::string>(lib.calls[0].args.at(0)), dir / "missing/REPLY.TXT");
  EXPECT_EQ(lib.calls[0].dos_error, 2);  // file not found
}

TEST(text_file, read_only_directory_keeps_the_old_text) {
  scratch_dir dir;
  ::mkdir((dir / "ro").c_str(), 0755);
  write_text(dir / "ro/REPLY.TXT", "old\r\n");
  ::chmod((dir / "ro").c_str(), 0555);
  std::string target = dir / "ro/REPLY.TXT";
  std::string old_text = "old\r\n";
  // Root writes into directories of any mode; /proc refuses even root.
  if (::access((dir / "ro").c_str(), W_OK) == 0) {
    target = "/proc/version";
    old_text = read_text(target);
    if (old_text.empty()) GTEST_SKIP() << "no read-only directory to try";
  }
  recording_library lib;
  EXPECT_EQ(save_text(lib, target, "new\n"), -1);
  ::chmod((dir / "ro").c_str(), 0755);
  EXPECT_EQ(lib.reported(), std::vector<std::uint16_t>{msg::cannot_create});
  EXPECT_EQ(read_text(target), old_text);
}

// What is not a regular file is never replaced by one: a directory, a
// pipe, a device node (where the test may make one), also at the end of
// a link. Each is refused with the report that names the user's file,
// and nothing is left beside it.
TEST(text_file, save_refuses_what_is_not_a_regular_file) {
  scratch_dir dir;
  ::mkdir((dir / "DIR.TXT").c_str(), 0755);
  ASSERT_EQ(::mkfifo((dir / "FIFO.TXT").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("FIFO.TXT", (dir / "LINK.TXT").c_str()), 0);
  std::vector<std::string> names = {"DIR.TXT", "FIFO.TXT", "LINK.TXT"};
  if (::mknod((dir / "NULL.TXT").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) names.push_back("NULL.TXT");
  const std::vector<std::string> before = test::list_dir(dir.path());
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    recording_library lib;
    EXPECT_EQ(save_text(lib, dir / n, "new\n"), -1);
    ASSERT_EQ(lib.reported(), std::vector<std::uint16_t>{msg::cannot_create});
    EXPECT_EQ(std::get<std::string>(lib.calls[0].args.at(0)), dir / n);
    EXPECT_EQ(lib.calls[0].dos_error, 5);  // access denied
  }
  EXPECT_EQ(test::list_dir(dir.path()), before);
  // Nor is one loaded: a pipe without a writer would hold the editor.
  for (const char* n : {"FIFO.TXT", "LINK.TXT"}) {
    recording_library lib;
    text_buffer t = make_text_buffer(lib, 100);
    EXPECT_EQ(load(lib, dir / n, t), -1) << n;
    EXPECT_EQ(lib.reported(), std::vector<std::uint16_t>{msg::cannot_read}) << n;
  }
  struct stat st{};
  ASSERT_EQ(::lstat((dir / "FIFO.TXT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::lstat((dir / "LINK.TXT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  if (names.size() == 4) {
    ASSERT_EQ(::lstat((dir / "NULL.TXT").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
}

// A reply that is a link to a draft elsewhere: the draft gets the text,
// through a temporary file beside it; the link stays a link. A chain of
// links and a link to a draft not yet written go the same way; a loop of
// links is refused.
TEST(text_file, save_writes_through_symbolic_links) {
  scratch_dir dir;
  ::mkdir((dir / "drafts").c_str(), 0755);
  write_text(dir / "drafts/real.txt", "old\r\n");
  ASSERT_EQ(::symlink("drafts/real.txt", (dir / "1.MSG").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "1.MSG").c_str(), (dir / "2.MSG").c_str()), 0);  // absolute, to a link
  ASSERT_EQ(::symlink("drafts/new.txt", (dir / "3.MSG").c_str()), 0);
  ASSERT_EQ(::symlink("LOOP.B", (dir / "LOOP.A").c_str()), 0);
  ASSERT_EQ(::symlink("LOOP.A", (dir / "LOOP.B").c_str()), 0);
  recording_library lib;
  ASSERT_EQ(save_text(lib, dir / "1.msg", "one\n"), 0);  // found without regard to case
  EXPECT_EQ(read_text(dir / "drafts/real.txt"), "one\r\n");
  ASSERT_EQ(save_text(lib, dir / "2.MSG", "two\n"), 0);
  EXPECT_EQ(read_text(dir / "drafts/real.txt"), "two\r\n");
  ASSERT_EQ(save_text(lib, dir / "3.MSG", "three\n"), 0);
  EXPECT_EQ(read_text(dir / "drafts/new.txt"), "three\r\n");
  for (const char* link : {"1.MSG", "2.MSG", "3.MSG"}) {
    struct stat st{};
    ASSERT_EQ(::lstat((dir / link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
  }
  EXPECT_EQ(test::list_dir(dir / "drafts"), (std::vector<std::string>{"new.txt", "real.txt"}));
  EXPECT_EQ(save_text(lib, dir / "LOOP.A", "x\n"), -1);
  EXPECT_EQ(lib.reported(), std::vector<std::uint16_t>{msg::cannot_create});
  EXPECT_EQ(test::list_dir(dir.path()),
            (std::vector<std::string>{"1.MSG", "2.MSG", "3.MSG", "LOOP.A", "LOOP.B", "drafts"}));
}

// The save keeps the mode of the file it replaces; a new file gets the
// mode any new file gets (0666 less the umask).
TEST(text_file, save_keeps_the_permission_bits) {
  scratch_dir dir;
  auto mode_of = [](const std::string& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };
  recording_library lib;
  for (mode_t mode : {0600u, 0640u, 0444u, 0755u}) {
    write_text(dir / "REPLY.TXT", "old\r\n");
    ASSERT_EQ(::chmod((dir / "REPLY.TXT").c_str(), mode), 0);
    ASSERT_EQ(save_text(lib, dir / "REPLY.TXT", "new\n"), 0);
    EXPECT_EQ(mode_of(dir / "REPLY.TXT"), mode) << std::oct << mode;
    EXPECT_EQ(read_text(dir / "REPLY.TXT"), "new\r\n");
  }
  const mode_t mask = ::umask(027);
  ASSERT_EQ(save_text(lib, dir / "NEW.TXT", "new\n"), 0);
  ::umask(mask);
  EXPECT_EQ(mode_of(dir / "NEW.TXT"), 0640u);
}

// Saves in one directory at the same time, beside another program's
// file of the name saves once shared: each file ends with its own text,
// the other file is not touched, and no temporary file is left.
TEST(text_file, saves_at_the_same_time_use_temporary_files_of_their_own) {
  scratch_dir dir;
  write_text(dir / "$T$E$M$P.KYR", "not ours\r\n");
  constexpr int writers = 4;
  constexpr int rounds = 50;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int w = 0; w < writers; ++w) {
    threads.emplace_back([&, w] {
      recording_library lib;
      const std::string name = dir / (std::to_string(w) + ".MSG");
      for (int r = 0; r < rounds; ++r) {
        const std::string text = "reply " + std::to_string(w) + " round " + std::to_string(r) + "\n";
        if (save_text(lib, name, text) != 0 || read_text(name) != disk_form(text)) ++failures;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(read_text(dir / "$T$E$M$P.KYR"), "not ours\r\n");
  EXPECT_EQ(test::list_dir(dir.path()),
            (std::vector<std::string>{"$T$E$M$P.KYR", "0.MSG", "1.MSG", "2.MSG", "3.MSG"}));
}

TEST(text_file, save_without_memory_removes_the_temporary_file) {
  scratch_dir dir;
  write_text(dir / "REPLY.TXT", "old\r\n");
  recording_library lib;
  lib.max_allocation = 0;
  EXPECT_EQ(save_text(lib, dir / "REPLY.TXT", "new\n"), -1);
  EXPECT_EQ(lib.reported(), std::vector<std::uint16_t>{msg::no_memory});
  EXPECT_EQ(test::list_dir(dir.path()), std::vector<std::string>{"REPLY.TXT"});
  EXPECT_EQ(read_text(dir / "REPLY.TXT"), "old\r\n");
}

TEST(text_file, short_write_keeps_the_target) {
  scratch_dir dir;
  write_text(dir / "REPLY.TXT", "old\r\n");
  // A file size limit makes the write stop part way, as a full disk does.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 4096;
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  recording_library lib;
  const int r = save_text(lib, dir / "REPLY.TXT", std::string(20000, 'z'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(r, -1);
  ASSERT_FALSE(lib.reported().empty());
  EXPECT_EQ(lib.reported()[0], msg::short_write);
  EXPECT_LT(std::get<long>(lib.calls[0].args.at(0)), 20000);
  EXPECT_EQ(std::get<long>(lib.calls[0].args.at(2)), 20000);
  EXPECT_EQ(read_text(dir / "REPLY.TXT"), "old\r\n");
}

}  // namespace
}  // namespace dov::kwil
