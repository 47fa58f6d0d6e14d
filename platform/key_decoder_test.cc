/*
 * Feeds literal terminal byte strings to key_decoder and compares the events that come out. Two
 * helpers drain a whole string with `final` set, so the table cases list only bytes and key codes.
 * The tests on waiting and junk call decode() themselves, because they need `final` off or want to
 * see `used` and the result kind. One decoder serves a whole string, so the mouse test can follow
 * the buttons from one report to the next.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dov::keyboard {
namespace {

// Every event of `bytes`, taken as all that came (final).
std::vector<event> decode_all(const std::string& bytes) {
  key_decoder d;
  std::vector<event> out;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    // decode() gives at most one event per call and reports how far it got; the loop itself
    // removes those bytes. A skip result also has bytes to remove but adds nothing to `out`.
    const decoded r = d.decode(rest, true);
    if (r.what == decoded::result::event) out.push_back(r.ev);
    // EXPECT_GT only records the failure, so the break after it is what keeps a decoder that
    // consumes nothing from looping here forever.
    EXPECT_GT(r.used, 0u);
    if (r.used == 0) break;
    rest.remove_prefix(r.used);
  }
  return out;
}

// Reduces events to key codes. A mouse event becomes 9999 instead of being left out, so a stray
// one shows up as a mismatch.
std::vector<int> keys(const std::string& bytes) {
  std::vector<int> k;
  for (const event& e : decode_all(bytes)) k.push_back(e.kind == event_kind::key ? e.key : 9999);
  return k;
}

TEST(KeyDecoder, TerminalSequencesGivePcKeys) {
  struct {
    // Literals such as "\x1b" "a" are split because a hex escape takes in the hex digits that
    // follow it: unsplit, the letter would become part of the escape.
    const char* bytes;
    // Alt with a letter is a negative scan code: alt_letter() finds x at index 29 of its row and
    // returns -(0x10 + 29) = -0x2D. In the sequences the modifier parameter is the modifier bits
    // plus one, so 7 means 6, Alt and Ctrl together, and Alt wins.
    std::vector<int> keys;
  } cases[] = {
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {key_f1, key_f2, key_f3, key_f4}},
      {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       {key_f5, key_f6, key_f7, key_f8, key_f9, key_f10, key_f11, key_f12}},
      {"\x1b[1;3P\x1b[1;3S\x1b[15;3~\x1b[20;3~\x1b[21;3~", {key_alt_f1, key_alt_fn(4), key_alt_fn(5), key_alt_fn(9), key_alt_fn(10)}},
      {"\x1b[1;5P\x1b[15;5~\x1b[24;5~", {key_ctrl_f1, key_ctrl_fn(5), key_ctrl_f12}},
      {"\x1b[1;2P\x1b[20;2~\x1b[23;2~", {key_shift_f1, key_shift_fn(9), key_shift_f11}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD\x1b[A\x1b[B\x1b[C\x1b[D",
       {key_up, key_down, key_right, key_left, key_up, key_down, key_right, key_left}},
      {"\x1b[1;5A\x1b[1;5B\x1b[1;5C\x1b[1;5D\x1b[1;5H\x1b[1;5F",
       {key_ctrl_up, key_ctrl_down, key_ctrl_right, key_ctrl_left, key_ctrl_home, key_ctrl_end}},
      {"\x1b[1;3A\x1b[1;2A\x1b[1;7D", {key_alt_up, key_shift_up, key_alt_left}},
      {"\x1b[1~\x1b[4~\x1b[H\x1b[F\x1bOH\x1bOF\x1b[7~\x1b[8~",
       {key_home, key_end, key_home, key_end, key_home, key_end, key_home, key_end}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[5;5~\x1b[6;5~\x1b[3;5~",
       {key_ins, key_del, key_pgup, key_pgdn, key_ctrl_pgup, key_ctrl_pgdn, key_ctrl_del}},
      {"\r\t\x1b[Z\x7f\x08", {key_enter, key_tab, key_shift_tab, key_backspace, key_backspace}},
      {"\x01\x1a\x0a", {1, 26, key_ctrl_enter}},
      {"\x1bx\x1b" "a\x1bZ\x1b" "1\x1b" "0\x1b\x7f", {-0x2D, -0x1E, -0x2C, -0x78, -0x81, key_alt_backspace}},
      {"\x1b[[A\x1b[[E", {key_f1, key_f5}},                       // Linux console
      {"\x1b[25~\x1b[99X\x1b[1;5Q", {key_ctrl_fn(2)}},            // unknown ones dropped
      {"ab Z", {'a', 'b', ' ', 'Z'}},
      {"\xc3\xa9\xe2\x95\x94\xe2\x82\xac!", {0x82, 0xC9, '!'}},   // the euro sign has no byte
      {"\xff\xc3(", {'('}},                                       // broken UTF-8 dropped
      {"\x1b\xc3\xa9", {0x82}},                                   // Alt with a character
      {"\x1b\x1b", {key_esc, key_esc}},
      // An Esc before a key's sequence is Alt with it (rxvt, the Linux console).
      {"\x1b\x1b[21~\x1b\x1bOP\x1b\x1b[A\x1b\x1b[[A\x1b\x1b[15;5~",
       {key_alt_fn(10), key_alt_f1, key_alt_up, key_alt_f1, key_alt_fn(5)}},
      {"\x1b\x1bx\x1b\x1b\x1b[2~", {key_esc, -0x2D, key_esc, key_alt_ins}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
  // The explicit length is needed because a plain C string would end at the first NUL and test the
  // Esc alone.
  EXPECT_EQ(keys(std::string("\x1b\0a\0", 4)), (std::vector<int>{key_esc, 'a'}));  // NUL gives no key
}

TEST(KeyDecoder, EscWaitsForTheRestOfASequence) {
  // Sharing one decoder between the cases is fine: it keeps only mouse buttons, so a cut sequence
  // from one case leaves nothing behind for the next.
  key_decoder d;
  struct {
    const char* bytes;
  } partial[] = {{"\x1b"}, {"\x1b["}, {"\x1b[1;"}, {"\x1bO"}, {"\x1b[<0;1"}, {"\x1b[["}, {"\xe2\x95"},
                  {"\x1b\x1b"}, {"\x1b\x1b["}, {"\x1b\x1b[2"}};
  // With `final` off, each of these prefixes must ask for more bytes instead of giving an early
  // Esc. The list also holds a character cut in the middle of its UTF-8 bytes, which has to wait
  // in the same way.
  for (const auto& p : partial)
    EXPECT_EQ(d.decode(p.bytes, false).what, decoded::result::incomplete) << p.bytes;

  // When nothing more came, a lone Esc is Esc, and so is the start of a cut sequence.
  const decoded lone = d.decode("\x1b", true);
  EXPECT_EQ(lone.what, decoded::result::event);
  EXPECT_EQ(lone.ev.key, key_esc);
  // Only the Esc is consumed, so `used` is 1 and the caller passes the other three bytes in again
  // as ordinary input.
  const decoded cut = d.decode("\x1b[1;", true);
  EXPECT_EQ(cut.ev.key, key_esc);
  EXPECT_EQ(cut.used, 1u);
  // ESC O starts a function key sequence but is also what Alt-O sends; when nothing follows, it
  // counts as the letter.
  EXPECT_EQ(d.decode("\x1bO", true).ev.key, alt_letter('O'));
  // With two Escs before a cut sequence only the first may be consumed. The second stays in the
  // input, to be decoded together with what follows it.
  for (const char* cut_alt : {"\x1b\x1b[", "\x1b\x1bO", "\x1b\x1b[2"}) {
    const decoded first = d.decode(cut_alt, true);
    EXPECT_EQ(first.ev.key, key_esc) << cut_alt;
    EXPECT_EQ(first.used, 1u) << cut_alt;
  }
  EXPECT_EQ(d.decode("", false).what, decoded::result::empty);
}

TEST(KeyDecoder, SgrMouseReportsTrackButtons) {
  // Reports count cells from 1 and events from 0, so 11;6 becomes column 10, row 5. A closing M is
  // a press or a move, a closing m a release. Nine reports go in and seven events come out.
  const std::vector<event> events = decode_all(
      "\x1b[<0;11;6M"     // left press at column 10, row 5
      "\x1b[<32;12;6M"    // drag
      "\x1b[<2;12;7M"     // right press too
      "\x1b[<0;12;7m"     // left release
      "\x1b[<2;12;7m"     // right release
      "\x1b[<64;1;1M"     // wheel up
      "\x1b[<65;2;9M"     // wheel down
      "\x1b[<66;1;1M"     // wheel left: dropped
      "\x1b[<1;3;3M");    // middle: dropped
  // `buttons` is the state after the event, 1 for left and 2 for right, and `changed` holds the
  // bits that differ from before. The right press takes 1 to 3, so `changed` is 2; a drag changes
  // nothing and gives 0.
  struct {
    int buttons, changed, column, row, wheel;
  } expected[] = {{1, 1, 10, 5, 0}, {1, 0, 11, 5, 0}, {3, 2, 11, 6, 0}, {2, 1, 11, 6, 0},
                  {0, 2, 11, 6, 0}, {0, 0, 0, 0, -1}, {0, 0, 1, 8, 1}};
  // ASSERT ends the test on a wrong count, since the loop below indexes seven events.
  ASSERT_EQ(events.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(events[i].kind, event_kind::mouse) << i;
    EXPECT_EQ(events[i].buttons, expected[i].buttons) << i;
    EXPECT_EQ(events[i].changed, expected[i].changed) << i;
    EXPECT_EQ(events[i].column, expected[i].column) << i;
    EXPECT_EQ(events[i].row, expected[i].row) << i;
    EXPECT_EQ(events[i].wheel, expected[i].wheel) << i;
  }
}

TEST(KeyDecoder, JunkNeverStallsTheDecoder) {
  // Long or broken sequences are consumed, never left waiting forever.
  std::string junk = "\x1b[";
  junk.append(100, '1');
  junk += "\x1b[<;;;;;;M\x1b[\x01x";
  key_decoder d;
  std::string_view rest = junk;
  int steps = 0;
  // The junk is 116 bytes long and a pass must consume at least one, so a working decoder stays
  // far below the limit of 1000 passes.
  while (!rest.empty() && steps++ < 1000) {
    const decoded r = d.decode(rest, false);
    if (r.what == decoded::result::incomplete) break;
    ASSERT_GT(r.used, 0u);
    rest.remove_prefix(r.used);
  }
  EXPECT_LT(steps, 1000);
}

}  // namespace
}  // namespace dov::keyboard
