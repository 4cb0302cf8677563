// Work shared by two threads: every item worked once, however the items
// are claimed, and a failure in either thread reaches the caller.
#include "runtime/in_two.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

TEST(InTwo, EachItemOnceAndAFailureThrownHere) {
  for (const auto& [count, claimed] :
       {std::pair<std::size_t, std::size_t>{0, 8}, {1, 8}, {8, 8}, {9, 8}, {1000, 1}, {1000, 0}, {4097, 64}}) {
    std::vector<std::atomic<int>> worked(count);
    runtime::in_two(count, claimed, [&](std::size_t i) { ++worked[i]; });
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(worked[i], 1) << count << " " << claimed << " " << i;
  }
  // Thrown from whichever thread claims item 500.
  for (int round = 0; round < 20; ++round) {
    EXPECT_THROW(runtime::in_two(1000, 4,
                                 [](std::size_t i) {
                                   if (i == 500) throw std::runtime_error("item 500");
                                 }),
                 std::runtime_error);
  }
}

}  // namespace
