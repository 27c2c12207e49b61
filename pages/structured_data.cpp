#include "pages/structured_data.hpp"

#include <span>
#include <string>

#include "api-client/zu-catalog/model_data_model.hpp"
#include "pages/record_format.hpp"
#include "portal/record_values.hpp"

namespace pages {

using platform::tmpl::list;
using platform::tmpl::map;
using platform::tmpl::value;

value DatasetLD(const value& record, const std::string& url) {
  const auto* data = record.as<swagger::ModelsDataModel>();
  if (!data) return {};
  map dataset{{"@context", "https://schema.org"},
              {"@type", "Dataset"},
              {"identifier", data->ID},
              {"name", data->Name.empty() ? data->ID : data->Name}};
  const std::string& about = data->Description.empty() ? data->ShortDescription : data->Description;
  if (!about.empty()) dataset["description"] = about;
  if (!url.empty()) dataset["url"] = url;
  map download{{"@type", "DataDownload"}};
  if (!data->Dtype.empty()) download["encodingFormat"] = data->Dtype;
  if (IsWebLink(data->Location)) download["contentUrl"] = data->Location;
  if (download.size() > 1) dataset["distribution"] = list{value(std::move(download))};
  return dataset;
}

void RegisterStructuredData(platform::tmpl::function_table& functions) {
  functions.add("datasetJSONLD", [](std::span<const value> args, std::string& error) -> value {
    const std::string* url = args.size() == 2 ? args[1].if_string() : nullptr;
    if (!url) {
      error = "datasetJSONLD: want a record and its page's address";
      return {};
    }
    return DatasetLD(args[0], *url);
  });
}

}  // namespace pages
