/*
 * Holds a batch's figures in one word while there is at most one, and in a heap block once a
 * second arrives; a capacity above 1 marks the block, which decides which member of the union is
 * live.
 */
#include "runlog/batch_figures.hpp"

#include <algorithm>

namespace report {

BatchFigures::BatchFigures(const BatchFigures& other)
    : size_(other.size_), capacity_(other.in_place() ? 1 : other.size_) {
  if (other.in_place()) {
    one_ = other.one_;
  } else {
    many_ = new double[capacity_];
    std::copy(other.begin(), other.end(), many_);
  }
}

BatchFigures::BatchFigures(BatchFigures&& other) noexcept : size_(other.size_), capacity_(other.capacity_) {
  if (other.in_place()) {
    one_ = other.one_;
  } else {
    many_ = other.many_;
  }
  other.size_ = 0;
  // Capacity 1 tells the moved-from object's destructor that it owns no block.
  other.capacity_ = 1;
  other.one_ = 0;
}

BatchFigures& BatchFigures::operator=(BatchFigures other) noexcept {
  if (!in_place()) delete[] many_;
  size_ = other.size_;
  capacity_ = other.capacity_;
  if (other.in_place()) {
    one_ = other.one_;
  } else {
    many_ = other.many_;
  }
  other.size_ = 0;
  other.capacity_ = 1;  // the block is this one's now
  return *this;
}

BatchFigures::~BatchFigures() {
  if (!in_place()) delete[] many_;
}

void BatchFigures::push_back(double figure) {
  if (size_ == capacity_) {
    const std::uint32_t capacity = capacity_ * 2;
    auto* grown = new double[capacity];
    // The old figures are copied before many_ is set, since one_ shares its storage.
    std::copy(begin(), end(), grown);
    if (!in_place()) delete[] many_;
    many_ = grown;
    capacity_ = capacity;
  }
  (in_place() ? one_ : many_[size_]) = figure;
  ++size_;
}

}  // namespace report
