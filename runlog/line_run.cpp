#include "runlog/line_run.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <tuple>

#include "runlog/known_keys.hpp"
#include "runlog/log_keys.hpp"
#include "runtime/record_file.hpp"
#include "runtime/text.hpp"

namespace report {

namespace {

using Json = nlohmann::json;
namespace key = runtime::log_key;

constexpr int kMinDigits = 4, kMaxDigits = 64000;
constexpr std::uint64_t kMaxCopies = 1024;

bool real_figure(double figure) { return std::isfinite(figure) && figure > 0; }

const Json* member(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> string_at(const Json& object, const char* name) {
  const Json* value = member(object, name);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// Any value as text: a string as it is, anything else as JSON.
std::string text_at(const Json& object, const char* name) {
  const Json* value = member(object, name);
  if (value == nullptr || value->is_null()) return "";
  return value->is_string() ? value->get<std::string>() : value->dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Each fact as a name is shown: a control or a byte that is not UTF-8
// would break a line of text or a row of a table.
std::string fact_at(const Json& object, const char* name) { return runtime::displayable(text_at(object, name)); }

MachineFacts facts_of(const Json& run) {
  MachineFacts facts;
  facts.version = fact_at(run, key::kVersion);
  if (const Json* system = member(run, key::kSystem); system != nullptr && system->is_object()) {
    facts.cpu = fact_at(*system, key::kCpu);
    facts.logical_cpus = fact_at(*system, key::kLogicalCpus);
    facts.os = fact_at(*system, key::kOs);
    facts.kernel = fact_at(*system, key::kKernel);
    facts.governor = fact_at(*system, key::kGovernor);
  }
  // Labels as --label takes them: another key, or more of them, is not
  // one of this program's, and a value is shown as a name is.
  if (const Json* labels = member(run, key::kLabels); labels != nullptr && labels->is_object()) {
    for (const auto& [k, value] : labels->items()) {
      if (facts.labels.size() == runlog::kMaxLabels) break;
      if (!runlog::key_problem(k) && value.is_string())
        facts.labels.emplace_back(k, runtime::displayable(value.get<std::string>()));
    }
  }
  if (const Json* build = member(run, key::kBuild); build != nullptr && build->is_object()) {
    facts.build =
        fact_at(*build, key::kCompiler) + ", " + fact_at(*build, key::kTarget) + ", " + fact_at(*build, key::kType);
  }
  return facts;
}

// A start as seconds since 1970: "2026-12-09T20:06:35+00:00", with "Z"
// for UTC, a space for the "T", fractional seconds; with no offset, the
// writer's clock read as if UTC, `local` set.
struct Start {
  double seconds;
  bool local;
};
// A start as pibench writes it, every figure in its place, is read here
// by hand; any other is left to sscanf, which reads the same figures of
// such a start, and more shapes besides.
bool fixed_digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}
std::optional<Start> start_seconds(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char separator = 0;
  int used = 0;
  const bool in_place = text.size() >= 19 && fixed_digits(text, 0, 4, year) && text[4] == '-' &&
                        fixed_digits(text, 5, 2, month) && text[7] == '-' && fixed_digits(text, 8, 2, day) &&
                        fixed_digits(text, 11, 2, hour) && text[13] == ':' && fixed_digits(text, 14, 2, minute) &&
                        text[16] == ':' && fixed_digits(text, 17, 2, second);
  if (in_place) {
    separator = text[10];
    used = 19;
  } else if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &year, &month, &day, &separator, &hour, &minute,
                         &second, &used) != 7) {
    return std::nullopt;
  }
  if ((separator != 'T' && separator != 't' && separator != ' ') || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  std::string_view rest = std::string_view(text).substr(static_cast<std::size_t>(used));
  double fraction = 0;
  if (rest.starts_with('.')) {
    const std::size_t digits = rest.find_first_not_of("0123456789", 1);
    const std::string_view part = rest.substr(0, digits);
    if (part.size() < 2) return std::nullopt;
    fraction = std::strtod(std::string(part).c_str(), nullptr);
    rest.remove_prefix(part.size());
  }
  double offset = 0;
  const bool local = rest.empty();
  int offset_hours = 0, offset_minutes = 0;
  if (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && fixed_digits(rest, 1, 2, offset_hours) &&
      rest[3] == ':' && fixed_digits(rest, 4, 2, offset_minutes)) {
    if (offset_hours > 23 || offset_minutes > 59) return std::nullopt;
    offset = (rest[0] == '-' ? -1 : 1) * (offset_hours * 3600.0 + offset_minutes * 60.0);
  } else if (rest != "Z" && rest != "z" && !local) {
    char sign = 0;
    int zone_used = 0;
    const std::string zone(rest);
    if (std::sscanf(zone.c_str(), "%c%2d:%2d%n", &sign, &offset_hours, &offset_minutes, &zone_used) != 3 ||
        static_cast<std::size_t>(zone_used) != zone.size() || (sign != '+' && sign != '-') || offset_hours > 23 ||
        offset_minutes > 59) {
      return std::nullopt;
    }
    offset = (sign == '-' ? -1 : 1) * (offset_hours * 3600.0 + offset_minutes * 60.0);
  }
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok() || hour < 0 || minute < 0 || second < 0) return std::nullopt;
  return Start{static_cast<double>(std::chrono::sys_days(date).time_since_epoch().count()) * 86400 + hour * 3600.0 +
                   minute * 60.0 + second + fraction - offset,
               local};
}

LineFacts line_facts_of(const Json& run) {
  LineFacts line{std::make_shared<const MachineFacts>(facts_of(run)), std::nullopt};
  if (const Json* system = member(run, key::kSystem); system != nullptr && system->is_object()) {
    line.cpu = string_at(*system, key::kCpu);
  }
  return line;
}

// The keys of a line's facts. A log's lines mostly repeat their machine's
// facts: these keys of a plain line are not built but kept as their text,
// and facts read before are found again by it.
constexpr std::array<std::string_view, std::tuple_size_v<FactTexts>> kFactKeys{key::kVersion, key::kSystem,
                                                                               key::kLabels, key::kBuild};

constexpr std::size_t kMostFacts = 4096;  // facts kept; then begun again
// The longest text of facts kept: a line's facts past it (a member the
// report does not read, made large) are built for the line alone, so that
// the facts kept take a few megabytes whatever the lines hold.
constexpr std::size_t kLongestKept = 4096;

LineFacts facts_of_texts(const FactTexts& texts) {
  Json run = Json::object();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i].empty()) run[std::string(kFactKeys[i])] = Json::parse(texts[i], nullptr, false);
  }
  return line_facts_of(run);
}

// A run log's line as a run, from its parsed JSON and its facts.
std::optional<Run> log_run(const Json& run, const LineFacts& facts) {
  if (!run.is_object() || member(run, key::kVersion) == nullptr) return std::nullopt;
  // Only a correct run measured anything.
  if (string_at(run, key::kResult) != key::kCorrect) return std::nullopt;
  const Json* digits = member(run, key::kDigits);
  // Copies run at once are measured by their throughput; a line without
  // the key is one copy's.
  const Json* copies = member(run, key::kCopies);
  const bool one_copy = copies == nullptr || *copies == 1;
  if (!one_copy && !(copies->is_number_unsigned() && copies->get<std::uint64_t>() >= 2 &&
                     copies->get<std::uint64_t>() <= kMaxCopies)) {
    return std::nullopt;
  }
  const Json* figure = member(run, one_copy ? key::kPreciseFigure : key::kThroughput);
  if (digits == nullptr || !digits->is_number_integer() || figure == nullptr || !figure->is_number()) {
    return std::nullopt;
  }
  // Read as the widest integer first, so that 2^64 - 1 is not -1.
  const bool in_range = digits->is_number_unsigned() ? digits->get<std::uint64_t>() <= kMaxDigits
                                                     : digits->get<std::int64_t>() <= kMaxDigits;
  if (!in_range || digits->get<std::int64_t>() < kMinDigits || !real_figure(figure->get<double>())) {
    return std::nullopt;
  }
  std::optional<std::string> machine = string_at(run, key::kIdentifier);
  if (!machine) machine = facts.cpu;
  if (!machine) return std::nullopt;
  Run logged{*machine,
             static_cast<int>(digits->get<std::int64_t>()),
             figure->get<double>(),
             true,
             {},
             facts.facts,
             one_copy ? 1 : static_cast<int>(copies->get<std::uint64_t>())};
  logged.batch = string_at(run, key::kBatch).value_or("");
  if (const Json* place = member(run, key::kRunIndex); place != nullptr && place->is_number_integer()) {
    logged.place = std::max<std::int64_t>(place->get<std::int64_t>(), 0);
  }
  if (const Json* versus = member(run, key::kVersus); versus != nullptr && versus->is_object()) {
    const Json* pair = member(*versus, key::kPair);
    const std::optional<std::string> side = string_at(*versus, key::kSide);
    const std::optional<std::string> session = string_at(*versus, key::kSession);
    if (pair != nullptr && pair->is_number_integer() && session && (side == "A" || side == "B") && one_copy) {
      // The session's name and design are shown as a machine's name is: a
      // control or a line break would break a line of text or a table.
      logged.versus = VersusPlace{
          runtime::displayable(*session), runtime::displayable(string_at(*versus, key::kDesign).value_or("")),
          static_cast<int>(std::clamp<std::int64_t>(pair->get<std::int64_t>(), 0, 1 << 30)), side == "B"};
    }
  }
  // Every logged run's start: a history puts its batches in time order.
  if (const std::optional<std::string> text = string_at(run, key::kStart)) {
    if (const std::optional<Start> start = start_seconds(*text)) {
      logged.start = start->seconds;
      logged.local_start = start->local;
    }
  }
  if (logged.batch.empty()) {
    if (const Json* elapsed = member(run, key::kElapsed); elapsed != nullptr && elapsed->is_number()) {
      logged.elapsed = std::max(elapsed->get<double>(), 0.0);
    }
  }
  // A reason's kind from its key, counted by the kind's name (a kind not
  // known here by its key); in a log written before the keys, from its
  // words before the first figure or colon.
  if (const Json* disturbed = member(run, key::kDisturbed); disturbed != nullptr && disturbed->is_array()) {
    const Json* kinds = member(run, key::kDisturbedKinds);
    for (std::size_t i = 0; i < disturbed->size(); ++i) {
      std::string kind;
      if (kinds != nullptr && kinds->is_array() && i < kinds->size() && (*kinds)[i].is_string()) {
        kind = (*kinds)[i].get<std::string>();
        const auto* known = std::find_if(key::kDisturbanceKinds.begin(), key::kDisturbanceKinds.end(),
                                         [&](const auto& k) { return kind == k.key; });
        if (known != key::kDisturbanceKinds.end()) kind = known->name;
      } else {
        kind = (*disturbed)[i].is_string() ? (*disturbed)[i].get<std::string>() : "";
        kind = kind.substr(0, kind.find_first_of("0123456789:"));
        kind.erase(kind.find_last_not_of(' ') + 1);
      }
      logged.disturbances.push_back(kind.empty() ? "other" : runtime::displayable(kind));
    }
  }
  return logged;
}

// The line with each escaped lone surrogate (a "\\ud800" with no pair), which no
// JSON reader takes, escaped as U+FFFD, the replacement character.
std::string lone_surrogates_replaced(std::string_view text) {
  const auto unit_at = [&](std::size_t at) {
    unsigned unit = 0;
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return 0u;
    const char* hex = text.data() + at + 2;
    const auto [end, error] = std::from_chars(hex, hex + 4, unit, 16);
    return error == std::errc() && end == hex + 4 ? unit : 0u;
  };
  std::string mended;
  mended.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned unit = unit_at(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && unit_at(i + 6) >= 0xDC00 && unit_at(i + 6) <= 0xDFFF) {
      mended.append(text.substr(i, 12));  // a pair
      i += 11;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      mended += "\\ufffd";
      i += 5;
    } else {
      mended += text[i];
      if (text[i] == '\\' && i + 1 < text.size()) mended += text[++i];  // an escaped backslash stays one
    }
  }
  return mended;
}

// The keys log_run reads of the line, besides its facts (the version
// in both, for whether the line is a log's).
constexpr std::array<std::string_view, 14> kReadKeys{
    key::kVersion,    key::kResult,     key::kDigits,    key::kCopies,        key::kPreciseFigure,
    key::kThroughput, key::kIdentifier, key::kBatch,     key::kRunIndex,      key::kVersus,
    key::kStart,      key::kElapsed,    key::kDisturbed, key::kDisturbedKinds};

// A log line parsed: the keys read of a plain line and the text of its
// facts, or the whole of any other; one refused for a lone surrogate is
// read with it replaced.
struct Parsed {
  Json json;
  std::optional<FactTexts> facts;  // a plain line's
};
Parsed parsed(std::string_view text) {
  FactTexts facts;
  if (std::optional<Json> known = runlog::known_keys(text, kReadKeys, kFactKeys, facts)) {
    return {std::move(*known), facts};
  }
  Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded() && text.find("\\u") != std::string_view::npos) {
    json = Json::parse(lone_surrogates_replaced(text), nullptr, false);
  }
  return {std::move(json), std::nullopt};
}

// A parsed line as a run, its facts found again where they were read before.
std::optional<Run> log_run(const Parsed& line, KnownFacts& known) {
  if (!line.json.is_object() || member(line.json, key::kVersion) == nullptr) return std::nullopt;
  return log_run(line.json, line.facts ? known.of(*line.facts) : line_facts_of(line.json));
}

// A plain line's values as their texts (a string with its quotes, empty
// where the line has none): kReadKeys', then kFactKeys'.
constexpr std::array<std::string_view, kReadKeys.size() + kFactKeys.size()> kTextKeys = [] {
  std::array<std::string_view, kReadKeys.size() + kFactKeys.size()> keys{};
  std::copy(kReadKeys.begin(), kReadKeys.end(), keys.begin());
  std::copy(kFactKeys.begin(), kFactKeys.end(), keys.begin() + kReadKeys.size());
  return keys;
}();
using ValueTexts = std::array<std::string_view, kTextKeys.size()>;
// A key's text among them: its first place (the version is in both).
constexpr std::size_t text_of(std::string_view key) {
  return static_cast<std::size_t>(std::find(kTextKeys.begin(), kTextKeys.end(), key) - kTextKeys.begin());
}

// A string's value from its text: a plain line's strings hold no escape.
std::optional<std::string_view> plain_string(std::string_view text) {
  if (text.size() < 2 || text.front() != '"') return std::nullopt;
  return text.substr(1, text.size() - 2);
}
bool is_number(std::string_view text) {
  return !text.empty() && (text[0] == '-' || (text[0] >= '0' && text[0] <= '9'));
}
bool is_integer(std::string_view text) {
  return is_number(text) && text.find_first_of(".eE") == std::string_view::npos;
}
std::optional<std::int64_t> plain_integer(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
// A number's value as a double, as the parsed line would give it: an
// integer's from the integer, so that -0 is 0; nullopt for an integer of
// more digits than a double holds exactly, which the parsed line keeps as
// an integer and rounds only when asked.
std::optional<double> plain_double(std::string_view text) {
  constexpr std::size_t kExactDigits = 15;
  if (is_integer(text)) {
    if (text.size() > kExactDigits) return std::nullopt;
    const std::optional<std::int64_t> integer = plain_integer(text);
    return integer ? std::optional<double>(static_cast<double>(*integer)) : std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A plain line read from its values' texts, as log_run reads it parsed,
// with none of its values built: the run of a study's millions of lines.
// kUndecided where a value is not of the common shape (several copies, a
// --versus run, a disturbed run's reasons, an integer beyond a double's
// digits): log_run then reads the line parsed.
enum class Plain : unsigned char { kRun, kNoRun, kUndecided };
Plain plain_run(const ValueTexts& texts, const LineFacts& facts, std::optional<Run>& run) {
  const auto text = [&](const char* key) { return texts[text_of(key)]; };
  if (plain_string(text(key::kResult)) != key::kCorrect) return Plain::kNoRun;
  if (!text(key::kCopies).empty() && text(key::kCopies) != "1") return Plain::kUndecided;
  const std::string_view digits_text = text(key::kDigits), figure_text = text(key::kPreciseFigure);
  // Digits beyond 64 bits are out of range as well.
  const std::optional<std::int64_t> digits = is_integer(digits_text) ? plain_integer(digits_text) : std::nullopt;
  if (!digits || *digits < kMinDigits || *digits > kMaxDigits || !is_number(figure_text)) return Plain::kNoRun;
  const std::optional<double> figure = plain_double(figure_text);
  if (!figure) return Plain::kUndecided;
  if (!real_figure(*figure)) return Plain::kNoRun;
  std::optional<std::string_view> machine = plain_string(text(key::kIdentifier));
  if (!machine && facts.cpu) machine = *facts.cpu;
  if (!machine) return Plain::kNoRun;
  const std::string_view versus = text(key::kVersus), disturbed = text(key::kDisturbed);
  if (versus.starts_with('{')) return Plain::kUndecided;
  if (disturbed.starts_with('[') && disturbed.find_first_not_of(" \t\n\r", 1) != disturbed.size() - 1)
    return Plain::kUndecided;
  Run logged{std::string(*machine), static_cast<int>(*digits), *figure, true, {}, facts.facts, 1};
  logged.batch = plain_string(text(key::kBatch)).value_or("");
  if (const std::string_view place = text(key::kRunIndex); is_integer(place)) {
    const std::optional<std::int64_t> number = plain_integer(place);
    if (!number) return Plain::kUndecided;
    logged.place = std::max<std::int64_t>(*number, 0);
  }
  if (const std::optional<std::string_view> start = plain_string(text(key::kStart))) {
    if (const std::optional<Start> seconds = start_seconds(std::string(*start))) {
      logged.start = seconds->seconds;
      logged.local_start = seconds->local;
    }
  }
  if (logged.batch.empty() && is_number(text(key::kElapsed))) {
    const std::optional<double> elapsed = plain_double(text(key::kElapsed));
    if (!elapsed) return Plain::kUndecided;
    logged.elapsed = std::max(*elapsed, 0.0);
  }
  run = std::move(logged);
  return Plain::kRun;
}

}  // namespace

LineFacts SharedFacts::of(const std::string& key, const FactTexts& texts) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (const auto found = made_.find(key); found != made_.end()) return found->second;
  if (made_.size() == kMostFacts) made_.clear();
  return made_.emplace(key, facts_of_texts(texts)).first->second;
}

const LineFacts& KnownFacts::of(const FactTexts& texts) {
  key_.clear();
  for (const std::string_view text : texts) key_.append(text).append(1, '\0');  // no JSON text holds a NUL
  if (key_.size() > kLongestKept) return alone_ = facts_of_texts(texts);
  if (const auto found = seen_.find(key_); found != seen_.end()) return found->second;
  if (seen_.size() == kMostFacts) seen_.clear();
  return seen_.emplace(key_, shared_ != nullptr ? shared_->of(key_, texts) : facts_of_texts(texts)).first->second;
}

std::optional<Run> object_run(std::string_view text, KnownFacts& known, bool& log_line) {
  ValueTexts texts;
  if (runlog::known_texts(text, kTextKeys, texts)) {
    log_line = !texts[text_of(key::kVersion)].empty();
    if (!log_line) return std::nullopt;
    FactTexts fact_texts;
    for (std::size_t i = 0; i < kFactKeys.size(); ++i) fact_texts[i] = texts[text_of(kFactKeys[i])];
    std::optional<Run> run;
    if (plain_run(texts, known.of(fact_texts), run) != Plain::kUndecided) return run;
  }
  const Parsed line = parsed(text);
  log_line = line.json.is_object() && member(line.json, key::kVersion) != nullptr;
  return log_run(line, known);
}

std::optional<Run> record_run(const runtime::FileUnit::Line& line) {
  const std::optional<runtime::Record> record = runtime::parse_record(line);
  if (!record || !real_figure(record->figure)) return std::nullopt;
  Run run{std::string(record->machine), 0, record->figure, false};
  return run;
}

std::optional<Run> log_run(std::string_view line) {
  KnownFacts known;
  bool log_line = false;
  return object_run(line, known, log_line);
}

}  // namespace report
