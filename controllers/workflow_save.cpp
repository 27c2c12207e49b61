#include <ctime>
#include <string>

#include "controllers/own_work.hpp"
#include "controllers/workflow.hpp"
#include "controllers/workflow_echo.hpp"
#include "controllers/workflow_file.hpp"
#include "controllers/workflow_graph.hpp"
#include "controllers/workflow_model.hpp"
#include "platform/http/codec.hpp"
#include "platform/log/log.hpp"

namespace controllers {
namespace {

// A rejected save goes to standard error as "2026/12/22 04:05:06 " and the error text.
void LogRejectedSave(const std::string& error) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
  platform::log::print_error_line(stamp + error);
}

// Each echoed line starts with one of these, so no value can pass for a log entry.
constexpr std::string_view kReceivedPrefix = "xml> ";
constexpr std::string_view kGraphPrefix = "graph> ";

}  // namespace

asio::awaitable<void> WorkflowController::Save() {
  // The editor escapes the XML once more than the form does, so "+" and "%" in labels
  // survive; undo that layer here.
  // Each text is let go of as soon as the next is made: a save's peak memory stays a small
  // multiple of its size.
  std::string received = take_string("xml");
  std::size_t echo_budget = kEchoLimit;
  platform::log::print_line(EchoText(kReceivedPrefix, received, echo_budget));
  std::string error;
  auto xml = platform::http::query_unescape(received, error);
  std::string().swap(received);
  if (!xml) {
    LogRejectedSave(error);
    set_status(400);
    co_return;
  }
  platform::log::print_line(EchoText(kGraphPrefix, *xml, echo_budget));
  // Only a graph that reads replaces the last good one.
  auto cells = ReadGraphCells(*xml, error);
  if (cells) error = EditorGraphProblem(*xml);
  if (!cells || !error.empty()) {
    LogRejectedSave(cells ? "not a graph of the workflow editor: " + error : error);
    set_status(400);
    co_return;
  }
  if (auto account = SignedInAccount(*this, services().Site)) {
    co_await SaveOwn(*account, std::move(*xml), BoxCount(*cells));
    co_return;
  }
  const std::filesystem::path graph_file = GraphFilePath();
  if (auto failed = co_await services().GraphWriter.Write(graph_file, *xml); !failed.empty()) {
    platform::log::error("workflow save: cannot write " + graph_file.string() + ": " + failed);
    set_status(500);
    co_return;
  }
  for (const auto& line : GraphSummaryLines(*cells)) platform::log::print_line(line);
  set_status(200);
}

}  // namespace controllers
