/*
 * Instantiates the by-name lookup for search results in this one source, which alone needs
 * record_value.hpp here.
 */
#include "api-client/zu-catalog/model_search_result.hpp"

#include "api-client/zu-catalog/record_value.hpp"

namespace swagger {

bool record_field(const std::shared_ptr<const ModelsSearchResult>& self, std::string_view name,
                  platform::tmpl::value& out) {
  return field_value(self, name, out);
}

}  // namespace swagger
