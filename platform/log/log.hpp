// Levelled console logger and unbuffered line output.
//
// Every line goes out with a single write(2), so lines from many threads never interleave
// and reach a file or pipe at once, whatever buffering the process would otherwise apply.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform::log {

enum class level { emergency, alert, critical, error, warning, notice, informational, debug };

// The bracketed mark of a level: "[M]", "[A]", "[C]", "[E]", "[W]", "[N]", "[I]", "[D]".
std::string_view mark(level l);

// How lines are written: "2026/12/22 03:49:55.123 [I] message" in local time, or one JSON
// object a line, {"time":"2026-12-22T02:49:55.123Z","level":"info","message":"..."}, in UTC,
// for log collectors.
enum class line_format { text, json };

// Lines of levels less severe than `least` are dropped, and all are written in `format`. Set
// at start, before serving; informational lines in text by default.
void configure(level least, line_format format);
line_format current_format();
bool enabled(level l);

// The level's name in JSON lines and in settings: "emergency", "alert", "critical", "error",
// "warning", "notice", "info", "debug".
std::string_view name(level l);

// A line in the configured format, without the line feed. A request's lines carry its id
// ("request_id" in JSON, " (request <id>)" after the message in text).
std::string format_line(level l, std::string_view message, std::string_view request_id = {});

void write(level l, std::string_view message);
// The same for a line about one request.
void write_for_request(level l, std::string_view request_id, std::string_view message);

inline void emergency(std::string_view m) { write(level::emergency, m); }
inline void alert(std::string_view m) { write(level::alert, m); }
inline void critical(std::string_view m) { write(level::critical, m); }
inline void error(std::string_view m) { write(level::error, m); }
inline void warning(std::string_view m) { write(level::warning, m); }
inline void notice(std::string_view m) { write(level::notice, m); }
inline void info(std::string_view m) { write(level::informational, m); }
inline void debug(std::string_view m) { write(level::debug, m); }

// Writes text and a line feed to standard output (print_line) or standard error
// (print_error_line) in one write. For the plain lines that are not log entries.
void print_line(std::string_view text);
void print_error_line(std::string_view text);

// Tests capture output here: while a capture is set, log lines and printed lines go to it
// (with the stream they were meant for) instead of the file descriptors.
enum class stream { out, err };
using capture_fn = std::function<void(stream, std::string_view line)>;
void set_capture(capture_fn fn);  // an empty function restores the file descriptors

}  // namespace platform::log
