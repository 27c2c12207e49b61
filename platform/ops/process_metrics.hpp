// The process's own metrics in the registry, under the names Prometheus's client libraries
// use: process_cpu_seconds_total, process_resident_memory_bytes,
// process_virtual_memory_bytes, process_open_fds, process_max_fds and
// process_start_time_seconds, read from /proc when the metrics are asked for.
#pragma once

#include <string_view>

namespace platform::ops {

// Reads the process's figures into their metrics (Linux; elsewhere they stay at zero).
void update_process_metrics();

// "<program>_build_info{version="..."} 1": which build answers, for dashboards that compare
// instances during an upgrade. Call once at start.
void set_build_info(std::string_view program, std::string_view version);

}  // namespace platform::ops
