#include "kyr2rep/reply_file.h"

#include <cstdio>

#include "common/fatal_error.h"
#include "kyr2rep/file_bytes.h"
#include "kyr2rep/progress_box.h"
#include "kyr2rep/reply_writer.h"
#include "platform/files.h"

namespace dov::kyr2rep {

namespace {

constexpr int error_cannot_open = 1;
constexpr int error_cannot_write = 3;

void write_or_stop(std::FILE* f, const void* data, std::size_t size, const std::string& name) {
  if (size != 0 && std::fwrite(data, 1, size, f) != size) fatal_error(error_cannot_write, name);
}

}  // namespace

reply_file_result write_reply_file(const run_settings& s, const std::vector<reply_record>& records,
                                   const std::string& trailer) {
  const name_options names{s.config.names_upper, s.config.names_proper};
  const std::string sender = apply_name_case(s.user.name, names);
  show_user(sender);
  show_status("Packing your replies...        ");
  show_message_label();

  const std::string name = message_file_name(s);
  std::FILE* f = files::open_append(name, files::name_case::package);
  if (!f) fatal_error(error_cannot_open, name);
  if (std::fseek(f, 0, SEEK_END) != 0) fatal_error(error_cannot_open, name);
  if (std::ftell(f) == 0) {
    const qwk_block::bytes block0 = first_block(s.board.board_id);
    write_or_stop(f, block0.data(), block0.size(), name);
  }

  reply_file_result result;
  for (const reply_record& record : records) {
    const std::string text_path = s.mail_directory + reply_text_name(record.number);
    // One character past what can be packed tells a text too long for the
    // block count field.
    const file_read text = read_dos_text(text_path, body_text_limit + 1);
    // A reply whose text cannot be had is left out, and its text is kept.
    if (text.status != read_status::ok) continue;
    // A reply is packed whole or not at all: one the header cannot count
    // stops the run rather than reach the board cut short.
    if (text.bytes.size() > body_text_limit) fatal_error(error_cannot_write, name);
    ++result.reply_count;
    show_message_number(record.number);
    const std::string blocks = reply_blocks(record, sender, text.bytes, trailer, s.config.wrap_width, names);
    if (blocks.size() / qwk_block::size > max_reply_blocks) fatal_error(error_cannot_write, name);
    write_or_stop(f, blocks.data(), blocks.size(), name);
    result.packed_texts.push_back(files::resolve(text_path));
  }
  if (std::fclose(f) != 0) fatal_error(error_cannot_write, name);
  return result;
}

}  // namespace dov::kyr2rep
