/*
 * Draws the banner and fills the progress box as the run advances. `paint_screen` has to come
 * first, because it opens the box whose rows the later calls write into; those calls find their
 * places through the row and column constants and keep no state between them.
 */
#include "kyr2rep/progress_box.h"

#include <cstdio>
#include <string>

#include "common/window.h"
#include "platform/screen.h"

namespace dov::kyr2rep {

namespace {

constexpr std::uint8_t banner_attr_front_end = 0x30;
constexpr std::uint8_t banner_attr_reader = 0x1E;

// The columns in `paint_screen` centre these texts on 80 columns as (80 - length) / 2: 38
// characters give 21 and 44 give 18. A text of another length needs a new column there.
constexpr const char* banner_line_1 = " Convert KYR Replies to QWK Reply-bag ";
constexpr const char* banner_line_2 = " for use with Kalvane Response System 4.12+ ";
constexpr const char* ownership_notice = " Copyright (c) by the authors of DOV 1.00 ";        // 42
constexpr const char* rights_line = " Free to use and to pass on, unchanged and unsold ";  // 50

}  // namespace

void paint_screen(const run_settings& s) {
  const int rows = screen::rows();
  // With 25 rows this is 8, so the banner goes on rows 6 and 7 and the notices on rows 10 and 11.
  const int r = rows / 3;
  const std::uint8_t a = s.started_by_reader ? banner_attr_reader : banner_attr_front_end;
  progress::paint_title_row();
  win::put_text_at(r - 2, 21, banner_line_1, a);
  win::put_text_at(r - 1, 18, banner_line_2, a);
  win::put_text_at(r + 2, 19, ownership_notice, static_cast<std::uint8_t>(a + 1));
  win::put_text_at(r + 3, 15, rights_line, static_cast<std::uint8_t>(a + 1));
  progress::open_box();
}

void show_user(std::string_view name) {
  win::put_text(box_row_user, box_label_column, "Packing replies for:", label_attr);
  win::put_text(box_row_user, box_value_column, name, user_attr);
}

void show_board(const run_settings& s) {
  win::put_text(box_row_board, box_label_column, "Send reply-bag to  :", label_attr);
  win::put_text(box_row_board, box_value_column, s.board.board_id, board_attr);
  std::string text = s.board.board_text;
  // A zone of 0 leaves the board text showing; otherwise zone 2, net 512, node 10 replace it with
  // "Node 2:512/10", without the point.
  if (s.user.zone != 0) {
    char node[32];
    std::snprintf(node, sizeof node, "Node %u:%u/%u", s.user.zone, s.user.net, s.user.node);
    text = node;
  }
  win::put_text(box_row_board_text, box_value_column, text, board_attr);
}

void show_message_label() { win::put_text(box_row_message, box_label_column, "Working on message :", message_attr); }

void show_message_number(unsigned number) {
  // Blanks after the number clear a longer one shown before it.
  char text[16];
  std::snprintf(text, sizeof text, "%-5u", number);
  win::put_text(box_row_message, box_value_column, text, message_attr);
}

void show_closing(const run_settings& s, unsigned reply_count, bool reopened) {
  char count[64];
  // Both formats take the same single number, which counts this run's replies and not those
  // already in the packet.
  std::snprintf(count, sizeof count, reopened ? "%u replies added to reply-bag." : "%u replies ready to send out.",
                reply_count);
  progress::show_closing(s.started_by_reader, s.screen_attribute, count);
}

}  // namespace dov::kyr2rep
