// The editor's saves and reads of a signed-in user's own workflows.
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <string>

#include "controllers/own_work.hpp"
#include "controllers/page_language_of.hpp"
#include "controllers/workflow.hpp"
#include "store/work_store.hpp"

namespace controllers {

namespace json = boost::json;
using platform::i18n::N_;

namespace {

// With no-store, no cache can answer a later request with an outdated version number.
void AnswerJson(platform::web::controller& c, unsigned status, const json::object& body) {
  c.set_header("Cache-Control", "no-store");
  c.set_status(status);
  c.write_body(json::serialize(body), "application/json");
}

}  // namespace

// Creates a workflow when the request names none, otherwise adds a version to the one named, and
// answers in JSON on every path. account is a reference used across suspensions, so the caller
// must keep it alive until this ends; Save does so by awaiting it at once.
asio::awaitable<void> WorkflowController::SaveOwn(const store::account_key& account,
                                                  std::string xml, std::int64_t boxes) {
  auto* work = services().Store.get();
  if (!work) {
    AnswerJson(*this, 503,
               {{"error", Language().T(N_("This portal keeps no workflows of its own users."))}});
    co_return;
  }
  const std::string workflow = get_string("workflow");
  store::result<store::workflow_summary> saved;
  if (workflow.empty()) {
    std::string name = get_string("name");
    if (name.empty()) name = Language().T(N_("Untitled"));
    saved = co_await work->create_workflow(account, std::move(name), std::move(xml), boxes);
  } else {
    const auto id = NumberParameter(workflow);
    // The version the edit started from goes along with the new graph, so that the store can
    // report a conflict.
    const auto base = NumberParameter(get_string("version"));
    if (!id || !base) {
      AnswerJson(*this, 400,
                 {{"error", Language().T(N_("A save names its workflow and the version it "
                                            "started from."))}});
      co_return;
    }
    saved = co_await work->save_version(account, *id, *base, std::move(xml), boxes);
  }
  if (!saved) {
    // The outcome is noted for failure and success alike, with a null pointer standing for
    // success.
    NoteStoreOutcome(services(), &saved.error());
    const StoreFailure failure = DescribeStoreError(saved.error(), services().Site, Language());
    json::object body{{"error", failure.message}};
    // Only a conflict carries the version that stands now, so the editor can tell the user what
    // the save collided with.
    if (saved.error().kind == store::error_kind::conflict)
      body["current_version"] = saved.error().current_version;
    AnswerJson(*this, failure.status, body);
    co_return;
  }
  NoteStoreOutcome(services(), nullptr);
  AnswerJson(*this, 200,
             {{"workflow", saved->id}, {"version", saved->current_version}, {"name", saved->name}});
}

asio::awaitable<void> WorkflowController::GraphOwn(const store::account_key& account) {
  const auto id = NumberParameter(get_string("workflow"));
  const std::string number = get_string("version");
  const auto version = NumberParameter(number);
  // An absent version passes and reaches the store as nullopt. One that was given but does not
  // parse is refused, or it would be treated as if none had been asked for.
  if (!id || (!number.empty() && !version)) {
    show_failure(400, "", N_("No such workflow version."));
    co_return;
  }
  auto* work = StoreOf(*this, services());
  if (!work) co_return;
  // The version, then which one is the newest.
  auto opened = co_await work->open_version(account, *id, version);
  if (StoreCallFailed(*this, services(), opened)) co_return;
  // Asked second on purpose: if a save makes version 5 just after version 4 was opened, the
  // headers say 4 and 5, and the reader can see it is behind. The other order could name a newest
  // version older than the one sent.
  auto detail = co_await work->get_workflow(account, *id);
  if (StoreCallFailed(*this, services(), detail)) co_return;
  set_header("X-Workflow-Version", std::to_string(opened->info.number));
  set_header("X-Workflow-Current", std::to_string(detail->summary.current_version));
  // The graph is moved out last, after the headers have been read from opened.
  SendGraph(std::move(opened->graph));
}

}  // namespace controllers
