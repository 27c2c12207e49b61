// W3C Trace Context: the trace a request belongs to, taken from its traceparent header or
// begun here, and the traceparent this process sends on with the calls the request makes.
#pragma once

#include <string>
#include <string_view>

namespace platform::ops {

struct trace_context {
  std::string trace_id;  // 32 lower-case hex digits, not all zero: the request's id in the logs
  std::string span_id;   // 16 hex digits: this process's part of the trace
  std::string flags;     // 2 hex digits, as received ("01": sampled); "00" for a trace begun here

  // "00-<trace id>-<span id>-<flags>", the header calls of this request carry.
  std::string traceparent() const;
};

// The trace of a traceparent header value (version 00, or a later one read as 00), with a
// span id of its own; a new trace when the value is absent or malformed.
trace_context continue_trace(std::string_view traceparent);

}  // namespace platform::ops
