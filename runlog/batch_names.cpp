#include "runlog/batch_names.hpp"

#include <algorithm>
#include <functional>

namespace runlog {

std::string_view BatchNames::name_of(std::uint32_t number) const {
  const Place& p = places_[number - 1];
  return std::string_view(blocks_[p.block]).substr(p.offset, p.size);
}

// Twice the slots, each name placed again, once the table is three
// quarters full: a search stays a step or two.
void BatchNames::grow() {
  std::vector<std::uint32_t> slots(slots_.empty() ? 1024 : slots_.size() * 2, 0);
  const std::size_t mask = slots.size() - 1;
  for (std::uint32_t n = 1; n <= places_.size(); ++n) {
    std::size_t at = std::hash<std::string_view>()(name_of(n)) & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = n;
  }
  slots_ = std::move(slots);
}

std::uint32_t BatchNames::number(std::string_view name) {
  if ((places_.size() + 1) * 4 > slots_.size() * 3) grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = std::hash<std::string_view>()(name) & mask;
  for (; slots_[at] != 0; at = (at + 1) & mask) {
    if (name_of(slots_[at]) == name) return slots_[at];
  }
  if (blocks_.empty() || blocks_.back().size() + name.size() > blocks_.back().capacity()) {
    blocks_.emplace_back().reserve(std::max(kBlock, name.size()));
  }
  std::string& block = blocks_.back();
  places_.push_back(Place{static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(block.size()),
                          static_cast<std::uint32_t>(name.size())});
  block.append(name);
  const auto made = static_cast<std::uint32_t>(places_.size());
  slots_[at] = made;
  return made;
}

}  // namespace runlog
