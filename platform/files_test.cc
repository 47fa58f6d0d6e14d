/*
 * Runs the dov::files calls against a real directory tree and compares what they return, and what
 * is then on disk, with fixed expectations. Tests that touch files work in a scratch directory of
 * their own, so names left by one cannot become letter-case twins in another. Tables drive the
 * matching, lookup and creation rules; the other tests go step by step, later steps relying on the
 * files earlier ones left. The working directory and TZ belong to the whole process, so tests that
 * change them save the old value first and put it back.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "tests/support/e2e.h"

namespace dov::files {
namespace {

using dov::test::list_dir;
using dov::test::read_text;
using dov::test::scratch_dir;
using dov::test::write_text;

// Pattern first, then name, as wildcard_match takes them: both are plain strings, so a swapped row
// would still compile.
struct wildcard_case {
  const char* pattern;
  const char* name;
  bool match;
};

TEST(WildcardMatch, DosRules) {
  const wildcard_case cases[] = {
      {"??.Msg", "1.MSG", true},
      {"??.Msg", "12.msg", true},
      {"??.Msg", "NO.MSG", true},
      {"??.Msg", "123.MSG", false},
      {"??.Msg", ".MSG", true},  // both '?' match nothing at the base's end
      {"??.Msg", "12.MSGX", false},
      {"??.Msg", "12", false},
      {"*.NDX", "a.ndx", true},
      {"*.NDX", "LONG-NAME.NDX", true},
      {"*.NDX", "x.y.NDX", true},  // split at the last dot
      {"*.NDX", "NDX", false},     // no dot: empty extension
      {"*.NDX", "x.NDXY", false},
      {"Blt-*.*", "BLT-1", true},  // '*' of the extension matches an empty one
      {"Blt-*.*", "blt-0.1", true},
      {"Blt-*.*", "Blt-12.txt", true},
      {"Blt-*.*", "Blt-", true},
      {"Blt-*.*", "Blt1.txt", false},
      {"Blt-*.*", "xBlt-1", false},
      {"*.*", "README", true},
      {"*.*", "a.b", true},
      {"*", "README", true},
      {"*", "a.b", false},  // no dot in the pattern: the extension must be empty
      {"Mail?Idx.Kyr", "MAIL1IDX.KYR", true},
      {"Mail?Idx.Kyr", "MAILIDX.KYR", false},  // '?' inside a part needs a character
      {"Messages.Dat", "MESSAGES.DAT", true},
      {"Messages.Dat", "MESSAGES.DA", false},
      {"A*B.TXT", "Axyz.txt", true},  // '*' takes the rest of the part
      {"FOO.", "FOO", true},
      {"FOO", "FOO.", true},
      {"?.?", "a", true},
      {"?.?", "ab", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

// The default text is one byte, which the file_size check in the Resolve test counts on.
void make_file(const std::string& path, const std::string& text = "x") { write_text(path, text); }

// Needs a file system that tells letter case apart, since "A.txt" and "a.TXT" must exist side by
// side.
TEST(Resolve, ExactFirstThenFirstInByteOrder) {
  scratch_dir dir;
  make_file(dir / "A.txt");
  make_file(dir / "a.TXT");
  make_file(dir / "b.dat");
  make_file(dir / "Exact");
  ASSERT_EQ(::mkdir((dir / "Sub").c_str(), 0755), 0);
  struct lookup_case {
    std::string asked;
    std::string found;
  };
  // A lookup that finds nothing hands back the path as asked. "sub/" has an empty last component
  // and "SUB/x" has its other-case part in the directory, so neither turns into "Sub".
  const lookup_case cases[] = {
      {dir / "a.TXT", dir / "a.TXT"},  // exact name wins
      {dir / "A.txt", dir / "A.txt"},
      {dir / "A.TXT", dir / "A.txt"},  // "A.txt" < "a.TXT" in byte order
      {dir / "B.DAT", dir / "b.dat"},
      {dir / "exact", dir / "Exact"},
      {dir / "sub", dir / "Sub"},
      {dir / "missing", dir / "missing"},
      {dir / "sub/", dir / "sub/"},  // only the last component is matched
      {dir / "SUB/x", dir / "SUB/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve(c.asked), c.found) << c.asked;

  EXPECT_TRUE(exists(dir / "EXACT"));
  EXPECT_TRUE(is_directory(dir / "SUB"));
  EXPECT_EQ(file_size(dir / "B.DAT"), 1);
  EXPECT_EQ(file_size(dir / "nothing"), -1);
  std::FILE* f = open_read(dir / "EXACT");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // With glibc a plain fopen in "rb" mode succeeds on a directory, so this nullptr has to come
  // from a check of the entry's type.
  EXPECT_EQ(open_read(dir / "SUB"), nullptr);  // a directory is no file to read
  EXPECT_EQ(open_update(dir / "SUB"), nullptr);
}

TEST(Resolve, RelativeToCurrentDirectory) {
  scratch_dir dir;
  make_file(dir / "Config.Kyr");
  // Kept for the chdir at the end; without it later tests would run from this scratch directory.
  const std::string old = current_directory();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  // The result stays relative: only the spelling changes, and no directory is put in front.
  EXPECT_EQ(resolve("CONFIG.KYR"), "Config.Kyr");
  EXPECT_EQ(current_directory().back() != '/', true);
  ASSERT_EQ(::chdir(old.c_str()), 0);
}

TEST(Create, NameCaseAndTwins) {
  // `before` is created, `asked` goes to create, and `after` is the whole listing expected. The
  // created file must come first in `after`, because its contents are read through front().
  struct creation_case {
    std::vector<std::string> before;
    std::string asked;
    name_case nc;
    std::vector<std::string> after;
  };
  const creation_case cases[] = {
      {{}, "User1.Kyr", name_case::package, {"USER1.KYR"}},
      {{"user1.kyr"}, "User1.Kyr", name_case::package, {"USER1.KYR"}},
      {{"USER1.KYR"}, "User1.Kyr", name_case::package, {"USER1.KYR"}},
      {{"User1.Kyr", "user1.KYR", "other"}, "User1.Kyr", name_case::package, {"USER1.KYR", "other"}},
      {{}, "MyLog.txt", name_case::as_given, {"MyLog.txt"}},
      {{"MYLOG.TXT"}, "MyLog.txt", name_case::as_given, {"MyLog.txt"}},
      {{"$t$e$m$p.kyr"}, "$T$E$M$P.KYR", name_case::package, {"$T$E$M$P.KYR"}},
  };
  for (const auto& c : cases) {
    // A new directory for each row, so the listing shows this row's files alone.
    scratch_dir dir;
    for (const auto& n : c.before) make_file(dir / n, "old");
    std::FILE* f = create(dir / c.asked, c.nc);
    ASSERT_NE(f, nullptr) << c.asked;
    std::fputs("new", f);
    std::fclose(f);
    // Comparing the full listing proves both halves of the rule: twins of the asked name are gone,
    // and unrelated files such as "other" remain.
    EXPECT_EQ(list_dir(dir.path()), c.after) << c.asked;
    EXPECT_EQ(read_text(dir / c.after.front()), "new") << c.asked;
  }
}

TEST(Create, OnlyTheLastComponentIsUpperCased) {
  scratch_dir dir;
  ASSERT_EQ(::mkdir((dir / "mail").c_str(), 0755), 0);
  // With remove_twin false the call only works out the path, so the file need not exist.
  EXPECT_EQ(creation_path(dir / "mail/No.Msg", name_case::package, false), dir / "mail/NO.MSG");
}

TEST(Create, DirectoryTwinIsLeftAlone) {
  scratch_dir dir;
  ASSERT_EQ(::mkdir((dir / "data").c_str(), 0755), 0);
  // Even with remove_twin true the directory "data" stays, and the path returned is the one asked
  // for, not the twin's.
  EXPECT_EQ(creation_path(dir / "DATA", name_case::package, true), dir / "DATA");
  EXPECT_TRUE(is_directory(dir / "data"));
}

TEST(OpenAppend, AppendsToTwinOrCreatesInUpperCase) {
  scratch_dir dir;
  make_file(dir / "echo.log", "a");
  // Unlike create, which replaces a twin, appending goes into the existing "echo.log" under its
  // own spelling, even for a name kept as typed.
  std::FILE* f = open_append(dir / "ECHO.LOG", name_case::as_given);
  ASSERT_NE(f, nullptr);
  std::fputs("b", f);
  std::fclose(f);
  // No twin exists here, so the creation rules apply and the package name is stored in upper case.
  f = open_append(dir / "Bat1Mail.Kyr", name_case::package);
  ASSERT_NE(f, nullptr);
  std::fputs("c", f);
  std::fclose(f);
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"BAT1MAIL.KYR", "echo.log"}));
  EXPECT_EQ(read_text(dir / "echo.log"), "ab");

  // "r+b" starts at offset 0 and does not truncate: 'X' overwrites the 'a' of "ab" and leaves
  // "Xb".
  f = open_update(dir / "Echo.Log");
  ASSERT_NE(f, nullptr);
  std::fputs("X", f);
  std::fclose(f);
  EXPECT_EQ(read_text(dir / "echo.log"), "Xb");
}

TEST(Create, PackageNamesNeverWriteThroughALink) {
  scratch_dir dir;
  make_file(dir / "outside.txt", "keep");
  // One link for each call: create replaces the one it meets with a regular file, so open_append
  // needs another that is still a link.
  for (const char* link : {"BAT1MAIL.KYR", "SUMMARY1.KYR"})
    ASSERT_EQ(::symlink((dir / "outside.txt").c_str(), (dir / link).c_str()), 0);
  std::FILE* f = create(dir / "Bat1Mail.Kyr", name_case::package);
  ASSERT_NE(f, nullptr);
  std::fputs("new", f);
  std::fclose(f);
  EXPECT_EQ(read_text(dir / "BAT1MAIL.KYR"), "new");
  EXPECT_EQ(open_append(dir / "Summary1.Kyr", name_case::package), nullptr);
  // Checked after both calls: neither the truncating nor the appending open reached the link's
  // target.
  EXPECT_EQ(read_text(dir / "outside.txt"), "keep");
  // A name the user gave is the user's to link.
  ASSERT_EQ(::symlink((dir / "outside.txt").c_str(), (dir / "echo.log").c_str()), 0);
  f = open_append(dir / "echo.log", name_case::as_given);
  ASSERT_NE(f, nullptr);
  std::fputs("+", f);
  std::fclose(f);
  EXPECT_EQ(read_text(dir / "outside.txt"), "keep+");
}

TEST(OrdinaryFile, RegularFilesAndLinksToThemOnly) {
  scratch_dir dir;
  make_file(dir / "plain.txt");
  make_file(dir / ".hidden");
  ASSERT_EQ(::mkdir((dir / "subdir").c_str(), 0755), 0);
  // Relative link targets are read from the link's own directory, so bare names work whatever the
  // current directory is.
  ASSERT_EQ(::symlink("plain.txt", (dir / "link").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
  ASSERT_EQ(::symlink("subdir", (dir / "dirlink").c_str()), 0);
  // A FIFO must be judged by its type without being opened: a blocking open for reading would wait
  // here for a writer.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  struct ordinary_case {
    const char* name;
    bool ordinary;
  };
  const ordinary_case cases[] = {
      {"plain.txt", true}, {"PLAIN.TXT", true}, {".hidden", false}, {"subdir", false}, {"link", true},
      {"dangling", false}, {"dirlink", false},  {"fifo", false},    {"missing", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_ordinary_file(dir / c.name), c.ordinary) << c.name;
}

TEST(FindFiles, OrdinaryMatchesInByteOrder) {
  scratch_dir dir;
  for (const char* n : {"b.msg", "12.MSG", "1.MSG", "NO.MSG", "123.MSG", "A.Msg", ".x.msg", "readme"}) {
    make_file(dir / n);
  }
  ASSERT_EQ(::mkdir((dir / "77.msg").c_str(), 0755), 0);
  const std::string d = dir.path() + "/";
  // "1.MSG" precedes "12.MSG" because '.' (0x2E) sorts before '2' (0x32), and capitals precede
  // "b.msg". ".x.msg" would match too, with base ".x", but names beginning with '.' are not
  // ordinary files.
  EXPECT_EQ(find_files(d + "??.Msg"),
            (std::vector<std::string>{d + "1.MSG", d + "12.MSG", d + "A.Msg", d + "NO.MSG", d + "b.msg"}));
  // Eight files were made; all but ".x.msg" count, "readme" included, since '*' matches an empty
  // extension.
  EXPECT_EQ(find_files(d + "*.*").size(), 7u);
  EXPECT_EQ(find_files(d + "README"), (std::vector<std::string>{d + "readme"}));
  EXPECT_TRUE(find_files(d + "nothing.*").empty());
  EXPECT_TRUE(find_files(d).empty());
  EXPECT_TRUE(find_files(dir / "no-such-dir/*.*").empty());

  const std::string old = current_directory();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  // A pattern without a directory part gives bare names.
  EXPECT_EQ(find_files("?.MSG"), (std::vector<std::string>{"1.MSG", "A.Msg", "b.msg"}));
  ASSERT_EQ(::chdir(old.c_str()), 0);
}

TEST(ListDirectory, EveryEntryInByteOrder) {
  scratch_dir dir;
  make_file(dir / "b");
  make_file(dir / "B");
  make_file(dir / ".dot");
  ASSERT_EQ(::mkdir((dir / "a").c_str(), 0755), 0);
  std::vector<dir_entry> entries;
  ASSERT_TRUE(list_directory(dir.path(), entries));
  // Unlike find_files, the listing keeps dot names and directories. The byte order is '.' (0x2E),
  // 'B' (0x42), 'a' (0x61), 'b' (0x62).
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, ".dot");
  EXPECT_EQ(entries[1].name, "B");
  EXPECT_EQ(entries[2].name, "a");
  EXPECT_TRUE(entries[2].directory);
  EXPECT_EQ(entries[3].name, "b");
  EXPECT_FALSE(entries[3].directory);
  EXPECT_FALSE(list_directory(dir / "missing", entries));
  // `entries` still held four items before the failed call, so this shows that failure clears the
  // output.
  EXPECT_TRUE(entries.empty());
}

TEST(RemoveAndRename, CaseIgnoredAndTargetReplaced) {
  scratch_dir dir;
  make_file(dir / "Reply.Txt", "old");
  make_file(dir / "tmp", "new");
  make_file(dir / "gone.MSG");
  EXPECT_TRUE(removable(dir / "GONE.msg"));
  EXPECT_TRUE(remove(dir / "GONE.msg"));
  EXPECT_FALSE(removable(dir / "GONE.msg"));
  EXPECT_FALSE(remove(dir / "GONE.msg"));
  // Both names are found without regard to case: "TMP" is the file "tmp", and the target keeps its
  // spelling "Reply.Txt" while taking the new contents.
  EXPECT_TRUE(rename(dir / "TMP", dir / "REPLY.TXT"));
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"Reply.Txt"}));
  EXPECT_EQ(read_text(dir / "Reply.Txt"), "new");
  EXPECT_FALSE(rename(dir / "missing", dir / "x"));
}

TEST(RemoveAndRename, RemovableOnlyWhereTheUserMayDelete) {
  // Checked as another user (the test runs as root, who may delete
  // anything): a sticky directory spares other users' files, a directory
  // without write permission spares every file, the user's own directory
  // none.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  scratch_dir dir;
  const std::string sticky = dir / "sticky", closed = dir / "closed", own = dir / "own";
  // The chmod calls below set exact modes, which the umask would otherwise cut. The scratch
  // directory is opened as well: without search permission on it the other user could reach none
  // of the three cases.
  std::filesystem::create_directories(sticky);
  std::filesystem::create_directories(closed);
  std::filesystem::create_directories(own);
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(sticky.c_str(), 01777);
  ::chmod(closed.c_str(), 0755);
  make_file(sticky + "/ROOTS.KYR");
  make_file(closed + "/ANY.KYR");
  make_file(own + "/MINE.KYR");
  constexpr uid_t nobody = 65534;
  // Only the directory changes owner; MINE.KYR still belongs to root. Deleting depends on the
  // directory, so the file must count as removable all the same.
  ASSERT_EQ(::chown(own.c_str(), nobody, nobody), 0);
  // Giving up root cannot be undone in this process, so a child does it and the parent stays root
  // for the last check.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group goes first, because after setuid the process may no longer change it. The exit
    // code then has one bit per wrong answer: 1 sticky, 2 closed, 4 own, so 3 means the first two.
    // 99 lies outside 0 to 7. _exit keeps the child from running the test program's exit handlers.
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(99);
    ::_exit((removable(sticky + "/ROOTS.KYR") ? 1 : 0) | (removable(closed + "/ANY.KYR") ? 2 : 0) |
            (removable(own + "/MINE.KYR") ? 0 : 4));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A child ended by a signal has no exit status to read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(removable(sticky + "/ROOTS.KYR"));  // as root
}

TEST(ModificationTime, LocalTime) {
  scratch_dir dir;
  make_file(dir / "f");
  const char* old_tz = std::getenv("TZ");
  // Copied, because the setenv calls below may invalidate the pointer getenv gave. Afterwards
  // old_tz serves only to tell whether TZ was set at all.
  const std::string saved = old_tz ? old_tz : "";
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  utimbuf times{};
  times.actime = times.modtime = 1709618828;  // 2024-03-05 06:07:08 UTC
  ASSERT_EQ(::utime((dir / "f").c_str(), &times), 0);
  auto t = modification_time(dir / "F");
  ::setenv("TZ", "XYZ-2", 1);  // two hours east of UTC
  ::tzset();
  auto east = modification_time(dir / "f");
  if (old_tz) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
  // Checked only once the time zone is restored, since a failing ASSERT leaves the test at once.
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->year, 2024);
  EXPECT_EQ(t->month, 3);
  EXPECT_EQ(t->day, 5);
  EXPECT_EQ(t->hour, 6);
  EXPECT_EQ(t->minute, 7);
  EXPECT_EQ(t->second, 8);
  ASSERT_TRUE(east.has_value());
  // POSIX TZ offsets count westward, so "XYZ-2" is two hours ahead of UTC and 06:07:08 becomes
  // 08:07:08.
  EXPECT_EQ(east->hour, 8);
  EXPECT_FALSE(modification_time(dir / "missing").has_value());
}

TEST(Paths, PartsOfAPathAndFreeSpace) {
  // directory_part and name_part together give back the whole path: "/mail/" + "1.MSG", or "a/b/"
  // + "" when it ends in '/'.
  EXPECT_EQ(directory_part("/mail/1.MSG"), "/mail/");
  EXPECT_EQ(directory_part("1.MSG"), "");
  EXPECT_EQ(directory_part("/"), "/");
  EXPECT_EQ(directory_part("a/b/"), "a/b/");
  EXPECT_EQ(name_part("/mail/1.MSG"), "1.MSG");
  EXPECT_EQ(name_part("1.MSG"), "1.MSG");
  EXPECT_EQ(name_part("a/b/"), "");
  EXPECT_EQ(absolute_path("/mail/1.MSG"), "/mail/1.MSG");
  // The path is only put together: "pk" need not exist.
  EXPECT_EQ(absolute_path("pk/1.MSG"), current_directory() + "/pk/1.MSG");
  EXPECT_GT(free_space(), 0);
  EXPECT_EQ(current_directory().front(), '/');
}

TEST(Paths, SameEntryHoweverSpelt) {
  scratch_dir d;
  ASSERT_EQ(::mkdir((d / "Mail").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((d / "other").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((d / "Mail").c_str(), (d / "link").c_str()), 0);
  EXPECT_TRUE(same_entry(d / "Mail", d / "Mail/"));
  // "other/.." has to be followed on disk, so "other" must exist; comparing the text of the paths
  // would not be enough.
  EXPECT_TRUE(same_entry(d / "Mail", d / "other/../Mail"));
  EXPECT_TRUE(same_entry(d / "Mail", d / "MAIL"));  // last component, case ignored
  EXPECT_TRUE(same_entry(d / "Mail", d / "link"));
  EXPECT_TRUE(same_entry("", current_directory()));
  EXPECT_FALSE(same_entry(d / "Mail", d / "other"));
  EXPECT_FALSE(same_entry(d / "Mail", d / "missing"));
}

TEST(Paths, SyncFileOnlyForAnExistingFile) {
  scratch_dir d;
  write_text(d / "PACKET.REP", "bytes");
  EXPECT_TRUE(sync_file(d / "packet.rep"));
  EXPECT_FALSE(sync_file(d / "missing.rep"));
  // A directory exists but is no file to flush, so it fails just as a missing name does.
  EXPECT_FALSE(sync_file(d.path()));
}

}  // namespace
}  // namespace dov::files
