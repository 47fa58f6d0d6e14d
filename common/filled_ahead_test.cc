#include "common/filled_ahead.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace dov {
namespace {

// Items come in the order they were filled, each whole, the last one
// included, however far the helper runs ahead.
TEST(FilledAhead, ItemsComeInOrder) {
  int next_number = 0;
  filled_ahead<std::vector<int>, 3> items([&next_number](std::vector<int>& v) {
    v.assign(100, next_number);
    return ++next_number < 500;
  });
  for (int n = 0; n < 500; ++n) {
    const std::vector<int>& v = items.next();
    ASSERT_EQ(v, std::vector<int>(100, n));
  }
}

// No memory while filling reaches the caller with that item, not before.
TEST(FilledAhead, NoMemoryReachesTheCallerInItsPlace) {
  int next_number = 0;
  filled_ahead<int, 4> items([&next_number](int& v) {
    if (next_number == 5) throw std::bad_alloc();
    v = next_number++;
    return true;
  });
  for (int n = 0; n < 5; ++n) EXPECT_EQ(items.next(), n);
  EXPECT_THROW(items.next(), std::bad_alloc);
}

}  // namespace
}  // namespace dov
