/*
 * Puts a confirmation step before an action: AskToConfirm fills the page's data, and Confirmed
 * recognises the form when it is posted again.
 */
#include "controllers/confirmation.hpp"

namespace controllers {

bool Confirmed(platform::web::controller& c) { return c.get_string("confirmed") == "yes"; }

void AskToConfirm(platform::web::controller& c, const Confirmation& confirmation) {
  platform::tmpl::list fields;
  // Fields keep their order, and a name given twice stays two entries.
  for (const auto& [name, value] : confirmation.fields)
    fields.push_back(platform::tmpl::map{{"Name", name}, {"Value", value}});
  c.data()["Confirm"] =
      platform::tmpl::map{{"Title", confirmation.title},   {"Message", confirmation.message},
                          {"Action", confirmation.action}, {"Fields", std::move(fields)},
                          {"Button", confirmation.button}, {"Cancel", confirmation.cancel}};
  c.set_template("confirm.tpl");
}

}  // namespace controllers
