#pragma once
// The names of a log's batches, each given a number from 1 in the order
// first read. A study's history holds millions of one-run batches: the
// names are kept end to end in one block, found by an open table of their
// numbers, some 50 bytes a name where a map of strings took over 100. The
// block grows a megabyte at a time, never copied.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runlog/number_table.hpp"

namespace runlog {

class BatchNames {
 public:
  // The name's number, a new one (the count so far plus 1) when it is new.
  std::uint32_t number(std::string_view name);
  std::size_t size() const { return places_.size(); }
  // A name asked for soon: the search for it is begun (see NumberTable::expect).
  void expect(std::string_view name) const { table_.expect(hash(name)); }

 private:
  static std::size_t hash(std::string_view name) { return std::hash<std::string_view>()(name); }
  std::string_view name_of(std::uint32_t number) const;
  // A name's place in one word: its block (the top 24 bits), its offset in
  // it and its size (20 bits each). A name of kWhole bytes or more has a
  // block of its own, and the size kWhole, read as the whole block.
  static constexpr unsigned kBits = 20;
  static constexpr std::size_t kBlock = std::size_t{1} << kBits;
  static constexpr std::size_t kWhole = kBlock - 1;
  std::vector<std::string> blocks_;   // the names, end to end; a longer name a block of its own
  bool open_ = false;                 // whether the last block takes more names
  std::deque<std::uint64_t> places_;  // each name's, by its number - 1; in blocks, never copied
  NumberTable table_;                 // the numbers by their names
};

}  // namespace runlog
