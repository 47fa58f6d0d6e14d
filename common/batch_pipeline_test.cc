#include "common/batch_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace dov {
namespace {

struct numbers {
  std::vector<int> in, out;
};

// Batches of uneven work come back in the order they were filled, with
// every helper count, also when the slots run out and after a finish()
// in the middle of the run.
TEST(BatchPipeline, TakesBatchesInTheOrderTheyWereFilled) {
  for (const unsigned workers : {0u, 1u, 3u, 8u}) {
    std::vector<int> taken;
    std::atomic<int> converted_on_caller = 0;
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id taker;
    {
      batch_pipeline<numbers> pipeline(
          [&](numbers& b) {
            if (std::this_thread::get_id() == caller) ++converted_on_caller;
            b.out.clear();
            for (const int n : b.in) {
              // Later batches are quicker: they would overtake earlier ones.
              volatile int spin = 0;
              for (int i = 0; i < (1000 - n) * 20; ++i) spin = spin + 1;
              b.out.push_back(n * 2);
            }
          },
          [&](numbers& b) {
            taker = std::this_thread::get_id();
            taken.insert(taken.end(), b.out.begin(), b.out.end());
          },
          workers);
      for (int n = 0; n < 1000; n += 10) {
        numbers& b = pipeline.next();
        b.in.clear();
        for (int i = n; i < n + 10; ++i) b.in.push_back(i);
        pipeline.submit();
        if (n == 500) pipeline.finish();
      }
      pipeline.finish();
    }
    ASSERT_EQ(taken.size(), 1000u) << workers << " helpers";
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(taken[static_cast<std::size_t>(i)], 2 * i) << workers << " helpers";
    EXPECT_EQ(taker, caller);
    EXPECT_EQ(converted_on_caller != 0, workers == 0) << workers << " helpers";
  }
}

// A conversion that throws gives its exception to the caller when that
// batch is taken; batches never taken are dropped without a hang.
TEST(BatchPipeline, AFailedConversionReachesTheCaller) {
  batch_pipeline<numbers> pipeline(
      [](numbers& b) {
        if (!b.in.empty() && b.in[0] == 3) throw std::runtime_error("batch 3");
      },
      [](numbers&) {}, 2);
  for (int n = 0; n < 3; ++n) {
    pipeline.next().in = {n};
    pipeline.submit();
  }
  pipeline.next().in = {3};
  pipeline.submit();
  pipeline.next().in = {4};
  pipeline.submit();
  EXPECT_THROW(pipeline.finish(), std::runtime_error);
}

}  // namespace
}  // namespace dov
