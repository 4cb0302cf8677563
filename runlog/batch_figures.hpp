#pragma once
// The figures of one batch. Most batches of a large log hold one run, so
// one figure is kept in place and only more take a block of their own:
// a million one-run batches then cost no million small blocks.
#include <cstdint>
#include <span>
#include <vector>

namespace report {

class BatchFigures {
 public:
  BatchFigures() = default;
  BatchFigures(const BatchFigures& other);
  BatchFigures(BatchFigures&& other) noexcept;
  BatchFigures& operator=(BatchFigures other) noexcept;
  ~BatchFigures();

  void push_back(double figure);
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const double* begin() const { return data(); }
  const double* end() const { return data() + size_; }
  double operator[](std::size_t i) const { return data()[i]; }
  operator std::span<const double>() const { return {data(), size_}; }
  std::vector<double> to_vector() const { return {begin(), end()}; }

 private:
  bool in_place() const { return capacity_ <= 1; }
  const double* data() const { return in_place() ? &one_ : many_; }

  union {
    double one_ = 0;
    double* many_;
  };
  std::uint32_t size_ = 0, capacity_ = 1;
};

}  // namespace report
