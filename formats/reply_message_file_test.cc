/*
 * Runs the soundness check on byte strings in memory, through tables of good and bad files whose
 * names appear in a failure. The bad ones are mostly a good file of 3 blocks, 384 bytes, with one
 * thing changed. Only sound is called, so nothing is read from disk.
 */
#include "formats/reply_message_file.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/qwk_block.h"

namespace dov::reply_message_file {
namespace {

// An identifier longer than 128 characters would be cut by the resize, so block 0 is one block
// whatever the input.
std::string block0(const std::string& id, char pad = ' ') {
  std::string b = id;
  b.resize(qwk_block::size, pad);
  return b;
}

// One reply after block 0: a header block and its closing block.
const std::string one_reply = std::string(2 * qwk_block::size, '*');

struct file_case {
  const char* name;
  std::string bytes;
};

TEST(reply_message_file, whole_blocks_after_block_0_are_sound) {
  const file_case good[] = {
      {"block 0 alone", block0("MYBBS")},
      {"block 0 and a reply", block0("MYBBS") + one_reply},
      {"the identifier in other letter case", block0("MyBbs") + one_reply},
      {"block 0 padded with zero bytes", block0("MYBBS", '\0') + one_reply},
  };
  for (const file_case& c : good) {
    EXPECT_TRUE(sound(static_cast<std::int64_t>(c.bytes.size()), c.bytes, "MYBBS")) << c.name;
  }
}

TEST(reply_message_file, damaged_files_are_not) {
  const std::string good = block0("MYBBS") + one_reply;
  std::string flipped = good;
  // Byte 60 lies in the padding, far behind the identifier, so the check must go through the whole
  // block to find it.
  flipped[60] = 'x';
  // "five bytes" is the right identifier without its padding, and the cut and lengthened files are
  // 383 and 385 bytes: the size alone condemns these.
  const file_case bad[] = {
      {"empty", ""},
      {"five bytes", "MYBBS"},
      {"the tail cut", good.substr(0, good.size() - 1)},
      {"a byte too many", good + " "},
      {"junk in block 0", flipped},
      {"another board's block 0", block0("OTHER") + one_reply},
      {"a longer identifier", block0("MYBBSX") + one_reply},
      {"a message header first", one_reply},
  };
  for (const file_case& c : bad) {
    EXPECT_FALSE(sound(static_cast<std::int64_t>(c.bytes.size()), c.bytes, "MYBBS")) << c.name;
  }
}

TEST(reply_message_file, the_size_decides_even_when_the_head_is_good) {
  // A caller hands the first block only; the length of the whole file says
  // whether it is whole blocks.
  EXPECT_TRUE(sound(3 * 128, block0("MYBBS"), "MYBBS"));
  EXPECT_FALSE(sound(3 * 128 + 5, block0("MYBBS"), "MYBBS"));
  // The size is right here, but 100 bytes of head cannot show that all of block 0 is padding.
  EXPECT_FALSE(sound(3 * 128, block0("MYBBS").substr(0, 100), "MYBBS"));
}

}  // namespace
}  // namespace dov::reply_message_file
