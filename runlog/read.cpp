#include "runlog/read.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace report {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

using Result = runtime::FileUnit::ReadResult;

// A line as the file gave it, and what it is: its run, if any, and
// whether it was a log's line.
struct LineRead {
  Result result;
  std::size_t size;      // of its text; a cut line's text is not kept
  std::size_t unbroken;  // as FileUnit::read_line tells it
  bool cut;
  bool first;  // the file's first
  std::optional<Run> run = std::nullopt;
  bool log_line = false;
};

// What a line's text is.
void take_apart(std::string_view text_read, LineRead& read, KnownFacts& known) {
  std::string_view text = text_read;
  if (read.first && text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::size_t start = text.find_first_not_of(" \t");
  // A record line's machine may start with a brace too.
  if (start != std::string_view::npos && text[start] == '{') read.run = object_run(text, known, read.log_line);
  if (!read.run && text_read.size() <= runtime::FileUnit::kLineWidth) {
    // A record line is short: read as the record file reads its lines.
    runtime::FileUnit::Line line;
    line.length = text_read.size();
    line.cut = false;
    std::copy(text_read.begin(), text_read.end(), line.columns.begin());
    read.run = record_run(line);
  }
}

// The next line read, up to `give_up` bytes without a line end.
LineRead next_line(runtime::FileUnit& file, std::string& text, bool first, std::size_t give_up) {
  LineRead read{Result::kRecord, 0, 0, false, first};
  read.result = file.read_line(text, kMaxLine, read.cut, give_up, &read.unbroken);
  read.size = text.size();
  return read;
}

// A line taken into `runs` in its turn, `unread` the bytes since the last
// run: false when the file is read no further, `ended` then set to what
// read_runs gives.
bool taken(LineRead& read, Runs& runs, std::size_t& unread, int source, bool& ended) {
  // A read that gave up sooner would have found the line endless.
  runs.endless = runs.endless || read.result == Result::kEndless || read.unbroken > kMaxUnread - unread;
  if (read.result == Result::kError || read.result == Result::kEnd || runs.endless) {
    ended = read.result == Result::kEnd && !runs.endless;
    return false;
  }
  unread += (read.cut ? kMaxLine : read.size) + 1;
  if (unread > kMaxUnread) {
    runs.endless = true;
    ended = false;
    return false;
  }
  runs.log_lines = runs.log_lines || read.log_line;
  if (read.cut) {
    ++runs.skipped_lines;
    ++runs.long_lines;
  } else if (read.run) {
    read.run->source = source;
    unread = 0;
    runs.add(*read.run);
  } else {
    ++runs.skipped_lines;
  }
  return true;
}

// A regular file read in two threads: while one takes the runs of a part
// of the file into `runs` and the other reads the next part, both take
// apart the lines of the part between; the runs go into `runs` in the file's order,
// as read_runs takes them. A line is read with the most `give_up` of any
// (the bytes since the last run are not known yet), and taken() tells from
// its `unbroken` what a read with less would have given.
struct Part {
  std::string text;  // its lines end to end
  std::vector<LineRead> lines;
  std::vector<std::size_t> starts;  // each line's in `text`
  bool last = false;                // ends with the file's end, an error or an endless line
  // The lines taken apart so far, or claimed: each thread claims the next
  // kClaimedLines in turn, so that the one that also reads or takes in
  // the runs takes apart the fewer.
  std::atomic<std::size_t> claimed = 0;
};
// A part ends after so many bytes of the file, or so many lines: a file of
// blank or overlong lines keeps no text, and its parts are bounded still,
// read at most two parts beyond the line that ends the reading.
constexpr std::size_t kPartBytes = std::size_t{4} << 20;
constexpr std::size_t kPartLines = std::size_t{1} << 14;
constexpr std::size_t kClaimedLines = 64;
// How far ahead of the run taken in the next runs' look-ups are begun.
constexpr std::size_t kExpected = 8;

void read_part(runtime::FileUnit& file, Part& part, bool& first) {
  part.text.clear();
  part.lines.clear();
  part.starts.clear();
  part.last = false;
  part.claimed = 0;
  std::string line;
  for (std::size_t bytes = 0; bytes < kPartBytes && part.lines.size() < kPartLines && !part.last;) {
    LineRead read = next_line(file, line, first, kMaxUnread);
    first = false;
    part.last = read.result != Result::kRecord;
    bytes += (read.cut ? kMaxLine : read.size) + 1;
    part.starts.push_back(part.text.size());
    part.text += line;
    part.lines.push_back(std::move(read));
  }
}

// The lines of a part not yet claimed, claimed a few at a time.
void take_apart(Part& part, KnownFacts& known) {
  const std::size_t lines = part.lines.size();
  for (std::size_t from; (from = part.claimed.fetch_add(kClaimedLines)) < lines;) {
    for (std::size_t i = from; i < std::min(lines, from + kClaimedLines); ++i) {
      LineRead& read = part.lines[i];
      if (read.result == Result::kRecord && !read.cut)
        take_apart(std::string_view(part.text).substr(part.starts[i], read.size), read, known);
    }
  }
}

bool read_in_two(runtime::FileUnit& file, Runs& runs, int source) {
  std::size_t unread = 0;
  bool first = true, ended = false;
  SharedFacts shared;
  KnownFacts known[2] = {KnownFacts(&shared), KnownFacts(&shared)};
  Part parts[3];  // taken in, taken apart, read
  Part *in = &parts[0], *apart = &parts[1], *next = &parts[2];
  read_part(file, *apart, first);
  for (bool more = !apart->last;;) {
    std::exception_ptr failed;
    const auto take_apart_there = [&] {
      try {
        if (more) read_part(file, *next, first);
        take_apart(*apart, known[0]);
      } catch (...) {
        failed = std::current_exception();
      }
    };
    // The other thread reads the next part and then takes apart lines of
    // this one; where no thread can be started (a limit on processes),
    // this one does: the same runs, later.
    std::thread other;
    try {
      other = std::thread(take_apart_there);
    } catch (const std::system_error&) {
      take_apart_there();
    }
    bool going = true;
    try {
      for (std::size_t i = 0; going && i < in->lines.size(); ++i) {
        if (i + kExpected < in->lines.size() && in->lines[i + kExpected].run)
          runs.expect(*in->lines[i + kExpected].run);
        going = taken(in->lines[i], runs, unread, source, ended);
      }
      if (going) take_apart(*apart, known[1]);
    } catch (...) {
      if (other.joinable()) other.join();
      throw;
    }
    if (other.joinable()) other.join();
    if (failed) std::rethrow_exception(failed);
    if (!going) return ended;
    if (!more) {
      for (LineRead& read : apart->lines) {
        if (!taken(read, runs, unread, source, ended)) return ended;
      }
      return true;  // not reached: the last part ends with kEnd, kError or kEndless
    }
    std::swap(in, apart);
    std::swap(apart, next);
    more = !apart->last;
  }
}

}  // namespace

bool read_runs(runtime::FileUnit& file, Runs& runs, int source) {
  if (file.regular()) return read_in_two(file, runs, source);
  std::string text;
  std::size_t unread = 0;  // bytes since the last run, or the start
  KnownFacts known;
  for (bool first = true, ended = false;; first = false) {
    LineRead read = next_line(file, text, first, kMaxUnread - unread);
    if (read.result == Result::kRecord && !read.cut) take_apart(text, read, known);
    if (!taken(read, runs, unread, source, ended)) return ended;
  }
}

}  // namespace report
