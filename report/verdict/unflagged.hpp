#pragma once
// An optional figure kept without a flag, NaN standing for none: a row
// keeps 8 bytes a ratio where std::optional takes 16, and a report holds a
// million rows. What it holds is never NaN: the rows' ratios and intervals
// are of finite figures.
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

#include "stats/interval.hpp"

namespace report {

template <class T>
class Unflagged {
  static_assert(std::is_same_v<T, double> || std::is_same_v<T, Interval>);

 public:
  Unflagged() = default;
  Unflagged(std::nullopt_t) {}  // NOLINT: as std::optional takes it
  Unflagged(const T& value) : value_(value) {}
  Unflagged(const std::optional<T>& value) : value_(value ? *value : kNone) {}
  bool has_value() const {
    if constexpr (std::is_same_v<T, double>) {
      return !std::isnan(value_);
    } else {
      return !std::isnan(value_.low);
    }
  }
  explicit operator bool() const { return has_value(); }
  const T& operator*() const { return value_; }
  const T* operator->() const { return &value_; }
  const T& value() const {
    if (!has_value()) throw std::bad_optional_access();
    return value_;
  }
  T value_or(const T& otherwise) const { return has_value() ? value_ : otherwise; }
  operator std::optional<T>() const { return has_value() ? std::optional<T>(value_) : std::nullopt; }

 private:
  static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  static constexpr T kNone = [] {
    if constexpr (std::is_same_v<T, double>) {
      return kNaN;
    } else {
      return Interval{kNaN, kNaN};
    }
  }();
  T value_ = kNone;
};

}  // namespace report
