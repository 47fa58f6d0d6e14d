// Qwk2Kyr's mailbag answered by Kyr2Rep: the user file and the mailbag
// header that one writes are what the other reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formats/reply_fixture.h"
#include "tests/support/e2e.h"
#include "tests/support/qwk_fixture.h"

namespace dov {
namespace {

namespace fs = std::filesystem;

// Both programs run in one scratch directory. Neither the arguments nor the reply fields set below
// tell Kyr2Rep the board name, so it has to find DOVTEST in what the first run left.
TEST(RoundTrip, RepliesToAConvertedPacketNameItsBoardAndUser) {
  test::scratch_dir scratch;
  fs::create_directories(scratch / "pk");
  test::qwk_packet packet;
  packet.control.serial_and_id = "1234,DOVTEST";
  packet.control.user_name = "Jane Doe";
  test::qwk_message message;
  message.to = "JANE DOE";
  message.body = test::qwk_body({"Hello Jane"});
  packet.messages = {message};
  packet.control.message_count = "1";
  test::write_packet(scratch / "pk", packet);

  test::run_options q;
  q.cwd = scratch.path();
  q.args = {"pk/MESSAGES.DAT", "1", "0", "0", "0", "7", "65535"};
  const test::run_result converted = test::run(test::bin("qwk2kyr"), q);
  ASSERT_EQ(converted.status, 0) << converted.err;

  // The entry's number ties it to its text: number 1 goes with 1.MSG below.
  dov::fixture::reply_entry entry;
  entry.number = 1;
  entry.to = "JOHN SMITH";
  entry.subject = "Re: Hello";
  test::write_text(scratch / "Response.Kyr", dov::fixture::response_file({entry}));
  test::write_text(scratch / "1.MSG", "Thanks.\r\n");
  test::run_options k;
  k.cwd = scratch.path();
  k.args = {"x", "1", "0", "0", "0", "7", "65535"};
  // An archiver that "packs" by copying (-m PACKET MESSAGE-FILE): the
  // packet is the message file itself, to be read here.
  fs::create_directories(scratch / "bin");
  // PATH is replaced by this directory alone, so the scripts must call cp by its full path. $1 is
  // the switch, $2 the packet and $3 the message file, hence the copy from $3 to $2.
  test::write_text(scratch / "bin/pkzip", "#!/bin/sh\n/bin/cp \"$3\" \"$2\"\n");
  fs::permissions(scratch / "bin/pkzip", fs::perms::owner_all);
  test::write_text(scratch / "bin/pkunzip", "#!/bin/sh\n/bin/cp \"$2\" \"$3\"\n");
  fs::permissions(scratch / "bin/pkunzip", fs::perms::owner_all);
  k.env["PATH"] = scratch / "bin";
  const test::run_result replied = test::run(test::bin("kyr2rep"), k);
  ASSERT_EQ(replied.status, 0) << replied.err;

  const std::string file = test::read_text(scratch / "DOVTEST.REP");
  // One block for the board, one for the message header and two for the text with its trailer, 512
  // bytes.
  ASSERT_EQ(file.size(), 4u * 128);
  EXPECT_EQ(file.substr(0, 128), "DOVTEST" + std::string(121, ' '));
  // The name fields are 25 bytes each, padded with spaces, and adjoin: 21 + 25 = 46 is where the
  // next one starts.
  EXPECT_EQ(file.substr(128 + 21, 25), "JOHN SMITH" + std::string(15, ' '));
  EXPECT_EQ(file.substr(128 + 46, 25), "JANE DOE" + std::string(17, ' '));
  EXPECT_NE(file.substr(3 * 128).find("(DOVTEST)"), std::string::npos);
}

}  // namespace
}  // namespace dov
