#include "kyr2rep/progress_box.h"

#include <cstdio>
#include <string>

#include "common/window.h"
#include "platform/clock.h"
#include "platform/screen.h"

namespace dov::kyr2rep {

namespace {

constexpr std::uint8_t title_attr = 0x31;
constexpr std::uint8_t banner_attr_front_end = 0x30;
constexpr std::uint8_t banner_attr_reader = 0x1E;

constexpr const char* title_text = "Kalvane Conversion System  v             ";  // 41 characters
constexpr const char* banner_line_1 = " Convert KYR Replies to QWK Reply-bag ";
constexpr const char* banner_line_2 = " for use with Kalvane Response System 4.12+ ";
constexpr const char* ownership_notice = " Copyright (c) by the authors of DOV 1.00 ";        // 42
constexpr const char* rights_line = " Free to use and to pass on, unchanged and unsold ";  // 50

}  // namespace

void paint_screen(const run_settings& s) {
  const int rows = screen::rows();
  const int r = rows / 3;
  const int l = rows * 3 / 4;
  const std::uint8_t a = s.started_by_reader ? banner_attr_reader : banner_attr_front_end;
  win::put_text_at(1, 2, title_text, title_attr);
  win::put_text_at(1, 31, version_text, title_attr);
  win::put_text_at(r - 2, 21, banner_line_1, a);
  win::put_text_at(r - 1, 18, banner_line_2, a);
  win::put_text_at(r + 2, 19, ownership_notice, static_cast<std::uint8_t>(a + 1));
  win::put_text_at(r + 3, 15, rights_line, static_cast<std::uint8_t>(a + 1));
  win::open(l - 3, 14, l + 3, 64, win::border_style::double_top, box_border_attr, box_interior_attr);
}

void show_status(std::string_view text) { win::put_text(box_row_status, box_label_column, text, status_attr); }

void show_user(std::string_view name) {
  win::put_text(box_row_user, box_label_column, "Packing replies for:", label_attr);
  win::put_text(box_row_user, box_value_column, name, user_attr);
}

void show_board(const run_settings& s) {
  win::put_text(box_row_board, box_label_column, "Send reply-bag to  :", label_attr);
  win::put_text(box_row_board, box_value_column, s.board.board_id, board_attr);
  std::string text = s.board.board_text;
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
  if (!s.started_by_reader) win::blank_screen(s.screen_attribute);
  win::clear();
  win::recolour(closing_box_attr, closing_box_attr);
  win::set_cursor(1, 0);
  char count[64];
  std::snprintf(count, sizeof count, reopened ? "%u replies added to reply-bag." : "%u replies ready to send out.",
                reply_count);
  win::centre(1, count, closing_count_attr);
  const std::string thanks = std::string("That's it.  Thank you for using DOV ") + version_text + "!";
  win::centre(3, thanks, closing_thanks_attr);
  clock::wait_ticks(closing_wait_ticks);
  screen::set_cursor(screen::rows() - 3, 0);
  win::show_cursor();
  screen::flush();
}

}  // namespace dov::kyr2rep
