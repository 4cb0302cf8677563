// The operating-system layer on Windows.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/os.hpp"

namespace runtime::os {

namespace {

// A File holds a HANDLE.
HANDLE handle_of(File file) { return reinterpret_cast<HANDLE>(file); }  // NOLINT(performance-no-int-to-ptr)

// Writes the whole view in pieces of at most 2^30 bytes, so each size fits a DWORD. A 3 GiB view
// takes three full writes. A call that succeeds but writes nothing counts as failure; otherwise
// the loop would never end.
bool write_all(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (WriteFile(handle, bytes.data(), chunk, &written, nullptr) == 0 || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Returns the byte count, 0 at end of input, or -1 on any other failure. A broken pipe, meaning
// the writer closed its end, counts as an ordinary end. The request is capped at 2^30 bytes, so a
// caller may get fewer bytes than it asked for.
long read_some(HANDLE handle, char* buffer, std::size_t size) {
  DWORD count = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (ReadFile(handle, buffer, chunk, &count, nullptr) != 0) return static_cast<long>(count);
  const DWORD error = GetLastError();
  return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : -1;
}

// A disk file that is not a directory; the fixed names pibench opens are
// never pipes or devices there.
HANDLE open_once(const char* name, DWORD access, DWORD disposition) {
  // The share flags let other handles read, write and delete the file while it is open. The handle
  // is closed again if it is not a disk file or is a directory. If the attribute query itself
  // fails, the handle is still kept.
  const HANDLE handle = CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool is_disk_file = GetFileType(handle) == FILE_TYPE_DISK;
  const bool wanted = is_disk_file && !(GetFileInformationByHandle(handle, &info) != 0 &&
                                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  if (!wanted) {
    CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

// Returns the new position, counted from the start of the file, through now when it is given.
bool move_to(HANDLE handle, std::int64_t offset, DWORD method, std::int64_t* now = nullptr) {
  LARGE_INTEGER distance{}, result{};
  distance.QuadPart = offset;
  if (SetFilePointerEx(handle, distance, &result, method) == 0) return false;
  if (now != nullptr) *now = result.QuadPart;
  return true;
}

// Held while interrupts are blocked. A console event that would end the
// process takes it and keeps it, so the process ends only outside the
// blocked stretch.
SRWLOCK interrupts_lock = SRWLOCK_INIT;

// This blocks while block_interrupts holds the lock and then never releases it. Returning FALSE
// passes the event on to the next handler.
BOOL WINAPI on_console_event(DWORD /*event*/) {
  AcquireSRWLockExclusive(&interrupts_lock);
  return FALSE;  // the default handler ends the process
}

}  // namespace

// The handler only takes effect from here on, so this must run before block_interrupts has
// anything to guard.
void start_process() {
  // Closed standard handles are never reused by CreateFile, so nothing
  // needs reconnecting; writes to them fail, as console writes may.
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

// The standard handles are looked up again on each call, never cached.
bool write_standard_output(std::string_view bytes) { return write_all(GetStdHandle(STD_OUTPUT_HANDLE), bytes); }
bool write_standard_error(std::string_view bytes) { return write_all(GetStdHandle(STD_ERROR_HANDLE), bytes); }

// A null or invalid handle means the process has no standard output at all.
bool output_was_closed() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  return out == nullptr || out == INVALID_HANDLE_VALUE;
}

// GetConsoleMode succeeds only on a console, so output redirected to a file or pipe gives false.
bool output_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

std::optional<int> terminal_columns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) == 0) return std::nullopt;
  // This measures the visible window, not the buffer. Left 0 and Right 79 give 80 columns.
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? std::optional<int>(columns) : std::nullopt;
}

long read_standard_input(char* buffer, std::size_t size) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const long count = read_some(input, buffer, size);
  DWORD mode = 0;
  // At the console, Ctrl-Z at the start of a line ends the input.
  if (count > 0 && buffer[0] == '\x1a' && GetConsoleMode(input, &mode) != 0) return 0;
  return count;
}

// Creating and opening are one step, so that a file another run creates
// meanwhile is never taken for one that may only be read.
File open_file(const char* name) {
  // If read-write access is refused, the file is opened read-only instead, and then only if it
  // already exists.
  HANDLE handle = open_once(name, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE) handle = open_once(name, GENERIC_READ, OPEN_EXISTING);
  return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<File>(handle);
}

File open_file_for_writing(const char* name) {
  HANDLE handle = open_once(name, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  // If read access is refused, write-only access is tried instead, still creating the file if
  // needed.
  if (handle == INVALID_HANDLE_VALUE) handle = open_once(name, GENERIC_WRITE, OPEN_ALWAYS);
  return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<File>(handle);
}

File open_file_for_reading(const char* name) {
  const HANDLE handle = open_once(name, GENERIC_READ, OPEN_EXISTING);
  return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<File>(handle);
}

// A File from open_once is never a directory, so a disk type here means an ordinary file.
bool is_regular_file(File file) { return GetFileType(handle_of(file)) == FILE_TYPE_DISK; }

File open_stream_for_reading(const char* name) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (std::string_view(name) == "-") {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    // Standard input is duplicated, so closing the returned File leaves the process's own handle
    // open.
    if (input == nullptr || input == INVALID_HANDLE_VALUE ||
        DuplicateHandle(GetCurrentProcess(), input, GetCurrentProcess(), &handle, 0, FALSE, DUPLICATE_SAME_ACCESS) ==
            0) {
      return kNoFile;
    }
  } else {
    // A directory is not opened without FILE_FLAG_BACKUP_SEMANTICS.
    handle = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Unlike open_once, this makes no type check, so pipes and devices are accepted here.
    if (handle == INVALID_HANDLE_VALUE) return kNoFile;
  }
  return reinterpret_cast<File>(handle);
}

long read_file(File file, char* buffer, std::size_t size) { return read_some(handle_of(file), buffer, size); }

bool write_file(File file, std::string_view bytes) { return write_all(handle_of(file), bytes); }

// Returns true with nothing done for a non-disk file, for a failed size query, and for an empty
// file.
bool drop_old_content(File file, std::size_t size) {
  const HANDLE handle = handle_of(file);
  LARGE_INTEGER old_size{};
  if (GetFileType(handle) != FILE_TYPE_DISK || GetFileSizeEx(handle, &old_size) == 0 || old_size.QuadPart == 0) {
    return true;
  }
  // The room the new bytes need, reserved before the old ones are given up.
  FILE_ALLOCATION_INFO allocation{};
  // Reserves max(old, new): an old size of 100 and a size of 4096 reserve 4096. A full disk fails
  // here, before anything is lost.
  allocation.AllocationSize.QuadPart = std::max<LONGLONG>(old_size.QuadPart, static_cast<LONGLONG>(size));
  if (SetFileInformationByHandle(handle, FileAllocationInfo, &allocation, sizeof allocation) == 0) {
    const DWORD error = GetLastError();
    // Any error other than a full disk is ignored, and the truncation still goes ahead.
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return false;
  }
  return truncate(file, 0);  // fails, keeping the old content, on a file open for reading only
}

std::int64_t position(File file) {
  std::int64_t now = -1;
  return move_to(handle_of(file), 0, FILE_CURRENT, &now) ? now : -1;
}

// The length of the file is returned, and the position is left at the end.
std::int64_t seek_end(File file) {
  std::int64_t now = -1;
  return move_to(handle_of(file), 0, FILE_END, &now) ? now : -1;
}

bool seek(File file, std::int64_t offset) { return move_to(handle_of(file), offset, FILE_BEGIN); }

namespace {
// The file index joins its two halves: high 1 and low 2 give 0x100000002. Together with the volume
// serial it names the file across different handles.
std::optional<FileId> id_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info) == 0) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                false};
}
}  // namespace

std::optional<FileId> file_id(File file) { return id_of(handle_of(file)); }

// Asking for no access, with backup semantics, opens directories too. The handle is closed before
// the id is returned.
std::optional<FileId> file_id_of(const char* name) {
  const HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileId> id = id_of(handle);
  CloseHandle(handle);
  return id;
}

// The position is restored after the cut, whether or not it succeeded. A failed restore is
// ignored. If the position lay past the new size, it stays past the end.
bool truncate(File file, std::int64_t size) {
  const HANDLE handle = handle_of(file);
  std::int64_t now = 0;
  if (!move_to(handle, 0, FILE_CURRENT, &now) || !move_to(handle, size, FILE_BEGIN)) return false;
  const bool cut = SetEndOfFile(handle) != 0;
  move_to(handle, now, FILE_BEGIN);
  return cut;
}

// A zeroed OVERLAPPED starts the range at offset 0, and MAXDWORD:MAXDWORD spans the whole file.
// Without LOCKFILE_FAIL_IMMEDIATELY the call waits until the lock is granted. Its result is
// ignored.
void lock_exclusive(File file) {
  OVERLAPPED whole_file{};
  LockFileEx(handle_of(file), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole_file);
}

void unlock(File file) {
  OVERLAPPED whole_file{};
  // The range must match the one locked, or the unlock fails.
  UnlockFileEx(handle_of(file), 0, MAXDWORD, MAXDWORD, &whole_file);
}

void close_file(File file) { CloseHandle(handle_of(file)); }

void block_interrupts() { AcquireSRWLockExclusive(&interrupts_lock); }
void unblock_interrupts() { ReleaseSRWLockExclusive(&interrupts_lock); }
// Always false: a console event waits on the lock rather than being recorded.
bool interrupt_pending() { return false; }

double monotonic_seconds() {
  LARGE_INTEGER count{}, frequency{};
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  // Counter ticks divided by ticks per second give seconds from an arbitrary start, so only
  // differences between readings mean anything.
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double mark_seconds() { return monotonic_seconds(); }

// Each field keeps its default when its query fails.
SystemFacts system_facts() {
  SystemFacts facts;
  char name[256] = {};
  DWORD size = sizeof name;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "ProcessorNameString",
                   RRF_RT_REG_SZ, nullptr, name, &size) == ERROR_SUCCESS) {
    std::string cpu(name);
    // For a name of only spaces, npos + 1 wraps to 0 and everything is erased. The empty result
    // then leaves cpu unset.
    cpu.erase(cpu.find_last_not_of(' ') + 1);
    cpu.erase(0, cpu.find_first_not_of(' '));
    if (!cpu.empty()) facts.cpu = cpu;
  }
  // This counts processors across all groups, unlike usable_cpus.
  const DWORD cpus = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  if (cpus > 0) facts.logical_cpus = static_cast<int>(cpus);
  // GetVersionEx answers for the version a program is marked for; ntdll
  // tells the truth.
  using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  const FARPROC proc = ntdll != nullptr ? GetProcAddress(ntdll, "RtlGetVersion") : nullptr;
  const auto get_version = reinterpret_cast<RtlGetVersion>(reinterpret_cast<void (*)()>(proc));
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  // RtlGetVersion returns 0 on success. The number is written as major.minor.build.
  if (get_version != nullptr && get_version(&version) == 0) {
    const std::string number = std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) +
                               "." + std::to_string(version.dwBuildNumber);
    facts.os = "Windows " + number;
    facts.kernel = "Windows NT " + number;
  }
  return facts;
}

namespace {

double seconds_of(const FILETIME& time) {
  // FILETIME counts 100-nanosecond units, so 10,000,000 units is 1 second.
  return static_cast<double>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime) * 1e-7;
}

// The current frequency of the processor this runs on, else its rated one.
std::optional<double> current_frequency_mhz() {
  // Six ULONGs per processor, in the order the call fills them.
  struct PowerInformation {  // PROCESSOR_POWER_INFORMATION
    ULONG number, max_mhz, current_mhz, mhz_limit, max_idle_state, current_idle_state;
  };
  using CallNtPowerInformation = LONG(WINAPI*)(int, void*, ULONG, void*, ULONG);
  const HMODULE powrprof = LoadLibraryA("powrprof.dll");
  const FARPROC proc = powrprof != nullptr ? GetProcAddress(powrprof, "CallNtPowerInformation") : nullptr;
  const auto call = reinterpret_cast<CallNtPowerInformation>(reinterpret_cast<void (*)()>(proc));
  // One entry per active processor, and size tells the call how large the buffer is.
  std::vector<PowerInformation> processors(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
  const ULONG size = static_cast<ULONG>(processors.size() * sizeof(PowerInformation));
  // This number is counted within the thread's processor group. The bound check below keeps it
  // inside the vector.
  const DWORD cpu = GetCurrentProcessorNumber();
  constexpr int kProcessorInformation = 11;
  // A result of 0 is success. A zero current_mhz falls through to the registry value.
  if (call != nullptr && cpu < processors.size() &&
      call(kProcessorInformation, nullptr, 0, processors.data(), size) == 0 && processors[cpu].current_mhz > 0) {
    return processors[cpu].current_mhz;
  }
  DWORD mhz = 0;
  DWORD length = sizeof mhz;
  // The registry holds the rated speed of processor 0.
  if (RegGetValueA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "~MHz", RRF_RT_REG_DWORD,
                   nullptr, &mhz, &length) == ERROR_SUCCESS &&
      mhz > 0) {
    return mhz;
  }
  return std::nullopt;
}

}  // namespace

// Windows keeps no load average and shows no steal time.
MachineState machine_state() {
  MachineState state;
  FILETIME created{}, exited{}, kernel{}, user{};
  if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user) != 0) {
    // Kernel 5,000,000 plus user 15,000,000 units gives 2.0 seconds of processor time.
    state.cpu_seconds = seconds_of(kernel) + seconds_of(user);
  }
  state.frequency_mhz = current_frequency_mhz();
  return state;
}

// Within the process's processor group: at most 64 processors.
std::vector<int> usable_cpus() {
  std::vector<int> cpus;
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0) {
    // Each set bit is one processor: a mask 0b1010 gives {1, 3}.
    for (int cpu = 0; cpu < static_cast<int>(8 * sizeof process); ++cpu) {
      if (((process >> cpu) & 1) != 0) cpus.push_back(cpu);
    }
  }
  // A failed query or an empty mask still yields processor 0, so the result is never empty.
  if (cpus.empty()) cpus.push_back(0);
  return cpus;
}

bool pin_thread(int cpu) {
  // A cpu outside the mask's bit width is refused before the shift.
  if (cpu < 0 || cpu >= static_cast<int>(8 * sizeof(DWORD_PTR))) return false;
  // SetThreadAffinityMask returns the previous mask, and 0 only on failure.
  return SetThreadAffinityMask(GetCurrentThread(), static_cast<DWORD_PTR>(1) << cpu) != 0;
}

// Each processor is reported as its own only sibling.
std::vector<int> core_siblings(int cpu) { return {cpu}; }

// Children are not run on Windows: --versus says so before it starts any.
Started start_child(const ChildCommand&) { return {std::nullopt, "--versus is not available on Windows"}; }
std::optional<ChildEnd> wait_child(ChildId, double) { return ChildEnd{false, 0}; }
void kill_child(ChildId) {}
// argv0 is returned unchanged.
std::string own_program(const char* argv0) { return argv0; }
// The empty name marks that no directory is made.
std::string make_private_directory() { return {}; }
void remove_directory(const std::string&) {}

long utc_offset(std::time_t time) {
  std::tm local{};
  std::tm utc{};
  localtime_s(&local, &time);
  gmtime_s(&utc, &time);
  utc.tm_isdst = local.tm_isdst;  // both read as local time, the same daylight-saving rule
  // Both broken-down times go through mktime as local times, so their difference is the offset.
  // Local 14:00 against UTC 12:00 on the same day gives 7200 seconds.
  return static_cast<long>(std::difftime(std::mktime(&local), std::mktime(&utc)));
}

// std::_Exit runs no atexit handlers and flushes no C streams.
void exit_process(int status) { std::_Exit(status); }

}  // namespace runtime::os
