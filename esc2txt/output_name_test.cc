#include <gtest/gtest.h>

#include "esc2txt/esc2txt_run.h"

namespace dov::esc2txt {
namespace {

TEST(OutputName, ExtensionReplacedInTheCurrentDirectory) {
  struct {
    const char* source;
    const char* output;
  } cases[] = {
      {"WELCOME.ANS", "WELCOME.TXT"},
      {"boards/news", "news.TXT"},          // no extension: one is added
      {"/tmp/a.b/screen.ans", "screen.TXT"},  // a dot in a directory is no extension
      {"Menu.", "Menu.TXT"},
      {"NOTES.TXT", "NOTES.ASC"},             // not over its own source
      {"notes.txt", "notes.ASC"},
      {"old.txt.bak", "old.txt.TXT"},
  };
  for (const auto& c : cases) EXPECT_EQ(output_name(c.source), c.output) << c.source;
}

}  // namespace
}  // namespace dov::esc2txt
