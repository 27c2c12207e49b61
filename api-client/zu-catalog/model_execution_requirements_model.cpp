/*
 * Keeps the lookup body out of the header, so including the header does not pull in
 * record_value.hpp.
 */
#include "api-client/zu-catalog/model_execution_requirements_model.hpp"

#include "api-client/zu-catalog/record_value.hpp"

namespace swagger {

bool record_field(const std::shared_ptr<const ModelsExecutionRequirementsModel>& self,
                  std::string_view name, platform::tmpl::value& out) {
  // Passes the lookup's own result back unchanged.
  return field_value(self, name, out);
}

}  // namespace swagger
