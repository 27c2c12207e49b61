// An account's data as one JSON document, for the "Download my data" file.
#pragma once

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "store/records.hpp"

namespace store {

// {"account": {issuer, subject, email, created}, "workspace": [{kind, id, added}...],
//  "workflows": [{id, name, created, saved, boxes, current_version,
//                 "versions": [{version, saved, boxes, graph}...]}...]}; times in RFC 3339 UTC.
boost::json::value export_json(const account_export& all);

// {id, name, created, saved, boxes, current_version}, as export_json writes each workflow.
boost::json::object summary_json(const workflow_summary& w);
// {version, saved, boxes}, as export_json writes each version (there with its graph).
boost::json::object version_json(const version_info& v);

}  // namespace store
