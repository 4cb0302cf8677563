#include "runlog/known_keys.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace runlog {

namespace {

using Json = nlohmann::json;
constexpr int kMaxDepth = 32;

// A scanner over one line: each step either reads what it expects or
// gives up (false), leaving the line to the full parser.
class Scanner {
 public:
  explicit Scanner(std::string_view text, std::span<const std::string_view> raw_keys = {},
                   std::span<std::string_view> raw = {})
      : at_(text.data()), end_(text.data() + text.size()), raw_keys_(raw_keys), raw_(raw) {
    raw_slots_.fill(raw_keys.size() < kShared ? kNoKey : kShared);
    for (std::size_t i = 0; i < raw_keys.size() && i < kShared; ++i) {
      std::uint8_t& slot = raw_slots_[slot_of(raw_keys[i])];
      if (slot == kNoKey) {
        slot = static_cast<std::uint8_t>(i);
      } else if (raw_keys[slot] != raw_keys[i]) {
        slot = kShared;
      }
    }
  }

  void space() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r')) ++at_;
  }
  bool done() {
    space();
    return at_ == end_;
  }
  bool take(char c) {
    space();
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }
  // A string of plain ASCII, without escapes.
  bool string(std::string_view& out) {
    if (!take('"')) return false;
    const char* from = at_;
    // Eight bytes at a time while none of them ends the string or leaves
    // the plain shape; then byte by byte.
    for (std::uint64_t word = 0; end_ - at_ >= 8; at_ += 8) {
      std::memcpy(&word, at_, sizeof word);
      if (stops_plain(word)) break;
    }
    while (at_ != end_) {
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        out = std::string_view(from, static_cast<std::size_t>(at_ - from));
        ++at_;
        return true;
      }
      if (c < 0x20 || c >= 0x80 || c == '\\') return false;
      ++at_;
    }
    return false;
  }
  // Any value, built into `out` unless it is null; false where the full
  // parser must decide.
  bool value(Json* out, int depth) {
    space();
    if (at_ == end_ || depth > kMaxDepth) return false;
    switch (*at_) {
      case '{':
        return object(out, nullptr, depth + 1);
      case '[':
        return array(out, depth + 1);
      case '"': {
        std::string_view text;
        if (!string(text)) return false;
        if (out != nullptr) *out = std::string(text);
        return true;
      }
      case 't':
        return literal("true", out, Json(true));
      case 'f':
        return literal("false", out, Json(false));
      case 'n':
        return literal("null", out, Json(nullptr));
      default:
        return number(out);
    }
  }
  // An object, each member kept when `keys` is null or names it.
  bool object(Json* out, const std::span<const std::string_view>* keys, int depth) {
    if (!take('{')) return false;
    if (out != nullptr) *out = Json::object();
    if (take('}')) return true;
    do {
      std::string_view name;
      if (!string(name) || !take(':')) return false;
      Json* member = nullptr;
      if (out != nullptr && (keys == nullptr || wanted(*keys, name))) {
        member = &(*out)[std::string(name)];
        *member = Json();  // a repeated name: the last one's value
      }
      const std::size_t raw = keys != nullptr ? raw_place(name) : raw_keys_.size();
      space();
      const char* from = at_;
      if (!value(member, depth)) return false;
      if (raw < raw_keys_.size()) raw_[raw] = std::string_view(from, static_cast<std::size_t>(at_ - from));
    } while (take(','));
    return take('}');
  }

 private:
  // Whether any byte of the word is a quote, a backslash, a control or
  // beyond ASCII: a byte below n is found by a borrow into its top bit.
  static bool stops_plain(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kTops = 0x8080808080808080;
    const auto below = [&](std::uint64_t bytes, std::uint64_t n) { return (bytes - kOnes * n) & ~bytes & kTops; };
    return ((word & kTops) | below(word, 0x20) | below(word ^ (kOnes * '"'), 1) | below(word ^ (kOnes * '\\'), 1)) != 0;
  }
  static std::size_t place(std::span<const std::string_view> keys, std::string_view name) {
    // The size and the first letter first: most names differ in those,
    // and a whole comparison per key would cost most of the scan.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::string_view key = keys[i];
      if (name.size() == key.size() && (name.empty() || name[0] == key[0]) && name == key) return i;
    }
    return keys.size();
  }
  static bool wanted(std::span<const std::string_view> keys, std::string_view name) {
    return place(keys, name) < keys.size();
  }
  // A member's name is found among the raw keys by its slot: a line's
  // many other names are passed over at a glance.
  static std::size_t slot_of(std::string_view name) {
    if (name.empty()) return 0;
    const std::size_t first = static_cast<unsigned char>(name.front()), last = static_cast<unsigned char>(name.back());
    return (name.size() * 3 + first + last * 5) % kSlots;
  }
  std::size_t raw_place(std::string_view name) const {
    const std::uint8_t slot = raw_slots_[slot_of(name)];
    if (slot == kShared) return place(raw_keys_, name);
    return slot != kNoKey && raw_keys_[slot] == name ? slot : raw_keys_.size();
  }
  bool array(Json* out, int depth) {
    if (!take('[')) return false;
    if (out != nullptr) *out = Json::array();
    if (take(']')) return true;
    do {
      Json element;
      if (!value(out != nullptr ? &element : nullptr, depth)) return false;
      if (out != nullptr) out->push_back(std::move(element));
    } while (take(','));
    return take(']');
  }
  bool literal(std::string_view word, Json* out, Json made) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
    at_ += word.size();
    if (out != nullptr) *out = std::move(made);
    return true;
  }
  // A number as JSON writes it: an integer without a fraction or an
  // exponent is kept as one (unsigned unless negative) while it fits,
  // anything else as a double.
  bool number(Json* out) {
    const char* from = at_;
    const auto digits = [&] {
      const char* start = at_;
      while (at_ != end_ && *at_ >= '0' && *at_ <= '9') ++at_;
      return at_ - start;
    };
    const bool negative = at_ != end_ && *at_ == '-';
    if (negative) ++at_;
    if (at_ == end_ || *at_ < '0' || *at_ > '9') return false;
    if (*at_ == '0') {
      ++at_;
    } else {
      digits();
    }
    bool integer = true, exponent = false;
    if (at_ != end_ && *at_ == '.') {
      ++at_;
      integer = false;
      if (digits() == 0) return false;
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      ++at_;
      integer = false;
      exponent = true;
      if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
      if (digits() == 0) return false;
    }
    // A number not kept still makes the line the full parser's where it
    // may lie beyond a double (1e400, 400 digits): that parser refuses it.
    if (out == nullptr) {
      if (!exponent && at_ - from <= 17) return true;
      double d = 0;
      const auto [end, error] = std::from_chars(from, at_, d);
      return error == std::errc() && end == at_;
    }
    if (integer && negative) {
      std::int64_t n = 0;
      if (std::from_chars(from, at_, n).ec == std::errc()) return (*out = n), true;
    } else if (integer) {
      std::uint64_t n = 0;
      if (std::from_chars(from, at_, n).ec == std::errc()) return (*out = n), true;
    }
    double d = 0;
    const auto [end, error] = std::from_chars(from, at_, d);
    if (error != std::errc() || end != at_) return false;  // beyond a double: the full parser's
    *out = d;
    return true;
  }

  const char* at_;
  const char* end_;
  std::span<const std::string_view> raw_keys_;  // of the line's own members
  std::span<std::string_view> raw_;
  // Each slot's raw key, the first of a name: kNoKey for none, kShared
  // where keys of two names share it (then looked for one by one).
  static constexpr std::size_t kSlots = 64;
  static constexpr std::uint8_t kNoKey = 255, kShared = 254;
  std::array<std::uint8_t, kSlots> raw_slots_;
};

}  // namespace

std::optional<Json> known_keys(std::string_view line, std::span<const std::string_view> keys,
                               std::span<const std::string_view> raw_keys, std::span<std::string_view> raw) {
  std::fill(raw.begin(), raw.end(), std::string_view());
  Scanner scanner(line, raw_keys, raw);
  Json object;
  if (!scanner.object(&object, &keys, 1) || !scanner.done()) return std::nullopt;
  return object;
}

bool known_texts(std::string_view line, std::span<const std::string_view> raw_keys, std::span<std::string_view> raw) {
  std::fill(raw.begin(), raw.end(), std::string_view());
  Scanner scanner(line, raw_keys, raw);
  const std::span<const std::string_view> none;
  return scanner.object(nullptr, &none, 1) && scanner.done();
}

}  // namespace runlog
