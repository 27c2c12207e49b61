/*
 * Fills gauges and a CPU counter with the process's own figures from /proc and system calls. Each
 * update_process_metrics() call reads /proc/self/stat once, converts its ticks and pages to
 * seconds and bytes, and then adds the descriptor count and limit. The metrics join the registry
 * on the first update, so one has to run before the registry is collected for them to appear. Only
 * the counter needs a lock here, because its update reads the value before adding to it.
 */
#include "platform/ops/process_metrics.hpp"

#include <prometheus/counter.h>
#include <prometheus/gauge.h>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/ops/metrics.hpp"

namespace platform::ops {

namespace {

prometheus::Gauge& process_gauge(const char* name, const char* help) {
  return prometheus::BuildGauge().Name(name).Help(help).Register(registry()).Add({});
}

struct process_families {
  prometheus::Counter& cpu = prometheus::BuildCounter()
                                 .Name("process_cpu_seconds_total")
                                 .Help("User and system CPU time spent, in seconds")
                                 .Register(registry())
                                 .Add({});
  prometheus::Gauge& resident =
      process_gauge("process_resident_memory_bytes", "Resident memory size in bytes");
  prometheus::Gauge& virtual_memory =
      process_gauge("process_virtual_memory_bytes", "Virtual memory size in bytes");
  prometheus::Gauge& open_fds = process_gauge("process_open_fds", "Open file descriptors");
  prometheus::Gauge& max_fds =
      process_gauge("process_max_fds", "The most file descriptors the process may open");
  prometheus::Gauge& start_time = process_gauge(
      "process_start_time_seconds", "Start time of the process since the Unix epoch, in seconds");
  std::mutex cpu_mutex;  // the counter only grows: each update adds what is new
};

process_families& process_metrics() {
  static process_families f;
  return f;
}

// The fields of /proc/self/stat after the command name (which may hold spaces), numbered from
// 3 as proc(5) numbers them: fields[0] is the state (3), fields[11] utime (14), fields[19]
// starttime (22), fields[20] vsize (23), fields[21] rss in pages (24).
std::vector<std::string> stat_fields() {
  std::ifstream in("/proc/self/stat");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The last parenthesis ends the command name, even when the name contains one: after "(a) b)"
  // the search still stops at the right place.
  const auto close = text.rfind(')');
  std::vector<std::string> fields;
  // An unreadable file gives an empty text and so no fields, which makes the caller skip its
  // update.
  if (close == std::string::npos) return fields;
  std::istringstream rest(text.substr(close + 1));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

// Seconds since the epoch at which the system booted (btime of /proc/stat).
double boot_time() {
  std::ifstream in("/proc/stat");
  for (std::string word; in >> word;) {
    if (word == "btime") {
      double seconds = 0;
      in >> seconds;
      return seconds;
    }
  }
  return 0;
}

double open_descriptors() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return 0;
  double count = 0;
  // Skips "." and "..". With descriptors 0, 1 and 2 open, the directory also lists the one used to
  // read it: 4 entries, less one, give 3.
  while (const dirent* entry = ::readdir(dir))
    if (entry->d_name[0] != '.') ++count;
  ::closedir(dir);
  return count - 1;  // the one opendir holds
}

}  // namespace

void update_process_metrics() {
  auto& f = process_metrics();
  const auto fields = stat_fields();
  // The highest index used below is 21, so 22 fields are needed. With fewer, the metrics keep
  // their previous values.
  if (fields.size() < 22) return;
  const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
  // User plus system time, both in clock ticks: 250 and 50 ticks at 100 per second make 3 s.
  const double cpu = (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
  {
    std::lock_guard lock(f.cpu_mutex);
    // Comparing and adding must happen under one lock. If two updates both saw 2 s and measured 3
    // s, each would add 1 and the counter would reach 4. A reading no higher than the counter adds
    // nothing, so a thread arriving late with an older figure does no harm.
    if (cpu > f.cpu.Value()) f.cpu.Increment(cpu - f.cpu.Value());
  }
  // The start time is counted in ticks since boot, so the boot time turns it into a Unix time:
  // booted at 1000 and started 500 ticks later at 100 per second gives 1005.
  const double started = boot_time() + std::stod(fields[19]) / ticks;
  f.start_time.Set(started);
  f.virtual_memory.Set(std::stod(fields[20]));
  f.resident.Set(std::stod(fields[21]) * static_cast<double>(::sysconf(_SC_PAGESIZE)));
  f.open_fds.Set(open_descriptors());
  rlimit limit{};
  // rlim_cur is the soft limit, the one the kernel enforces.
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) f.max_fds.Set(static_cast<double>(limit.rlim_cur));
}

void set_build_info(std::string_view program, std::string_view version) {
  const std::string name = std::string(program) + "_build_info";
  // The version is a label, so a second call with another version would add a second series beside
  // the first.
  prometheus::BuildGauge()
      .Name(name)
      .Help("Always 1; the labels name the build that answers")
      .Register(registry())
      .Add({{"version", std::string(version)}})
      .Set(1);
}

}  // namespace platform::ops
