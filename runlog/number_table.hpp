#pragma once
// An open table of numbers from 1, each found by its key's hash: slots of
// 4 bytes and a byte of the hash beside each, which a key must match before
// it is compared, so that a search that finds nothing reads no key. Kept
// at most three quarters full; growing places every number again, its hash
// asked of the caller, in the numbers' order: their keys, kept in that
// order, are read as they lie in memory. A million numbers take some 10 MB.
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
  void add(std::uint32_t number) {
    slots_[at_] = number;
    tags_[at_] = tag_;
    ++count_;
  }
  std::size_t size() const { return count_; }

 private:
  static std::uint8_t tag_of(std::size_t hash) { return static_cast<std::uint8_t>(hash >> (8 * sizeof hash - 8)); }
  template <class HashOf>
  void grow(HashOf hash_of) {
    std::vector<std::uint32_t> slots(slots_.empty() ? 1024 : slots_.size() * 2, 0);
    std::vector<std::uint8_t> tags(slots.size(), 0);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t n = 1; n <= count_; ++n) {
      const std::size_t hash = hash_of(n);
      std::size_t at = hash & mask;
      while (slots[at] != 0) at = (at + 1) & mask;
      slots[at] = n;
      tags[at] = tag_of(hash);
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
