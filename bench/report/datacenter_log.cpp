// Writes a fleet's run log at a datacenter's size to standard output, for
// timing the report: GROUPS processor types of MACHINES machines each,
// BATCHES one-run batches a machine, about 4.3 a day, written night by
// night as a collector appends them (every machine's batch b before any
// batch b + 1). Lines are shaped as pibench writes them, about 660 bytes.
//
//   datacenter_log [GROUPS MACHINES BATCHES SEED] > fleet.jsonl
//   (10 x 160 x 4312 by default: 6.9 M lines, 4.5 GB)
//
// Planted, as bench/report/fleet_report.py plants them: the first machine
// of each type 8 % slower than its type throughout; on the first type a
// kernel update halfway that makes every machine 3 % slower (one event);
// on the second, two machines stepping down 6 % at a third of the way.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// A small seeded generator whose figures are the same on every platform.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    state += 0x9E3779B97F4A7C15u;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  double uniform() { return (static_cast<double>(next() >> 11) + 0.5) / 9007199254740992.0; }
  double gauss() { return std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform()); }
};

}  // namespace

int main(int argc, char** argv) {
  const auto arg = [&](int i, long fallback) { return argc > i ? std::atol(argv[i]) : fallback; };
  const long groups = arg(1, 10), machines = arg(2, 160), batches = arg(3, 4312);
  Random rng{static_cast<std::uint64_t>(arg(4, 1))};
  const long count = groups * machines;
  std::vector<double> drift(static_cast<std::size_t>(count), 0.0);
  const std::time_t first = 1577836800;  // 2020-01-01T00:00:00Z
  const long spacing = 20040;            // seconds between a machine's batches: 4312 over 1000 days
  static char buffer[1 << 20];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  for (long b = 0; b < batches; ++b) {
    for (long g = 0; g < groups; ++g) {
      const bool updated = g == 0 && b >= batches / 2;
      const char* kernel = updated ? "Linux 6.6.0-21-amd64" : "Linux 6.1.0-18-amd64";
      for (long m = 0; m < machines; ++m) {
        const long id = g * machines + m;
        double& d = drift[static_cast<std::size_t>(id)];
        d = 0.3 * d + 0.01 * rng.gauss();
        const bool stepped = g == 1 && (m == 1 || m == 2) && b >= batches / 3;
        const double figure = 400000.0 * (1 + 0.3 * static_cast<double>(g)) * (m == 0 ? 0.92 : 1) *
                              (updated ? 0.97 : 1) * (stepped ? 0.94 : 1) * std::exp(d);
        const std::time_t at = first + b * spacing + id % 3600;
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S+00:00", std::gmtime(&at));
        const double load = 1 + 0.05 * rng.uniform();
        std::printf(
            "{\"pibench\":\"1.3.0\",\"build\":{\"compiler\":\"GNU 12.2.0\",\"target\":\"x86_64 Linux\","
            "\"type\":\"Release\"},\"start\":\"%s\",\"batch\":\"%s-%08lx\",\"run\":1,\"identifier\":\"dc%02ld-"
            "host%04ld\",\"digits\":64000,\"vector_length\":16001,\"seconds\":6,\"figure\":409600.0,"
            "\"elapsed\":%.6f,\"precise_figure\":%.10g,\"copies\":1,\"throughput\":%.10g,\"result\":\"correct\","
            "\"wrong_from\":null,\"stop\":null,\"cpu_seconds\":%.6f,\"load_average\":%.4f,\"steal_seconds\":0.0,"
            "\"disturbed\":[],\"labels\":{\"rack\":\"r%02ld\"},\"system\":{\"cpu\":\"Type%ld Xeon\",\"logical_cpus\":"
            "%ld,\"os\":\"Debian GNU/Linux 12 (bookworm)\",\"kernel\":\"%s\",\"governor\":\"performance\"}}\n",
            when, when, static_cast<unsigned long>(id * 1000003L + b) & 0xffffffffUL, g, id, 6 * 409600.0 / figure,
            figure, figure, 6 * 409600.0 / figure * 0.99, load, id / 40, g, 8 + 8 * (g % 4), kernel);
      }
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
