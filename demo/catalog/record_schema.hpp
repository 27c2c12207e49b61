// Checks a resource record of the data file against the field table of the portal's record of
// its type, so a misspelt key or a wrongly typed value is caught at start instead of silently
// dropped by the portal's decoder.
#pragma once

#include <boost/json/object.hpp>
#include <string>

#include "demo/catalog/resource_type.hpp"

namespace catalog_demo {

// False with an error text naming the member ("execution_requirements.cpus: ...").
bool check_record(resource_type type, const boost::json::object& record, std::string& error);

}  // namespace catalog_demo
