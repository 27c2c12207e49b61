#include "pages/structured_data.hpp"

#include <span>
#include <string>

#include "api-client/zu-catalog/model_computing_model.hpp"
#include "api-client/zu-catalog/model_data_model.hpp"
#include "api-client/zu-catalog/model_datacenter_model.hpp"
#include "api-client/zu-catalog/model_storage_model.hpp"
#include "pages/file_formats.hpp"
#include "pages/licences.hpp"
#include "pages/record_format.hpp"
#include "portal/record_values.hpp"

namespace pages {

using platform::tmpl::list;
using platform::tmpl::map;
using platform::tmpl::value;

namespace {

// What every described record has: its type, identifier, name, description and page.
// Search engines want a description, so a record without one is described by its short
// description or its name.
map Described(std::string_view type, const std::string& id, const std::string& name,
              const std::string& description, const std::string& short_description,
              const std::string& url) {
  map out{{"@context", "https://schema.org"},
          {"@type", std::string(type)},
          {"identifier", id},
          {"name", name.empty() ? id : name}};
  const std::string& about = !description.empty()         ? description
                             : !short_description.empty() ? short_description
                             : name.empty()               ? id
                                                          : name;
  out["description"] = about;
  if (!url.empty()) out["url"] = url;
  return out;
}

value Organization(const std::string& name) {
  return map{{"@type", "Organization"}, {"name", name}};
}

value Catalog(const std::string& portal) {
  return map{{"@type", "DataCatalog"}, {"name", "zuscout"}, {"url", portal + "/"}};
}

value DatasetOf(const swagger::ModelsDataModel& data, const std::string& url,
                const std::string& portal) {
  map dataset =
      Described("Dataset", data.ID, data.Name, data.Description, data.ShortDescription, url);
  const FileFormat* format = FindFileFormat(data.Dtype);
  list keywords;
  keywords.push_back(value("data set"));
  if (!data.Dtype.empty()) keywords.push_back(data.Dtype);
  for (const auto& protocol : data.Protocol) keywords.push_back(protocol);
  dataset["keywords"] = std::move(keywords);
  if (!portal.empty()) dataset["includedInDataCatalog"] = Catalog(portal);
  // Only a location a browser can fetch is a download.
  if (IsWebLink(data.Location)) {
    map download{{"@type", "DataDownload"}, {"contentUrl", data.Location}};
    if (format)
      download["encodingFormat"] = std::string(format->media_type);
    else if (!data.Dtype.empty())
      download["encodingFormat"] = data.Dtype;
    dataset["distribution"] = list{value(std::move(download))};
  }
  return dataset;
}

value SoftwareOf(const swagger::ModelsComputingModel& unit, const std::string& url) {
  map software = Described("SoftwareApplication", unit.ID, unit.Name, unit.Description,
                           unit.ShortDescription, url);
  if (!unit.License.empty()) software["license"] = LicenceLD(unit.License);
  if (!unit.Owner.empty()) software["creator"] = Organization(unit.Owner);
  return software;
}

value PlaceOf(const swagger::ModelsDatacenterModel& site, const std::string& url) {
  map place = Described("Place", site.ID, site.Name, site.Description, site.ShortDescription, url);
  if (!site.Owner.empty()) place["containedInPlace"] = Organization(site.Owner);
  return place;
}

value ServiceOf(const swagger::ModelsStorageModel& offer, const std::string& url) {
  map service =
      Described("Service", offer.ID, offer.Name, offer.Description, offer.ShortDescription, url);
  service["serviceType"] = "Data storage";
  return service;
}

}  // namespace

value RecordLD(const value& record, const std::string& url, const std::string& portal) {
  if (const auto* data = record.as<swagger::ModelsDataModel>())
    return DatasetOf(*data, url, portal);
  if (const auto* unit = record.as<swagger::ModelsComputingModel>()) return SoftwareOf(*unit, url);
  if (const auto* site = record.as<swagger::ModelsDatacenterModel>()) return PlaceOf(*site, url);
  if (const auto* offer = record.as<swagger::ModelsStorageModel>()) return ServiceOf(*offer, url);
  return {};
}

void RegisterStructuredData(platform::tmpl::function_table& functions) {
  functions.add("recordJSONLD", [](std::span<const value> args, std::string& error) -> value {
    const std::string* url = args.size() == 3 ? args[1].if_string() : nullptr;
    const std::string* portal = args.size() == 3 ? args[2].if_string() : nullptr;
    if (!url || !portal) {
      error = "recordJSONLD: want a record, its page's address and the portal's";
      return {};
    }
    return RecordLD(args[0], *url, *portal);
  });
}

}  // namespace pages
