/*
 * Checks the configuration parser from single lines up to whole texts. The archiver and path tests
 * call the line functions directly with tables of cases, while the last two run apply_config_text
 * on complete texts, covering key matching, file order, defaults, the line limit and the
 * end-of-file character. No test touches the disk.
 */
#include "formats/kyr_config.h"

#include <gtest/gtest.h>

namespace dov::config {
namespace {

const archiver_row defaults{};

TEST(ArchiverTable, EachRowFromTheDefaults) {
  const struct {
    const char* line;
    archiver_row expected;
  } cases[] = {
      {"Packer ARJ", {"Arj", "m -e", "Arj", "e -y"}},
      {"Packer LHA 2.13", {"LHA", "m /m", "LHA", "e /m"}},
      {"Packer Pak", {"Pak", "m /wa", "Pak", "e /wa"}},
      {"Packer PKArc", {"PKArc", "-m", "PKUnArc", "-o"}},
      {"Packer PKPak", {"PKPak", "-m", "PKUnPak", "-r"}},
      {"Packer PKPakJr", {"PKPakJr", "-m", "PKUnPakJ", "-r"}},
      {"Packer Zoo", {"Zoo", "aMP:", "Zoo", "eO"}},
      {"Packer PKZip", defaults},
      {"Packer arj", defaults},          // names are matched case-sensitively
      {"Packer SomethingElse", defaults},
  };
  for (const auto& c : cases) {
    // A fresh row for each case, since some lines change only part of it and would otherwise show
    // what the case before left.
    archiver_row row;
    apply_packer_line(row, c.line);
    EXPECT_EQ(row, c.expected) << c.line;
  }
}

// Only pack_program is compared, which is enough to tell which branch was taken.
TEST(ArchiverTable, RowOrderDecidesWhenALineNamesSeveral) {
  const struct {
    const char* line;
    const char* pack_program;
  } cases[] = {
      {"Packer Zoo ARJ", "Arj"},       // ARJ is the first row
      {"Packer PKPak LHA", "LHA"},
      {"Packer PKPak Pak", "Pak"},     // a Pak of its own besides PKPak
      {"Packer PKUnPak", "Pak"},       // only PKPak's own Pak is passed over
      {"Packer PKArc PKPak", "PKArc"},
      {"Packer PKPakJr Zoo", "PKPakJr"},
  };
  for (const auto& c : cases) {
    archiver_row row;
    apply_packer_line(row, c.line);
    EXPECT_EQ(row.pack_program, c.pack_program) << c.line;
  }
}

TEST(ArchiverTable, LaterLinesChangeOnlyTheFieldsTheyName) {
  archiver_row row;
  apply_packer_line(row, "Packer Zoo");
  apply_packer_line(row, "Packer PKArc");
  // The switches are still those of Zoo, because the PKArc line sets nothing but the two programs.
  EXPECT_EQ(row, (archiver_row{"PKArc", "aMP:", "PKUnArc", "eO"}));

  archiver_row pak;
  apply_packer_line(pak, "Packer ARJ");
  apply_packer_line(pak, "Packer PKPak");
  // PKPak also sets the unpack switches, so "-r" replaces "e -y" while ARJ's "m -e" stays for
  // packing.
  EXPECT_EQ(pak, (archiver_row{"PKPak", "m -e", "PKUnPak", "-r"}));
}

TEST(BundlePath, ValueRules) {
  const struct {
    const char* line;
    const char* expected;
  } cases[] = {
      {"BundlePath /home/u/packets", "/home/u/packets/"},
      {"BundlePath    packets/  \n", "packets/"},
      {"BundlePath D:", "D:"},
      {"BundlePath C:/REP", "C:/REP/"},  // '/' is the separator here
      {"BundlePath C:\\MY DIR", ""},
      {"BundlePath a*b", ""},
      {"BundlePath a+b", ""},
      {"BundlePath a,b", ""},
      {"BundlePath a;b", ""},
      {"BundlePath a>b", ""},
      {"BundlePath a?b", ""},
      {"BundlePath a|b", ""},
      {"BundlePath ", ""},
      {"BundlePath", ""},
  };
  // The last two cases have nothing after the key, with and without its blank; both must give an
  // empty path and not read past the end of the line.
  for (const auto& c : cases) EXPECT_EQ(bundle_path_value(c.line), c.expected) << c.line;
}

TEST(ConfigText, KeysInAnyCaseInFileOrder) {
  kyr_config config;
  apply_config_text(config,
                    "; the reader's own lines are ignored\r\n"
                    "bundlepath out\r\n"
                    "PACKER ARJ\r\n"
                    "Packerx LHA\r\n"           // not the key: no blank after it
                    "dov_qwk72 whatever\r\n"
                    "DOV_QwkLow\r\n"
                    "DOV_QWKUP=1\r\n"
                    "BundlePath final\r\n");
  // The second path line replaces "out/" from the first.
  EXPECT_EQ(config.bundle_path, "final/");
  // Had "Packerx LHA" been taken as a packer line, it would have replaced Arj here, as it comes
  // later.
  EXPECT_EQ(config.archiver.pack_program, "Arj");
  EXPECT_EQ(config.wrap_width, 72);
  EXPECT_TRUE(config.names_proper);
  EXPECT_TRUE(config.names_upper);
}

TEST(ConfigText, DefaultsAndTheLineLimit) {
  kyr_config none;
  apply_config_text(none, "");
  EXPECT_EQ(none.archiver, defaults);
  EXPECT_EQ(none.bundle_path, "");
  EXPECT_EQ(none.wrap_width, 77);
  EXPECT_FALSE(none.names_proper || none.names_upper);

  // A line is read 79 characters at a time: what follows is a line of its own.
  kyr_config split;
  // The 79 x's fill one piece exactly, so the key starts the next one. With 78, the first piece
  // would take the D and the key would not be found.
  apply_config_text(split, std::string(79, 'x') + "DOV_QwkUp\r\n");
  EXPECT_TRUE(split.names_upper);
  // And a 0x1A ends the file.
  kyr_config cut;
  // The literal is split after \x1A because a hex escape takes every hex digit that follows, and
  // the D of the key is one.
  apply_config_text(cut, "Packer ARJ\r\n\x1A" "DOV_QwkUp\r\n");
  EXPECT_EQ(cut.archiver.pack_program, "Arj");
  EXPECT_FALSE(cut.names_upper);
}

}  // namespace
}  // namespace dov::config
