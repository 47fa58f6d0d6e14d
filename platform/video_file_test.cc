/*
 * Checks the byte layout of an encoded screen, the round trip through encode_video and
 * decode_video, the refusal of damaged bytes, and the handling of paths that name a pipe or
 * device. The sample image feeds these checks, and the last test works on special files in a
 * scratch directory.
 */
#include "platform/video_file.h"

#include <gtest/gtest.h>

#include "tests/support/e2e.h"

namespace dov {
namespace {

// The first and last cells differ from the blank rest, so a shifted or shortened cell area shows
// at either end. For 25 rows the cursor row is 22.
video_image sample(int rows) {
  video_image image;
  image.rows = rows;
  image.cursor_row = rows - 3;
  image.cursor_col = 79;
  image.cursor_visible = false;
  image.cells.assign(static_cast<std::size_t>(rows * 80), screen::cell{});
  image.cells[0] = {0xC9, 0x1F};
  image.cells.back() = {'Z', 0x8E};
  return image;
}

TEST(VideoFile, BytesAreTheDocumentedLayout) {
  const std::vector<std::uint8_t> bytes = encode_video(sample(25));
  ASSERT_EQ(bytes.size(), 16u + 25 * 80 * 2);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "DOVVIDEO");
  EXPECT_EQ(bytes[8], 25);
  EXPECT_EQ(bytes[9], 80);
  EXPECT_EQ(bytes[10], 22);
  EXPECT_EQ(bytes[11], 79);
  EXPECT_EQ(bytes[12], 0);
  EXPECT_EQ(bytes[13] | bytes[14] | bytes[15], 0);
  EXPECT_EQ(bytes[16], 0xC9);
  EXPECT_EQ(bytes[17], 0x1F);
  EXPECT_EQ(bytes[bytes.size() - 2], 'Z');
  EXPECT_EQ(bytes.back(), 0x8E);
}

TEST(VideoFile, RoundTripsAndRefusesDamage) {
  for (int rows : {25, 66}) {
    const video_image image = sample(rows);
    const auto back = decode_video(encode_video(image));
    ASSERT_TRUE(back);
    // The images are compared through their encoded bytes, which cover each field, as video_image
    // defines no equality.
    EXPECT_EQ(encode_video(*back), encode_video(image));
  }
  const std::vector<std::uint8_t> good = encode_video(sample(25));
  std::vector<std::uint8_t> cut(good.begin(), good.end() - 1);
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  std::vector<std::uint8_t> magic = good;
  magic[0] = 'X';
  std::vector<std::uint8_t> rows = good;
  // 26 rows call for 4176 bytes, but 4016 are there.
  rows[8] = 26;
  std::vector<std::uint8_t> zero_rows = good;
  zero_rows[8] = 0;
  for (const auto& bad : {cut, longer, magic, rows, zero_rows, std::vector<std::uint8_t>{}})
    EXPECT_FALSE(decode_video(bad));
}

// DOV_VIDEO naming a device or pipe: the screen is written into it in
// place, never a regular file put in its place, and a pipe that nobody
// reads neither blocks the write nor is read from at start.
TEST(VideoFile, DeviceOrPipeIsWrittenInPlace) {
  dov::test::scratch_dir dir;
  const std::string pipe = dir / "pipe", device = dir / "null";
  ASSERT_TRUE(dov::test::make_special(pipe, dov::test::special_kind::fifo));
  // Opening a pipe for writing without blocking fails while nobody has it open for reading.
  EXPECT_FALSE(write_video_file(pipe, sample(25)));
  // Here the open succeeds without a writer, and the regular-file check refuses the pipe.
  EXPECT_FALSE(read_video_file(pipe).has_value());
  EXPECT_TRUE(dov::test::is_kind(pipe, dov::test::special_kind::fifo));
  if (dov::test::make_special(device, dov::test::special_kind::device)) {
    EXPECT_TRUE(write_video_file(device, sample(25)));
    EXPECT_FALSE(read_video_file(device).has_value());
    EXPECT_TRUE(dov::test::is_kind(device, dov::test::special_kind::device));
  }
  // The count also shows that no ".tmp" file was left beside the special files.
  EXPECT_EQ(dov::test::list_dir(dir.path()).size(), dov::test::file_exists(device) ? 2u : 1u);
}

}  // namespace
}  // namespace dov
