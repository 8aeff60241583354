// Processing timing and memory: ProcessFile over the generated inputs (see generate_tool.cpp),
// for TXT and CSV, with and without de-duplication and original columns.
//
//   process-bench [folder] [csv|txt|all|none] [repeats]     (none: the table alone)
//
// "wall" is elapsed time, "cpu" the time of all the process's threads (the machine is shared, so
// wall time also shows waiting for a core). "peak" is the process's peak resident memory during the run (reset before it), "input" the
// file's size, "retained" the rise of resident memory that stays once the run has answered,
// per kept row.
#include <fcntl.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "local_processor.h"

namespace {

using namespace tessaly;

long statusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0) return std::stol(line.substr(n + 1));
  return -1;
}

double cpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void resetPeak() {
  int fd = ::open("/proc/self/clear_refs", O_WRONLY);
  if (fd >= 0) {
    if (::write(fd, "5", 1) < 0) std::perror("clear_refs");
    ::close(fd);
  }
}

void runOne(LocalProcessor& processor, const std::string& path, bool dedup, bool columns) {
  processor.ClearResults();
  const long before = statusKiB("VmRSS:");
  resetPeak();
  ProcessRequest request{path, "auto", dedup, columns};
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = cpuSeconds();
  int64_t kept = 0, total = 0;
  {
    auto result = processor.ProcessFile(request);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuSeconds() - cpuStart;
    if (!result) {
      std::printf("%s: %s\n", path.c_str(), result.error.c_str());
      return;
    }
    kept = result.value->Summary.ProcessedRows;
    total = result.value->Summary.TotalRows;
    const long peak = statusKiB("VmHWM:");
    const double inputMiB = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    std::printf("%-4s dedup=%d columns=%d  wall %6.3f s  cpu %6.3f s  %6.2f M rows/s  peak %7.1f MiB (%.2fx input %.0f MiB)",
                std::filesystem::path(path).extension().c_str() + 1, dedup, columns, seconds, cpu,
                static_cast<double>(total) / seconds / 1e6, peak / 1024.0, peak / 1024.0 / inputMiB, inputMiB);
  }
  const long after = statusKiB("VmRSS:");
  std::printf("  retained %.1f B/row (%lld kept of %lld)\n",
              kept ? static_cast<double>(after - before) * 1024.0 / static_cast<double>(kept) : 0.0,
              static_cast<long long>(kept), static_cast<long long>(total));
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : "bench/data";
  const std::string which = argc > 2 ? argv[2] : "all";
  const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
  const auto loadStart = std::chrono::steady_clock::now();
  const double loadCpu = cpuSeconds();
  auto created = NewLocalProcessor((folder / "reference.csv").string());
  const double loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();
  if (!created) {
    std::printf("reference table: %s\n", created.error.c_str());
    return 1;
  }
  LocalProcessor& processor = **created.value;
  std::printf("reference table: %zu keys (%u entries) in wall %.3f s, cpu %.3f s; table holds %.1f MiB; "
              "process resident %.1f MiB\n",
              processor.records()->keyCount(), processor.records()->entryCount(), loadSeconds, cpuSeconds() - loadCpu,
              static_cast<double>(processor.records()->heldBytes()) / (1 << 20), statusKiB("VmRSS:") / 1024.0);
  for (const char* ext : {"csv", "txt"}) {
    if (which != "all" && which != ext) continue;
    const std::string path = (folder / (std::string("numbers.") + ext)).string();
    for (bool dedup : {true, false})
      for (bool columns : {true, false})
        for (int i = 0; i < repeats; ++i) runOne(processor, path, dedup, columns);
  }
  return 0;
}
