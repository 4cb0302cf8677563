// The fast reading of a log line gives what nlohmann's parse gives for the
// keys asked for, or leaves the line to it; and batch names keep their
// numbers through the table's growth.
#include "runlog/known_keys.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "runlog/batch_names.hpp"

namespace {

using Json = nlohmann::json;
constexpr std::array<std::string_view, 4> kKeys{"pibench", "digits", "system", "disturbed"};

// What the full parse keeps of those keys; nullopt for a line it refuses.
std::optional<Json> full(std::string_view line) {
  const Json json = Json::parse(line, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  Json kept = Json::object();
  for (const std::string_view key : kKeys) {
    if (const auto it = json.find(key); it != json.end()) kept[std::string(key)] = *it;
  }
  return kept;
}

TEST(KnownKeys, AsTheFullParseOrLeftToIt) {
  struct Case {
    const char* line;
    bool fast;  // read here rather than left to the full parse
  };
  const Case cases[] = {
      {R"({"pibench":"1.3.0","digits":64000,"system":{"cpu":"EPYC","logical_cpus":2,"governor":null}})", true},
      // Other keys in any order, of any kind, skipped; spaces anywhere.
      {R"( { "slices" : [1.5, -2e3, {"a":[]}], "digits" : 100 , "x":true,"pibench":"1" } )", true},
      {R"({"digits":7,"digits":8})", true},  // a repeated key: the last
      {R"({"digits":-5,"system":{"cpu":18446744073709551615}})", true},
      {R"({"digits":18446744073709551616})", true},  // beyond 64 bits: a double
      {R"({"digits":1.0,"disturbed":["cpu share 0.8"]})", true},
      {R"({"digits":0.5e-3,"disturbed":[]})", true},
      {R"({})", true},
      // Escapes, bytes outside ASCII, numbers beyond a double: left to it.
      {R"({"pibench":"a\"b"})", false},
      {R"({"pibench":"\ud800"})", false},
      {"{\"pibench\":\"caf\xc3\xa9\"}", false},
      {"{\"pibench\":\"\xff\"}", false},
      {R"({"digits":1e999})", false},
      {R"({"seconds":1e400,"digits":1})", false},  // not kept, but the full parse refuses it
      {R"({"slices":[-1E+309],"digits":1})", false},
      {R"({"slices":[1e-3, 123456789012345678, 2.5E2],"digits":1})", true},
      // Not JSON: left to the full parse, which refuses it.
      {R"({"digits":01})", false},
      {R"({"digits":1.})", false},
      {R"({"digits":-})", false},
      {R"({"digits":1,})", false},
      {R"({"digits":1} x)", false},
      {R"({"digits":tru})", false},
      {"{\"pibench\":\"a\tb\"}", false},
      {R"({"digits":1)", false},
      {R"({'digits':1})", false},
  };
  for (const Case& c : cases) {
    const std::optional<Json> fast = runlog::known_keys(c.line, kKeys);
    EXPECT_EQ(fast.has_value(), c.fast) << c.line;
    if (!fast) continue;
    const std::optional<Json> expected = full(c.line);
    ASSERT_TRUE(expected) << c.line;
    EXPECT_EQ(*fast, *expected) << c.line;
    // Of the same kind too: an integer stays one, 1.0 a double.
    EXPECT_EQ(fast->dump(), expected->dump()) << c.line;
    // A key kept as its text: the last value's, as the full parse reads it.
    constexpr std::array<std::string_view, 2> kAsText{"digits", "system"};
    std::array<std::string_view, 2> texts{"stale", "stale"};
    ASSERT_TRUE(runlog::known_keys(c.line, kKeys, kAsText, texts)) << c.line;
    for (std::size_t i = 0; i < kAsText.size(); ++i) {
      const std::string key(kAsText[i]);
      if (expected->contains(key)) {
        EXPECT_EQ(Json::parse(texts[i]), (*expected)[key]) << c.line;
      } else {
        EXPECT_TRUE(texts[i].empty()) << c.line;
      }
    }
  }
}

// Strings are read eight bytes at a time: a byte that leaves the plain
// shape is found wherever it falls in its word.
TEST(KnownKeys, AnEscapeOrAByteBeyondAsciiAtAnyPlaceInAString) {
  for (std::size_t at = 0; at < 20; ++at) {
    for (const std::string odd : {"\\n", "\x01", "\x7f", "\xc3\xa9", "\"", ""}) {
      const std::string text = std::string(at, 'a') + odd + std::string(at % 9, 'b');
      const std::string line = R"({"pibench":")" + text + R"(","digits":1})";
      const std::optional<Json> fast = runlog::known_keys(line, kKeys);
      // A control byte is no JSON; U+007F and escapes are, left to the full parse.
      EXPECT_EQ(fast.has_value(), odd.empty() || odd == "\x7f") << line;
      if (fast) EXPECT_EQ(*fast, full(line)) << line;
    }
  }
}

TEST(KnownKeys, NestingBeyondItsDepthLeftToTheFullParse) {
  std::string deep = R"({"x":)" + std::string(40, '[') + std::string(40, ']') + "}";
  EXPECT_FALSE(runlog::known_keys(deep, kKeys));
  deep = R"({"x":)" + std::string(20, '[') + std::string(20, ']') + "}";
  EXPECT_TRUE(runlog::known_keys(deep, kKeys));
}

TEST(BatchNames, EachNameItsNumberThroughGrowth) {
  runlog::BatchNames names;
  for (int i = 0; i < 5000; ++i)
    ASSERT_EQ(names.number("batch " + std::to_string(i)), static_cast<std::uint32_t>(i + 1));
  // A name longer than a block stands in a block of its own.
  const std::string longer(std::size_t{3} << 20, 'n');
  EXPECT_EQ(names.number(longer), 5001u);
  for (int i = 0; i < 5000; i += 7)
    EXPECT_EQ(names.number("batch " + std::to_string(i)), static_cast<std::uint32_t>(i + 1));
  EXPECT_EQ(names.number(longer), 5001u);
  EXPECT_EQ(names.number(""), 5002u);
  EXPECT_EQ(names.number(""), 5002u);
  EXPECT_EQ(names.size(), 5002u);
  // Names about a block's size, each beside short ones: each found again
  // as itself, not as a block's other bytes.
  const std::size_t block = std::size_t{1} << 20;
  std::vector<std::string> odd;
  for (const std::size_t size : {block - 2, block - 1, block, block + 1, std::size_t{1}, block / 2, block / 2 + 1}) {
    odd.push_back(std::string(size, static_cast<char>('a' + odd.size())));
    odd.push_back("after " + std::to_string(odd.size()));
  }
  for (std::size_t i = 0; i < odd.size(); ++i) EXPECT_EQ(names.number(odd[i]), 5003u + i);
  for (std::size_t i = 0; i < odd.size(); ++i) EXPECT_EQ(names.number(odd[i]), 5003u + i) << i;
  EXPECT_EQ(names.size(), 5002u + odd.size());
}

}  // namespace
