#include "runlog/batch_names.hpp"

#include <algorithm>
#include <functional>

namespace runlog {

std::string_view BatchNames::name_of(std::uint32_t number) const {
  const Place& p = places_[number - 1];
  return std::string_view(blocks_[p.block]).substr(p.offset, p.size);
}

std::uint32_t BatchNames::number(std::string_view name) {
  const auto hash = [](std::string_view text) { return std::hash<std::string_view>()(text); };
  const std::uint32_t known = table_.find(
      hash(name), [&](std::uint32_t n) { return name_of(n) == name; },
      [&](std::uint32_t n) { return hash(name_of(n)); });
  if (known != 0) return known;
  if (blocks_.empty() || blocks_.back().size() + name.size() > blocks_.back().capacity()) {
    blocks_.emplace_back().reserve(std::max(kBlock, name.size()));
  }
  std::string& block = blocks_.back();
  places_.push_back(Place{static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(block.size()),
                          static_cast<std::uint32_t>(name.size())});
  block.append(name);
  const auto made = static_cast<std::uint32_t>(places_.size());
  table_.add(made);
  return made;
}

}  // namespace runlog
