#include "kyr2rep/start_up.h"

#include <gtest/gtest.h>

namespace dov::kyr2rep {
namespace {

TEST(DiskSpace, FiveQuartersOfTheReplyTexts) {
  EXPECT_TRUE(enough_space(40000, 50000));
  EXPECT_FALSE(enough_space(40000, 49999));
  EXPECT_TRUE(enough_space(40000, -1));  // unknown free space stops nothing
  // Sizes beyond 32 bits do not overflow.
  EXPECT_TRUE(enough_space(4'000'000'000LL, 5'000'000'000LL));
  EXPECT_FALSE(enough_space(4'000'000'000LL, 4'999'999'999LL));
}

}  // namespace
}  // namespace dov::kyr2rep
