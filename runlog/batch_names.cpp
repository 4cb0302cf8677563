/*
 * Numbers names in first-read order, keeping each as a slice of a shared block whose place is
 * packed into one word; a name is appended only when the table finds no equal one.
 */
#include "runlog/batch_names.hpp"

#include <algorithm>

namespace runlog {

std::string_view BatchNames::name_of(std::uint32_t number) const {
  const std::uint64_t place = places_[number - 1];
  const std::string_view block = blocks_[place >> (2 * kBits)];
  const std::size_t size = place & kWhole;
  // For example, block 2, offset 100 and size 7 are packed as (2 << 40) | (100 << 20) | 7.
  return size == kWhole ? block : block.substr((place >> kBits) & kWhole, size);
}

std::uint32_t BatchNames::number(std::string_view name) {
  const std::uint32_t known = table_.find(
      hash(name), [&](std::uint32_t n) { return name_of(n) == name; },
      [&](std::uint32_t n) { return hash(name_of(n)); });
  if (known != 0) return known;
  const bool whole = name.size() >= kWhole;
  // A name that would overflow the block, or one of kWhole bytes or more, starts a fresh block.
  if (whole || !open_ || blocks_.back().size() + name.size() > kBlock) {
    blocks_.emplace_back().reserve(whole ? name.size() : kBlock);
  }
  open_ = !whole;
  std::string& block = blocks_.back();
  places_.push_back((static_cast<std::uint64_t>(blocks_.size() - 1) << (2 * kBits)) |
                    (static_cast<std::uint64_t>(block.size()) << kBits) | (whole ? kWhole : name.size()));
  block.append(name);
  const auto made = static_cast<std::uint32_t>(places_.size());
  table_.add(made);
  return made;
}

}  // namespace runlog
