/*
 * Builds the JSON of an account from records already in memory, without touching the database. The
 * document is put together from the same summary and version objects that other callers can ask
 * for, with versions and graphs added here. Arrays keep the order of the records they are given.
 */
#include "store/export_json.hpp"

#include <ctime>
#include <string>

#include "store/millis.hpp"

namespace store {

namespace {

// "2027-01-04T07:34:47.123Z"
std::string rfc3339(time_point t) {
  // For 1799048087123 the division gives 1799048087 seconds, which strftime writes down to
  // 07:34:47, and the remainder gives .123.
  std::int64_t ms = to_millis(t);
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm parts{};
  // gmtime_r fills the local parts; gmtime would share one static buffer between threads.
  gmtime_r(&seconds, &parts);
  char text[32];
  std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
  // Written from n, over strftime's terminating zero: 19 characters and 5 more fit in text with a
  // new zero.
  std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(ms % 1000));
  return text;
}

}  // namespace

boost::json::object summary_json(const workflow_summary& w) {
  return {{"id", w.id},
          {"name", w.name},
          {"created", rfc3339(w.created)},
          {"saved", rfc3339(w.saved)},
          {"boxes", w.boxes},
          {"current_version", w.current_version}};
}

boost::json::object version_json(const version_info& v) {
  return {{"version", v.number}, {"saved", rfc3339(v.saved)}, {"boxes", v.boxes}};
}

boost::json::value export_json(const account_export& all) {
  boost::json::array items;
  // The groups are flattened into one array, so each item carries its own kind.
  for (const workspace_group& group : all.items)
    for (const workspace_item& item : group.items)
      items.push_back(
          {{"kind", kind_word(item.kind)}, {"id", item.record_id}, {"added", rfc3339(item.added)}});
  boost::json::array workflows;
  for (const workflow_export& w : all.workflows) {
    boost::json::array versions;
    for (const version& v : w.versions) {
      boost::json::object shown = version_json(v.info);
      // Added here because version_json leaves the graph out.
      shown["graph"] = v.graph;
      versions.push_back(std::move(shown));
    }
    boost::json::object shown = summary_json(w.summary);
    shown["versions"] = std::move(versions);
    workflows.push_back(std::move(shown));
  }
  return {{"account",
           {{"issuer", all.who.key.issuer},
            {"subject", all.who.key.subject},
            {"email", all.who.email},
            {"created", rfc3339(all.who.created)},
            {"language", all.who.language}}},
          {"workspace", std::move(items)},
          {"workflows", std::move(workflows)}};
}

}  // namespace store
