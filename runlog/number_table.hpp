#pragma once
// An open table of numbers from 1, each found by its key's hash: slots of
// 4 bytes and a byte of the hash beside each, which a key must match before
// it is compared, so that a search that finds nothing reads no key. Kept
// at most three quarters full; growing places every number again, its hash
// asked of the caller, in the numbers' order: their keys, kept in that
// order, are read as they lie in memory. A million numbers take some 10 MB.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace runlog {

class NumberTable {
 public:
  // The numbers are 1 to size(), each added once.
  // The number of hash `hash` that `is_it` accepts, or 0 when none is;
  // then add() puts a new one in the slot the search ended on. `hash_of`
  // gives the hash of a number already in, for growing.
  template <class IsIt, class HashOf>
  std::uint32_t find(std::size_t hash, IsIt is_it, HashOf hash_of) {
    if ((count_ + 1) * 4 > slots_.size() * 3) grow(hash_of);
    const std::size_t mask = slots_.size() - 1;
    const std::uint8_t tag = tag_of(hash);
    for (at_ = hash & mask; slots_[at_] != 0; at_ = (at_ + 1) & mask) {
      if (tags_[at_] == tag && is_it(slots_[at_])) return slots_[at_];
    }
    tag_ = tag;
    return 0;
  }
  // A search for `hash` to come: its slot is fetched into the cache
  // meanwhile. A study's millions of names make a table far larger than
  // the cache, each search's first slot a wait on memory.
  void expect(std::size_t hash) const {
    if (slots_.empty()) return;
    const std::size_t at = hash & (slots_.size() - 1);
    fetch(&slots_[at]);
    fetch(&tags_[at]);
  }
  void add(std::uint32_t number) {
    slots_[at_] = number;
    tags_[at_] = tag_;
    ++count_;
  }
  std::size_t size() const { return count_; }

 private:
  static void fetch(const void* at) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(at);
#else
    (void)at;
#endif
  }
  static std::uint8_t tag_of(std::size_t hash) { return static_cast<std::uint8_t>(hash >> (8 * sizeof hash - 8)); }
  template <class HashOf>
  void grow(HashOf hash_of) {
    std::vector<std::uint32_t> slots(slots_.empty() ? 1024 : slots_.size() * 2, 0);
    std::vector<std::uint8_t> tags(slots.size(), 0);
    const std::size_t mask = slots.size() - 1;
    // A few numbers' slots are fetched before any is placed.
    constexpr std::size_t kAhead = 16;
    std::array<std::size_t, kAhead> hashes{};
    for (std::size_t from = 1; from <= count_; from += kAhead) {
      const std::size_t to = std::min(count_ + 1, from + kAhead);
      for (std::size_t n = from; n < to; ++n) {
        hashes[n - from] = hash_of(static_cast<std::uint32_t>(n));
        fetch(&slots[hashes[n - from] & mask]);
        fetch(&tags[hashes[n - from] & mask]);
      }
      for (std::size_t n = from; n < to; ++n) {
        std::size_t at = hashes[n - from] & mask;
        while (slots[at] != 0) at = (at + 1) & mask;
        slots[at] = static_cast<std::uint32_t>(n);
        tags[at] = tag_of(hashes[n - from]);
      }
    }
    slots_ = std::move(slots);
    tags_ = std::move(tags);
  }
  std::vector<std::uint32_t> slots_;  // a number, or 0 for none
  std::vector<std::uint8_t> tags_;    // the top byte of its hash
  std::size_t count_ = 0, at_ = 0;
  std::uint8_t tag_ = 0;
};

}  // namespace runlog
