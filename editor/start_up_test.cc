/*
 * Drives the start-up steps against a recording library and checks the settings they fill, the
 * calls they make and what the buffer allocation returns. The steps run on a real editor_run, with
 * the library's fields set beforehand to stand for the machine.
 */
#include "editor/start_up.h"

#include <gtest/gtest.h>

#include "editor/recording_library.h"

namespace dov::kwil {
namespace {

TEST(StartUp, ScreenFactsSettingsAndTheFatalEnd) {
  recording_library lib;
  // 43 rows and mode 7 differ from the defaults of 25 and 3, so the checks below can tell that
  // take_screen copied them.
  lib.rows = 43;
  lib.mode = 7;
  lib.adapter = adapter_ega;
  editor_run run(lib);
  run.set.macros[0] = "left from before";
  run.set.mono_dim = true;
  start_run(run, "REPLY.MSG");
  take_screen(run);
  hand_program_texts(run);
  register_fatal_end(run);
  reset_settings(run);
  EXPECT_EQ(run.set.startup_rows, 43);
  EXPECT_EQ(run.set.startup_mode, 7);
  EXPECT_EQ(run.set.adapter_kind, adapter_ega);
  EXPECT_EQ(run.set.background_bits, lib.colour(colour_slot::normal) & 0x70);
  EXPECT_FALSE(run.set.mono_dim);
  EXPECT_TRUE(run.set.macros[0].empty());
  EXPECT_TRUE(lib.fatal_end());
  bool named = false, data_file = false;
  for (const recorded_call& c : lib.calls) {
    named = named || (c.what == recorded_call::kind::file_name && c.text == "REPLY.MSG");
    data_file = data_file || (c.what == recorded_call::kind::data_file && c.text == "KYR$ALL.DTA");
  }
  EXPECT_TRUE(named);
  EXPECT_TRUE(data_file);
}

TEST(StartUp, MultitaskerMessageForThePause) {
  recording_library lib;
  editor_run run(lib);
  report_multitasker(run);
  EXPECT_TRUE(lib.calls.empty());  // none runs
  lib.multitasker = 0x0714;
  run.set.message_pause = 4;
  report_multitasker(run);
  // Window, wait and close, in that order; the earlier call with version 0 added nothing to the
  // list.
  ASSERT_EQ(lib.calls.size(), 3u);
  EXPECT_EQ(lib.calls[0].number, 0x80A9);
  EXPECT_EQ(std::get<long>(lib.calls[0].args.at(0)), 7);
  EXPECT_EQ(std::get<long>(lib.calls[0].args.at(1)), 20);
  EXPECT_EQ(lib.calls[1].seconds, 4u);
  EXPECT_EQ(lib.calls[2].what, recorded_call::kind::close_window);
}

TEST(StartUp, NoMemoryForTheTextIsReportedWithTheLimit) {
  recording_library lib;
  editor_run run(lib);
  run.set.text_limit = 30000;
  // Below the 30000 asked for, so the allocation fails; raising it to exactly 30000 lets the same
  // run succeed.
  lib.max_allocation = 100;
  EXPECT_FALSE(allocate_text(run));
  ASSERT_EQ(lib.reported(), std::vector<std::uint16_t>{0x8009});
  EXPECT_EQ(std::get<long>(lib.calls[0].args.at(0)), 30000);
  EXPECT_EQ(lib.calls[0].severity, severity_failure);
  lib.max_allocation = 30000;
  EXPECT_TRUE(allocate_text(run));
  EXPECT_EQ(run.text.size, 30000u);
}

}  // namespace
}  // namespace dov::kwil
