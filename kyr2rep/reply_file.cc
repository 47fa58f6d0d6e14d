#include "kyr2rep/reply_file.h"

#include "common/checked_output.h"
#include "formats/reply_record.h"
#include "formats/reply_writer.h"
#include "kyr2rep/progress_box.h"
#include "platform/file_bytes.h"
#include "platform/files.h"

namespace dov::kyr2rep {

reply_file_result write_reply_file(const run_settings& s, files::unit_of_work& work,
                                   const std::vector<reply::reply_record>& records, const std::string& trailer) {
  const reply::name_options names{s.config.names_upper, s.config.names_proper};
  const std::string sender = reply::apply_name_case(s.user.name, names);
  show_user(sender);
  show_status("Packing your replies...        ");
  show_message_label();

  files::output_file& f = extend_or_stop(work, message_file_name(s), files::name_case::package);
  if (f.start_length() == 0) {
    const qwk_block::bytes block0 = reply::first_block(s.board.board_id);
    f.write(block0.data(), block0.size());
    stop_if_failed(f);
  }

  reply_file_result result;
  for (const reply::reply_record& record : records) {
    const std::string text_path = s.mail_directory + reply::reply_text_name(record.number);
    // One character past what can be packed tells a text too long for the
    // block count field.
    const files::file_read text = files::read_dos_text(text_path, reply::body_text_limit + 1);
    // A reply whose text cannot be had is left out, and its text is kept.
    if (text.status != files::read_status::ok) continue;
    ++result.reply_count;
    show_message_number(record.number);
    // A reply is packed whole or not at all: one the header cannot count
    // stops the run rather than reach the board cut short.
    if (text.bytes.size() > reply::body_text_limit) stop_writing(f);
    // The reader's area is the board's conference the mailbag's table gives.
    reply::reply_record to_board = record;
    to_board.conference = s.conferences.conference_of(record.conference);
    const std::string blocks = reply::reply_blocks(to_board, sender, text.bytes, trailer, s.config.wrap_width, names);
    if (blocks.size() / qwk_block::size > reply::max_reply_blocks) stop_writing(f);
    f.write(blocks);
    stop_if_failed(f);
    result.packed_texts.push_back(files::resolve(text_path));
    // Deleted after the commit; a run killed before that is finished by
    // the next one, which deletes the text only while it is the one read.
    work.deleted_after_commit(result.packed_texts.back());
  }
  if (!f.finish()) stop_writing(f);
  return result;
}

}  // namespace dov::kyr2rep
