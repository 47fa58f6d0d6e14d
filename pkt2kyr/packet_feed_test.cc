/*
 * Checks the packet read-ahead on packets built by hand: the whole messages found, their numbers
 * and areas, and how each packet ended. A test writes its packets through the fixture, which
 * deletes them afterwards, and has read_all() drain a feed into one record per packet. Three of
 * the tests repeat the reading with different piece sizes and expect the same messages each time,
 * since the size may change only how the bytes are cut.
 */
#include "pkt2kyr/packet_feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace dov::pkt2kyr {
namespace {

// A packed message of `type` with `text` after an AREA: line (none for "").
std::string packed(const std::string& area, const std::string& text, char type = 2) {
  // Two type bytes and 12 of filler, then four head texts ended by NULs: 14 + 39 = 53 bytes stand
  // before the text, and the NUL after the text ends the message.
  std::string m = {type, 0};
  m.append(12, '\x01');
  for (const char* head : {"01 Jan 99  12:00:00", "All", "Sender", "Subject"}) m += std::string(head) + '\0';
  if (!area.empty()) m += "AREA:" + area + "\r";
  return m + text + '\0';
}

// The feed counts the header's bytes without looking into them, so the tests can fill a header
// with one letter.
constexpr std::size_t header_size = 58;
// Two zero bytes where the next message's type would stand. Made by count, since a literal of NULs
// would convert to an empty string.
const std::string end_mark(2, '\0');

// What the feed gave for one packet.
struct seen {
  int open_error = 0;
  std::size_t header_length = 0;
  std::vector<std::string> texts;
  std::vector<unsigned> areas, numbers;
  std::vector<std::string> areas_made;
  std::vector<std::size_t> unplaced;  // echomail without an area, counted in the packet
  std::vector<bool> grown;  // per piece with messages
  piece_end end = piece_end::more;
  bool cut_head_whole = false;
};

class PacketFeed : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = ::testing::TempDir() + "feed_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // A name written twice in one test is listed twice; the second removal then finds no file, and
    // its result is ignored.
    paths_.push_back(path);
    return path;
  }
  void TearDown() override {
    for (const std::string& p : paths_) std::remove(p.c_str());
  }
  // Every packet of `paths` through a feed with pieces of `piece` bytes.
  static std::vector<seen> read_all(const std::vector<std::string>& paths, std::size_t piece, area_map areas = {}) {
    // Ten messages count as numbered already, so the first one read here must be number 11.
    packet_feed feed(paths, header_size, piece, std::move(areas), 10);
    std::vector<seen> all;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      seen s;
      const packet_piece& head = feed.next();
      s.open_error = head.open_error;
      s.header_length = head.length;
      // After a failed open or a short header the packet has no further piece: another call would
      // take the following packet's header for this one's messages, and the records would slip out
      // of step.
      if (head.open_error == 0 && head.length == header_size) {
        for (;;) {
          const packet_piece& p = feed.next();
          for (const message_batch::message& m : p.messages) {
            // Copied, because the view lies in the piece's room, which is the caller's only until
            // the next call.
            s.texts.emplace_back(m.packed.text);
            s.areas.push_back(m.area);
            s.numbers.push_back(m.number);
          }
          for (const packet_piece::area_made& a : p.areas_made) {
            EXPECT_EQ(p.messages[a.message].area, a.area);
            s.areas_made.push_back(a.tag);
          }
          for (const std::size_t m : p.unplaced) {
            EXPECT_EQ(p.messages[m].area, 0u);
            // The feed counts places in the piece, the record in the packet. This piece's texts
            // are already added, so the difference is what came before it: with 256 texts, 2 of
            // them from this piece, place 1 becomes 254 + 1 = 255.
            s.unplaced.push_back(s.texts.size() - p.messages.size() + m);
          }
          if (!p.messages.empty()) s.grown.push_back(p.grown);
          if (p.end != piece_end::more) {
            s.end = p.end;
            s.cut_head_whole = p.cut_head_whole;
            break;
          }
        }
      }
      all.push_back(s);
    }
    return all;
  }
  std::vector<std::string> paths_;
};

TEST_F(PacketFeed, MessagesComeWholeWhateverThePieceSize) {
  const std::string big(5000, 'x');
  const std::string header(header_size, 'h');
  const std::string one = write("1", header + packed("ECHO.A", "one") + packed("", "net") + packed("echo.b", big) +
                                         packed("ECHO.A", "two") + end_mark + "ignored after the end");
  const std::string two = write("2", header + packed("ECHO.C", "three") + end_mark);
  area_map areas;
  areas.fix(5, "ECHO.C", "Fixed");
  for (const std::size_t piece : {std::size_t{16}, std::size_t{100}, std::size_t{1} << 18}) {
    // The areas go in by value, so each round starts again with ECHO.C alone and must make the
    // same new areas.
    const std::vector<seen> all = read_all({one, two}, piece, areas);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].header_length, header_size);
    EXPECT_EQ(all[0].texts, (std::vector<std::string>{"AREA:ECHO.A\rone", "net", "AREA:echo.b\r" + big, "AREA:ECHO.A\rtwo"}))
        << piece;
    EXPECT_EQ(all[0].areas, (std::vector<unsigned>{1, 0, 2, 1})) << piece;
    EXPECT_EQ(all[0].areas_made, (std::vector<std::string>{"ECHO.A", "ECHO.B"})) << piece;
    EXPECT_EQ(all[0].numbers, (std::vector<unsigned>{11, 12, 13, 14})) << "numbered on from the given count";
    EXPECT_EQ(all[1].numbers, (std::vector<unsigned>{15}));
    EXPECT_EQ(all[0].end, piece_end::end_mark);
    EXPECT_EQ(all[1].texts, (std::vector<std::string>{"AREA:ECHO.C\rthree"}));
    EXPECT_EQ(all[1].areas, (std::vector<unsigned>{5}));
    EXPECT_TRUE(all[1].areas_made.empty()) << "a fixed area is made by no message";
    // The large message has a piece of its own when pieces are small.
    const bool grown_seen = std::find(all[0].grown.begin(), all[0].grown.end(), true) != all[0].grown.end();
    // With pieces of 100 the large message, 5066 bytes packed, starts in a room holding 174 bytes,
    // which is read on to 348, 696 and further until the message is whole. A piece of 262144 takes
    // the packet at once and never grows.
    EXPECT_EQ(grown_seen, piece < big.size()) << piece;
  }
}

// Past the 255th tag echomail has no area; it is told apart from netmail,
// which has none either.
TEST_F(PacketFeed, TagsPastTheLastAreaAreUnplaced) {
  std::string bytes(header_size, 'h');
  // ECHO.0 to ECHO.254 take areas 1 to 255, which leaves none for ECHO.255 and ECHO.256, the
  // messages at places 255 and 256.
  for (int i = 0; i < 257; ++i) bytes += packed("ECHO." + std::to_string(i), "text");
  bytes += packed("", "net") + packed("ECHO.3", "known") + end_mark;
  const std::string path = write("tags", bytes);
  for (const std::size_t piece : {std::size_t{100}, std::size_t{1} << 18}) {
    const seen s = read_all({path}, piece)[0];
    ASSERT_EQ(s.areas.size(), 259u) << piece;
    EXPECT_EQ(s.areas[254], 255u) << piece;
    // A tag that has its area is still found when all are taken: ECHO.3 was the fourth, so area 4.
    EXPECT_EQ(s.areas[258], 4u) << piece;
    EXPECT_EQ(s.areas_made.size(), 255u) << piece;
    EXPECT_EQ(s.unplaced, (std::vector<std::size_t>{255, 256})) << piece;
  }
}

TEST_F(PacketFeed, DamageEndsThePacketAtItsPlace) {
  const std::string header(header_size, 'h');
  const std::string whole = packed("ECHO.A", "fine");
  const std::string cut_text = packed("", "some text");
  // The NUL that a row adds after these bytes does not help: the date is already too long, so this
  // is damage and not a cut.
  const std::string overrun = std::string{2, 0} + std::string(12, '\x01') + std::string(30, 'd');  // a date of 30
  struct row {
    const char* name;
    std::string bytes;
    piece_end end;
    bool head_whole;
    std::size_t messages;
  } rows[] = {
      {"cut in a text", header + whole + cut_text.substr(0, cut_text.size() - 4), piece_end::cut, true, 1},
      {"cut in a head", header + whole + cut_text.substr(0, 20), piece_end::cut, false, 1},
      {"no end mark", header + whole, piece_end::cut, false, 1},
      {"another type", header + whole + packed("", "t", 3) + end_mark, piece_end::wrong_type, false, 1},
      {"a head text too long", header + whole + overrun + '\0' + end_mark, piece_end::damaged, false, 1},
      {"nothing after the header", header, piece_end::cut, false, 0},
  };
  for (const row& r : rows) {
    // Pieces of 7 bytes are shorter than a message's fixed part, so the damage is met after
    // several reads; 4096 holds each of these packets whole.
    for (const std::size_t piece : {std::size_t{7}, std::size_t{4096}}) {
      const std::vector<seen> all = read_all({write(r.name, r.bytes)}, piece);
      EXPECT_EQ(all[0].end, r.end) << r.name << ' ' << piece;
      EXPECT_EQ(all[0].cut_head_whole, r.head_whole) << r.name << ' ' << piece;
      EXPECT_EQ(all[0].texts.size(), r.messages) << r.name << ' ' << piece;
    }
  }
}

TEST_F(PacketFeed, ShortOrMissingPacketsAreTheCallersToReport) {
  const std::string shorter = write("short", std::string(20, 'h'));
  const std::string missing = ::testing::TempDir() + "feed_no_such_packet";
  // The missing packet comes first, to show that the feed goes on to the next one after a failed
  // open.
  const std::vector<seen> all = read_all({missing, shorter}, 64);
  EXPECT_EQ(all[0].open_error, ENOENT);
  EXPECT_EQ(all[1].open_error, 0);
  EXPECT_EQ(all[1].header_length, 20u);
}

}  // namespace
}  // namespace dov::pkt2kyr
