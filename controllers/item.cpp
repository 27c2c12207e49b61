#include "controllers/item.hpp"

#include "controllers/site_info.hpp"

namespace controllers {

asio::awaitable<void> ItemController::Get() {
  SetSiteInfo(*this);
  set_template("item.tpl");
  co_return;
}

asio::awaitable<void> ItemController::Add() {
  SetSiteInfo(*this);
  set_template("item_add.tpl");
  co_return;
}

}  // namespace controllers
