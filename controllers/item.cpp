/*
 * Serves two pages, each by naming its own template; neither handler sets data or awaits anything.
 */
#include "controllers/item.hpp"

namespace controllers {

asio::awaitable<void> ItemController::Get() {
  set_template("item.tpl");
  co_return;
}

asio::awaitable<void> ItemController::Add() {
  set_template("item_add.tpl");
  co_return;
}

}  // namespace controllers
