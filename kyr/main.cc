// Kyr: the mail reader.
#include "common/program_info.h"
#include "formats/kyr_config.h"
#include "kyr/session.h"
#include "kyr/usage.h"

int main(int argc, char** argv) {
  namespace kyr = dov::kyr;
  dov::answer_help_or_version(argc, argv, {"kyr", kyr::usage_text});
  const kyr::reader_args args = kyr::parse_args(argc, argv);
  kyr::session s;
  kyr::start_up(s, args);
  // The session is filled step by step: load_config takes s.program_dir, so start_up runs before
  // it, and the mailbag is open before run_area_list draws from it.
  s.wrap_width = dov::config::load_config(s.program_dir).wrap_width;
  kyr::open_mailbag(s, kyr::choose_node(s, args.node));
  kyr::run_area_list(s);
  kyr::finish(s);
  return 0;
}
