#pragma once
// Work shared by two threads: the report's sums over a fleet's rows, each
// row's independent of the others. Where no second thread can be started
// (a limit on processes), this one does all of it: the same results, later.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>

namespace runtime {

// work(i) for each i from 0 to count - 1, in no set order: each thread
// claims the next `claimed` in turn, so that neither waits long for the
// other however uneven the items. An exception from either thread is
// thrown here once both have stopped; the rest of the items then may not
// have been worked.
template <class Work>
void in_two(std::size_t count, std::size_t claimed, Work work) {
  std::atomic<std::size_t> next = 0;
  const std::size_t step = std::max<std::size_t>(claimed, 1);
  const auto share = [&] {
    for (std::size_t from; (from = next.fetch_add(step)) < count;) {
      for (std::size_t i = from; i < std::min(count, from + step); ++i) work(i);
    }
  };
  std::exception_ptr failed;
  std::thread other;
  if (count > step) {
    try {
      other = std::thread([&] {
        try {
          share();
        } catch (...) {
          failed = std::current_exception();
          next = count;  // the other thread stops too
        }
      });
    } catch (const std::system_error&) {
    }
  }
  try {
    share();
  } catch (...) {
    next = count;
    if (other.joinable()) other.join();
    throw;
  }
  if (other.joinable()) other.join();
  if (failed) std::rethrow_exception(failed);
}

}  // namespace runtime
