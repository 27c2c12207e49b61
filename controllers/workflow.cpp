#include "controllers/workflow.hpp"

#include <cerrno>
#include <cstring>

#include "controllers/own_work.hpp"
#include "controllers/workflow_file.hpp"
#include "models/config.hpp"
#include "platform/i18n/catalogs.hpp"
#include "platform/log/log.hpp"

namespace controllers {

using platform::i18n::N_;

std::filesystem::path WorkflowController::GraphFilePath() const {
  return services().Site.GraphFile;
}

void WorkflowController::SendGraph(std::string xml) {
  // Any save may replace the graph at any moment: no copy of an answer is ever current.
  set_header("Cache-Control", "no-store");
  // A visitor's text on the portal's origin: a download, never a page or a document that runs.
  set_header("Content-Disposition", "attachment; filename=\"graph.xml\"");
  set_header("Content-Security-Policy", "sandbox; default-src 'none'");
  write_body(std::move(xml), "application/xml");
}

asio::awaitable<void> WorkflowController::Graph() {
  if (!get_string("workflow").empty()) {
    if (auto account = SignedInAccount(*this, services().Site)) {
      co_await GraphOwn(*account);
    } else {
      show_failure(404, "", N_("Sign in to open your own workflows."));
    }
    co_return;
  }
  set_header("Cache-Control", "no-store");
  auto text = ReadGraphFile(GraphFilePath());
  if (text) {
    SendGraph(std::move(*text));
  } else if (errno == ENOENT) {
    show_failure(404, "", N_("No workflow has been saved yet."));
  } else {
    platform::log::error("workflow graph: cannot read " + GraphFilePath().string() + ": " +
                         std::strerror(errno));
    show_failure(500, "", N_("The saved workflow could not be read."));
  }
}

}  // namespace controllers
