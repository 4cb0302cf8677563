/*
 * Runs a session between this program (side A) and another command (side B), pair after pair,
 * turning each counted pair into the log of B's figure over A's. run() picks the design and
 * processors. check() then proves that B answers --version as a pibench and that both sides
 * compute the digits. After that come warm-up pairs, which are only shown, and count_pairs(),
 * which runs counted pairs until enough are counted, --until decides, pairs keep failing or most
 * are disturbed. Each whole pair sets a_seconds_ and b_seconds_, the last good times that bound
 * how long later runs may take. Counted pairs go to the log as one line per side tagged with the
 * session name, and run_versus() turns the Outcome into an exit status.
 */
#include "driver/versus.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>

#include "driver/recording.hpp"
#include "driver/run_log.hpp"
#include "driver/versus_options.hpp"
#include "driver/versus_side.hpp"
#include "runlog/log_keys.hpp"
#include "runtime/clock.hpp"
#include "runtime/os.hpp"
#include "runtime/stop.hpp"
#include "runtime/text.hpp"
#include "runtime/unit.hpp"
#include "stats/numbers.hpp"
#include "stats/paired.hpp"
#include "stats/sequential.hpp"

namespace driver {

namespace {

namespace os = runtime::os;
namespace key = runtime::log_key;
using Json = nlohmann::ordered_json;

constexpr double kSlack = 1;  // seconds a side may take beyond twice the time it is held to

// The local time plus a random number, zero-padded to at least eight digits, so two sessions
// started in the same second can still be told apart in the log.
std::string session_name() {
  std::random_device random;
  return runtime::local_time_iso8601(std::time(nullptr)) + report::printed("-%08.0f", static_cast<double>(random()));
}

// The two processors a duet runs on: the first usable one and the first
// that is not its core sibling, or any other where all are.
std::optional<std::pair<int, int>> duet_processors() {
  const std::vector<int> cpus = os::usable_cpus();
  // With fewer than two usable processors there is no duet. The last pair below is taken only when
  // every usable processor is a sibling of the first.
  if (cpus.size() < 2) return std::nullopt;
  const std::vector<int> siblings = os::core_siblings(cpus[0]);
  for (const int cpu : cpus) {
    if (std::find(siblings.begin(), siblings.end(), cpu) == siblings.end()) return std::pair{cpus[0], cpu};
  }
  return std::pair{cpus[0], cpus[1]};
}

struct Outcome {
  // run() gives 0, -1, 1 or 2 here, and run_versus() turns each into the process's ending.
  int status = 0;     // -1: an interrupt came
  std::string error;  // said on standard error
};

class Session {
 public:
  // Side A runs this very program as own_program finds it; side B runs the words taken from
  // --versus. Both labels name the machine from record_file_identifier, or "this machine" when
  // that is empty.
  Session(const VersusOptions& options, RunLog* log)
      : options_(options),
        log_(log),
        session_(session_name()),
        a_("A", {os::own_program("pibench")}, identifier() + " [A]"),
        b_("B", options.words, identifier() + " [B]") {}

  Outcome run();

 private:
  enum class Ending { kCounted, kFailed, kDisturbed, kInterrupted };
  static std::string identifier() {
    const std::string name = record_file_identifier();
    return name.empty() ? "this machine" : name;
  }
  std::string check();
  // Whether the pair gave both figures; a pair with a side disturbed
  // gives them but is not counted.
  bool run_pair(int pair, bool counted);
  bool duet(int pair);
  bool alternate(int pair);
  // Waits for `side`, held to twice `partner`'s time or its own last.
  void finish(Side& side, double partner_seconds, double own_seconds);
  void log_pair(int pair);
  std::string side_line(const Side& side, int pair) const;
  std::string opening_line() const;
  // The counted pairs, until --pairs are counted, --until decides, or
  // an ending of another kind.
  Ending count_pairs();
  std::string summary() const;

  const VersusOptions& options_;
  RunLog* log_;
  std::string session_;
  Side a_, b_;
  Design design_ = Design::kAlternate;
  std::pair<int, int> cpus_{0, 0};
  bool pinned_ = false;
  double a_seconds_ = 0, b_seconds_ = 0;  // each side's last good time
  std::vector<double> log_ratios_;
  report::PairsLeftOut left_out_;  // whole pairs not counted, by why
  int disturbed_ = 0;              // of them, those with a side disturbed
  int skipped_ = 0;                // pairs that failed
};

// Gives the line to print, empty when both sides can be measured. B must first answer --version
// within 60 s with a console that starts "pibench ". Then each side computes the digits once, and
// those times seed a_seconds_ and b_seconds_ for the first pairs' limits.
std::string Session::check() {
  const std::string command = "'" + runtime::displayable(options_.command) + "'";
  if (!a_.ready() || !b_.ready()) return "pibench: --versus cannot make a directory for each side";
  if (!b_.start(0, std::nullopt, {"--version"})) return "pibench: --versus " + command + " " + b_.run().failure;
  if (!b_.wait(60)) b_.abandon("");
  if (!b_.console().starts_with("pibench "))
    return "pibench: --versus " + command + " is not a pibench: its --version says no 'pibench'";
  for (Side* side : {&a_, &b_}) {
    if (side->start(options_.digits, std::nullopt)) {
      // A goes first, so its time is known when B's limit is set: A at 5 s gives B 10 * 5 + 60 =
      // 110 s, while A itself gets an hour.
      const double limit = side == &a_ ? 3600 : 10 * a_seconds_ + 60;
      if (!side->wait(limit)) side->abandon("did not end within " + report::printed("%.0f", limit) + " s");
    }
    if (!side->run().figure) {
      return "pibench: --versus " + (side == &a_ ? std::string("this pibench") : command) + " does not compute " +
             std::to_string(options_.digits) + " digits right: it " + side->run().failure;
    }
    (side == &a_ ? a_seconds_ : b_seconds_) = side->run().seconds;
  }
  return {};
}

void Session::finish(Side& side, double partner_seconds, double own_seconds) {
  // The limit counts from the side's start, not from now. With the partner at 4 s and its own last
  // run at 5 s, the limit is 2 * 5 + 1 = 11 s, and a side started 3 s ago is waited on for 8 s
  // more.
  const double limit = 2 * std::max(partner_seconds, own_seconds) + kSlack;
  if (!side.wait(limit - (os::monotonic_seconds() - side.started()))) {
    side.abandon("hung: no end after " + report::printed("%.1f", limit) + " s, twice " +
                 (partner_seconds >= own_seconds ? "its partner's time" : "its own last time"));
  }
}

bool Session::duet(int pair) {
  // Even pairs swap the processors, so A runs on cpus_.first in pair 1 and on cpus_.second in pair
  // 2, and a difference between the two processors falls on both sides alike.
  const bool swapped = pair % 2 == 0;
  a_.start(options_.digits, swapped ? cpus_.second : cpus_.first);
  b_.start(options_.digits, swapped ? cpus_.first : cpus_.second);
  for (;;) {
    // Waits up to 5 ms on A and only checks B, so the loop polls both without spinning. Once one
    // has ended, it settles the other and leaves.
    const bool a_ended = a_.wait(0.005), b_ended = b_.wait(0);
    if (a_ended && b_ended) break;
    Side& ended = a_ended ? a_ : b_;
    if (!a_ended && !b_ended) continue;
    Side& other = a_ended ? b_ : a_;
    if (!ended.run().figure) {
      // A side that ended without a figure ends its partner too; run_pair leaves these words out
      // of the reasons.
      other.abandon("ended with its partner");
    } else {
      finish(other, ended.run().seconds, &other == &a_ ? a_seconds_ : b_seconds_);
    }
    break;
  }
  return a_.run().figure && b_.run().figure;
}

bool Session::alternate(int pair) {
  // Odd pairs run A then B and even pairs B then A, giving A B B A A B ..., so neither side always
  // goes first. Both run on cpus_.first whenever any processor is usable.
  Side& first = pair % 2 == 1 ? a_ : b_;
  Side& second = pair % 2 == 1 ? b_ : a_;
  const std::optional<int> cpu = pinned_ ? std::optional<int>(cpus_.first) : std::nullopt;
  const double first_last = &first == &a_ ? a_seconds_ : b_seconds_;
  const double second_last = &second == &a_ ? a_seconds_ : b_seconds_;
  if (first.start(options_.digits, cpu)) finish(first, second_last, first_last);
  // When the first side gives no figure, the second is not started at all.
  if (!first.run().figure) return false;
  if (second.start(options_.digits, cpu)) finish(second, first.run().seconds, second_last);
  return second.run().figure.has_value();
}

bool Session::run_pair(int pair, bool counted) {
  const bool whole = design_ == Design::kDuet ? duet(pair) : alternate(pair);
  const std::string name = counted ? "pair " + std::to_string(pair)
                                   : "warm-up pair " + std::to_string(pair) + " of " + std::to_string(options_.warmup);
  if (!whole) {
    std::string reasons;
    for (const Side* side : {&a_, &b_}) {
      // "ended with its partner" is skipped because the other side's own failure already tells
      // why.
      if (side->run().failure.empty() || side->run().failure == "ended with its partner") continue;
      reasons += (reasons.empty() ? "" : "; ") + side->name() + " " + side->run().failure;
    }
    runtime::console_write(name + ": skipped, " + (reasons.empty() ? "not run" : reasons) + "\n");
    return false;
  }
  // Only a whole pair updates the last good times, so a failed pair leaves the next limits as they
  // were.
  a_seconds_ = a_.run().seconds;
  b_seconds_ = b_.run().seconds;
  const double a = *a_.run().figure, b = *b_.run().figure;
  std::string line = name + ": A " + report::figure_text(a) + ", B " + report::figure_text(b) + ", B/A " +
                     report::printed("%.4f", b / a);
  // Warm-up pairs are shown but neither logged nor counted.
  if (!counted) {
    runtime::console_write(line + "\n");
    return true;
  }
  // Logged before the disturbance test, so the log keeps every counted pair that gave both
  // figures, including those left out below.
  log_pair(pair);
  const std::string reason = options_.all_runs
                                 ? std::string()
                                 : report::disturbed_pair_reason(a_.run().disturbed_kinds, b_.run().disturbed_kinds);
  // With --all-runs the reason stays empty and every whole pair counts. Otherwise a pair with a
  // disturbed side is tallied by reason and in disturbed_, and still returns true, since it did
  // give both figures.
  if (!reason.empty()) {
    ++left_out_[reason];
    ++disturbed_;
    std::string why;
    for (const Side* side : {&a_, &b_}) {
      for (const std::string& words : side->run().disturbed)
        why += (why.empty() ? "" : ", ") + side->name() + " " + words;
    }
    runtime::console_write(line + "; left out, disturbed: " + why + "\n");
    return true;
  }
  // The log makes the two directions symmetric: B at 1.02 times A's figure gives about 0.0198, and
  // B at A's figure over 1.02 gives about -0.0198.
  log_ratios_.push_back(std::log(b / a));
  line += "; " + std::to_string(log_ratios_.size()) + " of " + std::to_string(options_.pairs) + " counted";
  if (const auto so_far = report::paired_verdict(log_ratios_, options_.until.value_or(report::kSameBand))) {
    line += ", so far " + report::printed("%.4f", so_far->ratio) + " (" +
            report::printed("%.4f", so_far->interval.low) + " to " + report::printed("%.4f", so_far->interval.high) +
            ")";
  }
  runtime::console_write(line + "\n");
  return true;
}

std::string Session::side_line(const Side& side, int pair) const {
  // Parsed without exceptions. The versus object names the session, pair, side, design and
  // command, so a session's lines can be grouped and the two sides of a pair matched. Text that is
  // not valid UTF-8 is replaced on dumping rather than thrown on.
  Json line = Json::parse(side.run().line, nullptr, false);
  line[key::kVersus] = {{key::kSession, session_},
                        {key::kPair, pair},
                        {key::kSide, side.name()},
                        {key::kDesign, design_name(design_)},
                        {key::kCommand, &side == &a_ ? os::own_program("pibench") : options_.command}};
  return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Session::log_pair(int pair) {
  if (log_ == nullptr) return;
  log_->append_line(side_line(a_, pair));
  log_->append_line(side_line(b_, pair));
}

std::string Session::opening_line() const {
  const std::string where = design_ == Design::kDuet
                                ? "duet on processors " + std::to_string(cpus_.first) + " and " +
                                      std::to_string(cpus_.second) + ", swapped every pair"
                                : "alternate, A B B A ..., on processor " + std::to_string(cpus_.first);
  return "pibench: versus '" + runtime::displayable(options_.command) + "' (B) against this pibench (A), " +
         std::to_string(options_.pairs) + (options_.until ? " pairs at most" : " pairs") + " of " +
         std::to_string(options_.digits) + " digits, " + where + ", " + std::to_string(options_.warmup) +
         (options_.warmup == 1 ? " warm-up pair, " : " warm-up pairs, ") +
         (options_.log ? "log " + runtime::displayable(*options_.log) : std::string("no log")) + "\n";
}

// Pair numbers restart at 1 after the warm-ups and keep rising over skipped and disturbed pairs,
// so the last number can exceed --pairs.
Session::Ending Session::count_pairs() {
  const double band = options_.until.value_or(report::kSameBand);
  int failed = 0, tried = 0;
  for (int pair = 1; static_cast<int>(log_ratios_.size()) < options_.pairs; ++pair) {
    if (os::interrupt_pending()) return Ending::kInterrupted;
    // failed counts failures in a row and resets on any whole pair. tried counts the whole pairs,
    // disturbed ones included, and is the base that mostly_disturbed weighs disturbed_ against.
    failed = run_pair(pair, true) ? 0 : failed + 1;
    skipped_ += failed > 0 ? 1 : 0;
    tried += failed > 0 ? 0 : 1;
    if (failed >= kFailuresInARow) return Ending::kFailed;
    // Most pairs disturbed: more would be disturbed too.
    if (report::mostly_disturbed(disturbed_, tried)) return Ending::kDisturbed;
    if (!options_.until) continue;
    const auto so_far = report::paired_verdict(log_ratios_, band);
    // With --until, any call other than kUndecided ends the counting early, whether B is faster,
    // slower or the same.
    if (so_far && so_far->call != report::PairedCall::kUndecided) break;
  }
  return Ending::kCounted;
}

std::string Session::summary() const {
  const double band = options_.until.value_or(report::kSameBand);
  std::string summary = "versus: A this pibench (" + runtime::displayable(os::own_program("pibench")) + "), B '" +
                        runtime::displayable(options_.command) + "'\n" + design_name(design_) + ": " +
                        std::to_string(log_ratios_.size()) + (log_ratios_.size() == 1 ? " pair" : " pairs") +
                        " counted, " + std::to_string(skipped_) + " skipped\n";
  if (const std::string words = report::left_out_words(left_out_); !words.empty()) summary += words + "\n";
  const auto paired = report::paired_verdict(log_ratios_, band);
  // paired_verdict gives nothing until enough pairs are counted that are not all alike.
  if (!paired) {
    return summary + "B/A: no verdict: it needs " + std::to_string(report::kLeastAnytimeValues) +
           " pairs counted that are not all alike\n";
  }
  summary += "B/A " + report::printed("%.4f", paired->ratio) + ", 95 % interval " +
             report::printed("%.4f", paired->interval.low) + " to " + report::printed("%.4f", paired->interval.high) +
             " at every look: " + report::paired_words(*paired, band) + "; one pair's log-ratio deviates " +
             report::printed("%.2f %%", paired->deviation * 100);
  if (paired->call == report::PairedCall::kUndecided) {
    summary += "; about " + std::to_string(paired->pairs_to_resolve) + " pairs in all would decide it";
  }
  return summary + "\n";
}

Outcome Session::run() {
  const std::optional<std::pair<int, int>> two = duet_processors();
  // An explicit --design wins. Otherwise the session is a duet where two processors were found,
  // and alternates where they were not.
  design_ = options_.design.value_or(two ? Design::kDuet : Design::kAlternate);
  if (design_ == Design::kDuet && !two) return {2, "pibench: --design duet needs two usable logical processors"};
  if (two) cpus_ = *two;
  pinned_ = !os::usable_cpus().empty();
  const std::string error = check();
  // An interrupt during check() ends the session as -1 before any error of check() is reported.
  if (os::interrupt_pending()) return {-1, {}};
  if (!error.empty()) return {2, error};
  runtime::console_write(opening_line());
  // Warm-ups stop early after kFailuresInARow failures in a row or on an interrupt, but they do
  // not end the session: count_pairs() runs all the same.
  for (int w = 1, failed = 0; w <= options_.warmup && failed < kFailuresInARow && !os::interrupt_pending(); ++w)
    failed = run_pair(w, false) ? 0 : failed + 1;
  const Ending ending = count_pairs();
  if (ending == Ending::kInterrupted || os::interrupt_pending()) return {-1, {}};
  // The summary is printed for every ending but an interrupt, so a session that ends on failures
  // or disturbance still shows what it counted.
  runtime::console_write(summary());
  if (ending == Ending::kDisturbed)
    return {1, std::string("pibench: --versus ended: ") + report::kMostlyDisturbedAdvice};
  if (ending == Ending::kFailed) {
    return {1, "pibench: --versus ended: " + std::to_string(kFailuresInARow) + " pairs in a row failed"};
  }
  return {};
}

}  // namespace

void run_versus(const std::vector<std::string>& arguments) {
  const VersusOptions options = parse_versus_options(arguments);
  std::optional<RunLog> log;
  if (options.log) log.emplace(options.log->c_str());
  Outcome outcome;
  // An interrupt waits until the sides are ended and their directories
  // removed, then ends this process as it would have.
  os::block_interrupts();
  {
    Session session(options, log ? &*log : nullptr);
    outcome = session.run();
  }  // both sides ended, their directories removed
  os::unblock_interrupts();
  if (outcome.status == -1) runtime::exit_with_status(130);  // an interrupt that did not end the process
  // Status 2 ends through exit_with_error as a usage error does; any other nonzero status writes
  // its line and exits with that status, and 0 ends through runtime::stop().
  if (outcome.status == 2) runtime::exit_with_error(outcome.error);
  if (outcome.status != 0) {
    runtime::error_write(outcome.error + "\n");
    runtime::exit_with_status(outcome.status);
  }
  runtime::stop();
}

}  // namespace driver
