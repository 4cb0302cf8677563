// The operating-system layer on POSIX systems.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "runtime/os.hpp"

namespace runtime::os {

// Record files past 2 GiB and dates past 2038 on 32-bit targets too.
static_assert(sizeof(off_t) == 8 && sizeof(std::time_t) == 8, "64-bit file offsets and times");

namespace {

int fd_of(File file) { return static_cast<int>(file); }

// Loops until every byte is written, since write may take only part; EINTR retries, and a return
// of 0 counts as failure so the loop cannot spin.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Retries only on EINTR; any other error becomes -1, and 0 is passed through as the end.
long read_some(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? -1 : static_cast<long>(n);
  }
}

// The null device is told apart by its device number, compared with the one /dev/null has now.
bool is_null_device(const struct stat& st) {
  struct stat null_device {};
  return S_ISCHR(st.st_mode) && ::stat("/dev/null", &null_device) == 0 && st.st_rdev == null_device.st_rdev;
}

// O_NONBLOCK only for the open itself, so that a FIFO never makes it wait.
int open_once(const char* name, int flags) {
  // O_CLOEXEC keeps children from inheriting the descriptor, and O_NOCTTY keeps a terminal from
  // becoming the controlling one; clearing O_NONBLOCK afterwards makes later reads and writes
  // block normally.
  const int fd = ::open(name, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  struct stat st {};
  const bool wanted = ::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || is_null_device(st));
  if (!wanted || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The signals that a program cannot go on after: never blocked.
sigset_t interrupt_set() {
  sigset_t set;
  // Every other signal goes into the set; sigprocmask leaves SIGKILL and SIGSTOP unblocked
  // whatever it is given.
  sigfillset(&set);
  for (const int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&set, s);
  return set;
}

}  // namespace

namespace {
// Set by start_process() when descriptor 1 was closed at start.
bool output_closed = false;
}  // namespace

void start_process() {
  for (int fd = 0; fd <= 2; ++fd) {
    // F_GETFD fails with EBADF only when the descriptor is closed; any other outcome leaves it as
    // it is.
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    if (fd == 1) output_closed = true;
    // open takes the lowest free descriptor, so while 0 to fd-1 are open it lands on fd itself and
    // is kept there.
    const int null_fd = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_fd > fd) {  // cannot happen while the lower descriptors are open
      ::dup2(null_fd, fd);
      ::close(null_fd);
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails the write instead
}

bool write_standard_output(std::string_view bytes) { return write_all(1, bytes); }
bool write_standard_error(std::string_view bytes) { return write_all(2, bytes); }

long read_standard_input(char* buffer, std::size_t size) { return read_some(0, buffer, size); }

bool output_was_closed() { return output_closed; }

bool output_is_terminal() { return isatty(1) == 1; }

std::optional<int> terminal_columns() {
  winsize size{};
  // A width of 0 means the terminal gives no size, reported as nullopt.
  if (!output_is_terminal() || ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
  return size.ws_col;
}

// Creating and opening are one step, so that a file another run creates
// meanwhile is never taken for one that may only be read.
File open_file(const char* name) {
  // Read-write with creation first; read-only is tried only when that is refused.
  int fd = open_once(name, O_RDWR | O_CREAT);
  if (fd < 0) fd = open_once(name, O_RDONLY);
  return fd < 0 ? kNoFile : fd;
}

File open_file_for_writing(const char* name) {
  int fd = open_once(name, O_RDWR | O_CREAT);
  // The write-only fallback still creates the file, so this never opens for reading only.
  if (fd < 0) fd = open_once(name, O_WRONLY | O_CREAT);
  return fd < 0 ? kNoFile : fd;
}

File open_file_for_reading(const char* name) {
  const int fd = open_once(name, O_RDONLY);
  return fd < 0 ? kNoFile : fd;
}

bool is_regular_file(File file) {
  struct stat st {};
  return ::fstat(fd_of(file), &st) == 0 && S_ISREG(st.st_mode);
}

File open_stream_for_reading(const char* name) {
  if (std::string_view(name) == "-") {
    // "-" gives a copy of standard input numbered 3 or above, so closing the result leaves
    // descriptor 0 open.
    const int fd = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    return fd < 0 ? kNoFile : fd;
  }
  int fd = -1;
  // Unlike open_once, this open may block, for example until a named pipe has a writer; EINTR
  // retries it.
  while ((fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY)) < 0 && errno == EINTR) {
  }
  if (fd < 0) return kNoFile;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kNoFile;
  }
  return fd;
}

long read_file(File file, char* buffer, std::size_t size) { return read_some(fd_of(file), buffer, size); }

bool write_file(File file, std::string_view bytes) { return write_all(fd_of(file), bytes); }

bool drop_old_content(File file, std::size_t size) {
  const int fd = fd_of(file);
  struct stat st {};
  // A non-regular or empty file has nothing to drop, so it succeeds without doing anything.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return true;
  if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) return true;  // the write itself fails
  rlimit limit{};
  // A write larger than the soft file-size limit would fail partway, so the old content is kept.
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur) {
    return false;
  }
#if defined(FALLOC_FL_KEEP_SIZE)
  // The blocks the new bytes need, reserved past the old end before the old
  // ones are given up.
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0 && (errno == ENOSPC || errno == EDQUOT)) {
    return false;
  }
#endif
  return truncate(file, 0);
}

// lseek returns -1 on error, as the header promises.
std::int64_t position(File file) { return ::lseek(fd_of(file), 0, SEEK_CUR); }
std::int64_t seek_end(File file) { return ::lseek(fd_of(file), 0, SEEK_END); }
bool seek(File file, std::int64_t offset) { return ::lseek(fd_of(file), static_cast<off_t>(offset), SEEK_SET) >= 0; }

namespace {
FileId id_of(const struct stat& st) {
  // The device and inode pair is the same for every name or link reaching one file.
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), is_null_device(st)};
}
}  // namespace

std::optional<FileId> file_id(File file) {
  struct stat st {};
  if (::fstat(fd_of(file), &st) != 0) return std::nullopt;
  return id_of(st);
}

std::optional<FileId> file_id_of(const char* name) {
  struct stat st {};
  if (::stat(name, &st) != 0) return std::nullopt;
  return id_of(st);
}

bool truncate(File file, std::int64_t size) {
  for (;;) {
    // Retries only on EINTR.
    if (::ftruncate(fd_of(file), static_cast<off_t>(size)) == 0) return true;
    if (errno != EINTR) return false;
  }
}

void lock_exclusive(File file) {
  struct stat st {};
  // Two descriptors on the null device in one process would otherwise wait on each other.
  if (::fstat(fd_of(file), &st) == 0 && is_null_device(st)) return;
  // flock is retried only when interrupted; it returns once the lock is held.
  while (::flock(fd_of(file), LOCK_EX) != 0 && errno == EINTR) {
  }
}

void unlock(File file) { ::flock(fd_of(file), LOCK_UN); }

void close_file(File file) { ::close(fd_of(file)); }

void block_interrupts() {
  const sigset_t set = interrupt_set();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void unblock_interrupts() {
  const sigset_t set = interrupt_set();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

bool interrupt_pending() {
  sigset_t pending;
  // If the pending set cannot be read, no interrupt is reported.
  if (sigpending(&pending) != 0) return false;
  return std::ranges::any_of(std::initializer_list<int>{SIGINT, SIGTERM, SIGHUP, SIGQUIT},
                             [&](int s) { return sigismember(&pending, s) == 1; });
}

namespace {

// The value of the first "key: value" or KEY=value line of a text file.
std::optional<std::string> value_in(const char* path, std::string_view key, char separator) {
  // Example: the line PRETTY_NAME = "Some OS 12" matches the key prefix, loses its blanks, must
  // then show the separator, loses it and the blanks after it, then its quotes, leaving Some OS
  // 12. A matching line whose value is empty is skipped for a later one.
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    value.erase(0, value.find_first_not_of(" \t"));
    if (value.empty() || value[0] != separator) continue;
    value.erase(0, value.find_first_not_of(" \t", 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (!value.empty()) return value;
  }
  return std::nullopt;
}

// x86 names its model; ARM gives its implementer and part numbers.
std::optional<std::string> cpu_name() {
  // Tried in turn: model name, then Model, then implementer and part together, then uarch.
  if (auto model = value_in("/proc/cpuinfo", "model name", ':')) return model;
  if (auto model = value_in("/proc/cpuinfo", "Model", ':')) return model;
  const auto implementer = value_in("/proc/cpuinfo", "CPU implementer", ':');
  const auto part = value_in("/proc/cpuinfo", "CPU part", ':');
  if (implementer && part) return "CPU implementer " + *implementer + ", part " + *part;
  return value_in("/proc/cpuinfo", "uarch", ':');
}

}  // namespace

double monotonic_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double mark_seconds() {
#if defined(__linux__)
  // The kernel's 64-bit timespec, on 32-bit targets by its own call.
  struct {
    // Laid out as the kernel's 64-bit timespec, two 64-bit integers, whatever the C library's
    // timespec is.
    std::int64_t seconds, nanoseconds;
  } now{};
#if defined(SYS_clock_gettime64)
  ::syscall(SYS_clock_gettime64, CLOCK_MONOTONIC, &now);
#else
  static_assert(sizeof(long) == 8, "the 64-bit call on a 64-bit target");
  ::syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &now);
#endif
  return static_cast<double>(now.seconds) + static_cast<double>(now.nanoseconds) * 1e-9;
#else
  return monotonic_seconds();
#endif
}

SystemFacts system_facts() {
  SystemFacts facts;
  facts.cpu = cpu_name();
  // sysconf returns -1 when the count is unknown, so only a positive count is kept.
  const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
  if (cpus > 0) facts.logical_cpus = static_cast<int>(cpus);
  facts.os = value_in("/etc/os-release", "PRETTY_NAME", '=');
  utsname names{};
  // The system name and release joined by a space.
  if (::uname(&names) == 0) facts.kernel = std::string(names.sysname) + " " + names.release;
#if defined(__linux__)
  // The governor read is that of the processor this thread is on at that moment.
  const int cpu = ::sched_getcpu();
  if (cpu >= 0) {
    std::ifstream in("/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cpufreq/scaling_governor");
    std::string governor;
    if (std::getline(in, governor) && !governor.empty()) facts.governor = governor;
  }
#endif
  return facts;
}

namespace {

#if defined(__linux__)
std::optional<double> first_number_in(const std::string& path) {
  std::ifstream in(path);
  double value = 0;
  if (in >> value) return value;
  return std::nullopt;
}

// scaling_cur_freq of the processor this runs on, else its "cpu MHz" in /proc/cpuinfo.
std::optional<double> current_frequency_mhz() {
  const int cpu = ::sched_getcpu();
  if (cpu < 0) return std::nullopt;
  const std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cpufreq/scaling_cur_freq";
  // scaling_cur_freq is in kHz: 2400000 gives 2400 MHz; 0 or an unreadable file falls back to
  // /proc/cpuinfo.
  if (const std::optional<double> khz = first_number_in(base); khz && *khz > 0) return *khz / 1000;
  std::ifstream in("/proc/cpuinfo");
  int processor = -1;
  for (std::string line; std::getline(in, line);) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // The key is the text before the colon without trailing blanks: "cpu MHz\t\t: 2400.000" gives
    // "cpu MHz". Each "processor" line sets the block that the next "cpu MHz" line belongs to.
    const std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
    if (key == "processor") processor = std::atoi(line.c_str() + colon + 1);
    if (key == "cpu MHz" && processor == cpu) return std::atof(line.c_str() + colon + 1);
  }
  return std::nullopt;
}

// The eighth figure of /proc/stat's "cpu" line, in clock ticks.
std::optional<double> steal_since_boot() {
  std::ifstream in("/proc/stat");
  std::string label;
  double ticks[8] = {};
  // The first token must be the summed "cpu" line; fewer than eight numbers after it gives
  // nullopt.
  if (!(in >> label) || label != "cpu") return std::nullopt;
  for (double& t : ticks) {
    if (!(in >> t)) return std::nullopt;
  }
  const long per_second = ::sysconf(_SC_CLK_TCK);
  // Example: 500 steal ticks at 100 ticks a second gives 5 seconds.
  return per_second > 0 ? std::optional<double>(ticks[7] / static_cast<double>(per_second)) : std::nullopt;
}
#endif

}  // namespace

MachineState machine_state() {
  MachineState state;
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) == 0) {
    // User and system time summed, seconds plus microseconds.
    state.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  }
  double load = 0;
  // getloadavg returns the count of samples it filled, so 1 means the one-minute figure was read.
  if (::getloadavg(&load, 1) == 1) state.load_average = load;
#if defined(__linux__)
  state.frequency_mhz = current_frequency_mhz();
  state.steal_seconds = steal_since_boot();
#endif
  return state;
}

std::vector<int> usable_cpus() {
  std::vector<int> cpus;
#if defined(__linux__)
  // Sized for any kernel's processor count, not only CPU_SETSIZE.
  for (int count = CPU_SETSIZE; count <= (1 << 20); count *= 2) {
    cpu_set_t* const set = CPU_ALLOC(count);
    if (set == nullptr) break;
    const std::size_t size = CPU_ALLOC_SIZE(count);
    CPU_ZERO_S(size, set);
    const bool read = ::sched_getaffinity(0, size, set) == 0;
    const bool too_small = !read && errno == EINVAL;
    for (int cpu = 0; read && cpu < count; ++cpu) {
      if (CPU_ISSET_S(cpu, size, set)) cpus.push_back(cpu);
    }
    CPU_FREE(set);
    if (!too_small) break;
  }
#endif
  // Also the fallback when the affinity could not be read; taking at least 1 keeps the list from
  // being empty.
  if (cpus.empty()) {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    for (long cpu = 0; cpu < std::max(online, 1L); ++cpu) cpus.push_back(static_cast<int>(cpu));
  }
  return cpus;
}

bool pin_thread(int cpu) {
#if defined(__linux__)
  // Sized for cpu + 1 processors so that any processor number fits in the set.
  cpu_set_t* const set = CPU_ALLOC(cpu + 1);
  if (set == nullptr) return false;
  const std::size_t size = CPU_ALLOC_SIZE(cpu + 1);
  CPU_ZERO_S(size, set);
  CPU_SET_S(cpu, size, set);
  const bool pinned = ::sched_setaffinity(0, size, set) == 0;  // 0: the calling thread
  CPU_FREE(set);
  return pinned;
#else
  (void)cpu;
  return false;
#endif
}

std::vector<int> core_siblings(int cpu) {
  std::vector<int> siblings;
  // "0-1,4" gives 0, 1 and 4; each range stops after 4096 numbers.
  std::ifstream list("/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/thread_siblings_list");
  std::string item;
  while (std::getline(list, item, ',')) {  // "0-1,4" or "0,2"
    const std::size_t dash = item.find('-');
    const int first = std::atoi(item.c_str());
    const int last = dash == std::string::npos ? first : std::atoi(item.c_str() + dash + 1);
    for (int c = first; c <= last && c - first < 4096; ++c) siblings.push_back(c);
  }
  // An unreadable file, or a list without `cpu`, gives just `cpu`.
  if (std::find(siblings.begin(), siblings.end(), cpu) == siblings.end()) return {cpu};
  return siblings;
}

namespace {

// The leader of a side's process group, once its parent is gone: ends the
// whole group, itself with it.
void end_own_group(int) { ::kill(0, SIGKILL); }

// In the child between fork and exec: only async-signal-safe calls. An
// error is sent to the parent on `report` as errno. The child leads a
// process group of its own and stays behind as its watchdog: the command
// runs in a second child, and the group ends with the parent that started
// it, however that ends; the leader ends as the command did.
[[noreturn]] void become_child(const ChildCommand& command, char* const* argv, int report, pid_t parent) {
  ::setpgid(0, 0);
  // Ignored signals stay ignored across exec, so the parent's ignored SIGPIPE and SIGXFSZ are
  // reset here for the command.
  for (const int s : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(s, SIG_DFL);
  struct sigaction watch {};
  // With PR_SET_PDEATHSIG on Linux, the parent's death sends SIGTERM, and this handler then kills
  // the whole group.
  watch.sa_handler = end_own_group;
  ::sigaction(SIGTERM, &watch, nullptr);
#if defined(__linux__)
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
  // The parent may have died before prctl took effect; the child would then have a different
  // parent, so the group ends at once.
  if (::getppid() != parent) end_own_group(0);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  int error = 0;
  if (::chdir(command.directory.c_str()) != 0) error = errno;
  const int in = error == 0 ? ::open("/dev/null", O_RDONLY) : -1;
  const int out = error == 0 ? ::open(command.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
  if (error == 0 && (in < 0 || out < 0)) error = errno;
  if (error == 0 && (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0)) error = errno;
#if defined(__linux__)
  if (error == 0 && command.cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    // A processor at or past CPU_SETSIZE leaves the set empty, so sched_setaffinity fails and its
    // errno is reported.
    if (*command.cpu < CPU_SETSIZE) CPU_SET(*command.cpu, &set);
    if (::sched_setaffinity(0, sizeof set, &set) != 0) error = errno;
  }
#endif
  // A second fork: the command runs in the grandchild while this process stays as the group's
  // leader and watchdog.
  const pid_t run = error == 0 ? ::fork() : -1;
  if (run == 0) {
    ::signal(SIGTERM, SIG_DFL);
#if defined(__linux__)
    ::prctl(PR_SET_PDEATHSIG, 0);
#endif
    ::execvp(argv[0], argv);
    // execvp returns only on failure.
    error = errno;
  } else if (run < 0 && error == 0) {
    error = errno;
  }
  if (run <= 0) {
    // The report pipe is close-on-exec, so a successful exec closes the grandchild's copy and the
    // parent's read sees the end with no error.
    [[maybe_unused]] const ssize_t sent = ::write(report, &error, sizeof error);
    ::_exit(127);
  }
  ::close(report);
  int status = 0;
  while (::waitpid(run, &status, 0) < 0 && errno == EINTR) {
  }
  // The leader ends as the command did: the same exit status, or the same signal raised on itself,
  // with 128 + signal if that signal does not end it.
  if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
  const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
  ::signal(signal, SIG_DFL);
  ::kill(::getpid(), signal);
  ::_exit(128 + signal);
}

}  // namespace

Started start_child(const ChildCommand& command) {
  if (command.words.empty()) return {std::nullopt, "no command"};
  std::vector<std::string> words = command.words;
  // The child starts in another directory: a relative path that names a file
  // here (the program, or a prefix's argument) is taken from here; a link
  // that leads nowhere too, so that its own error is said.
  for (std::string& word : words) {
    // Only relative words with a slash that name something here, dangling links included, are made
    // absolute.
    std::error_code error;
    if (word.find('/') != std::string::npos && word.front() != '/' &&
        std::filesystem::exists(std::filesystem::symlink_status(word, error)))
      word = std::filesystem::absolute(word, error).string();
  }
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int report[2];
  // O_CLOEXEC keeps the report pipe out of the command once it has been executed.
  if (::pipe2(report, O_CLOEXEC) != 0) return {std::nullopt, std::strerror(errno)};
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) become_child(command, argv.data(), report[1], parent);
  // setpgid is called in both the parent and the child, so the group exists whichever of them runs
  // first.
  if (pid > 0) ::setpgid(pid, pid);
  ::close(report[1]);
  int error = 0;
  // This read waits until the child sends an errno or every write end is closed, which is why
  // report[1] is closed just before it.
  const bool failed = pid > 0 && ::read(report[0], &error, sizeof error) == sizeof error;
  ::close(report[0]);
  if (pid < 0) return {std::nullopt, std::strerror(errno)};
  if (failed) {
    ::waitpid(pid, nullptr, 0);
    return {std::nullopt, std::strerror(error)};
  }
  return {pid, {}};
}

std::optional<ChildEnd> wait_child(ChildId child, double seconds) {
  const double until = monotonic_seconds() + seconds;
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(static_cast<pid_t>(child), &status, WNOHANG);
    // For example ECHILD, when the child was already reaped elsewhere.
    if (ended < 0 && errno != EINTR) return ChildEnd{false, 0};  // not ours to wait for any more
    if (ended > 0) {
      ::kill(-static_cast<pid_t>(child), SIGKILL);  // what the command left running in its group
      if (WIFEXITED(status)) return ChildEnd{true, WEXITSTATUS(status)};
      return ChildEnd{false, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
    }
    // The loop polls every 2 ms until the deadline; with 0 seconds it checks once.
    if (monotonic_seconds() >= until) return std::nullopt;
    const timespec pause{0, 2'000'000};  // 2 ms
    ::nanosleep(&pause, nullptr);
  }
}

void kill_child(ChildId child) {
  ::kill(-static_cast<pid_t>(child), SIGKILL);
  ::kill(static_cast<pid_t>(child), SIGKILL);
  ::waitpid(static_cast<pid_t>(child), nullptr, 0);
}

std::string own_program(const char* argv0) {
#if defined(__linux__)
  std::error_code error;
  // On Linux /proc/self/exe names the running file whatever argv[0] says; argv[0] is the fallback.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self.string();
#endif
  return argv0;
}

std::string make_private_directory() {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  // mkdtemp replaces the six X characters; /tmp is used when no temporary directory is known.
  std::string name = ((error ? std::filesystem::path("/tmp") : base) / "pibench-XXXXXX").string();
  return ::mkdtemp(name.data()) != nullptr ? name : std::string();
}

void remove_directory(const std::string& directory) {
  std::error_code error;
  std::filesystem::remove_all(directory, error);
}

long utc_offset(std::time_t time) {
  std::tm local{};
  ::localtime_r(&time, &local);
  // tm_gmtoff is seconds east of UTC: two hours ahead gives 7200.
  return local.tm_gmtoff;
}

// std::_Exit runs no atexit handlers and flushes no stdio buffers.
void exit_process(int status) { std::_Exit(status); }

}  // namespace runtime::os
