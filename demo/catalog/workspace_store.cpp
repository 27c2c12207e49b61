/*
 * Holds lists of resource IDs per type behind a mutex and, when a path is given, mirrors them to a
 * JSON file. Loading fills a local set of lists and installs it only after the whole file has
 * passed its checks. Adding builds the next state, saves it and only then makes it current, so a
 * failed save leaves memory as it was. The same encoder serves callers and the file.
 */
#include "demo/catalog/workspace_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace catalog_demo {
namespace {

namespace json = boost::json;

std::string errno_text(std::string_view what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// One write may take fewer bytes than offered, so each round drops what was taken and offers the
// rest; a call interrupted by a signal is repeated.
bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

workspace_store::workspace_store(std::optional<std::filesystem::path> file)
    : file_(std::move(file)) {}

bool workspace_store::load(std::string& error) {
  if (!file_) return true;
  std::error_code missing;
  // A file that is simply not there leaves the error code clear. If the check itself fails,
  // loading goes on, so that the open below reports the trouble instead of it passing for an empty
  // workspace.
  if (!std::filesystem::exists(*file_, missing) && !missing) return true;
  std::ifstream in(*file_, std::ios::binary);
  if (!in) {
    error = errno_text("cannot open", *file_);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  json::error_code ec;
  json::value root = json::parse(text.str(), ec);
  if (ec || !root.is_object()) {
    error = file_->string() + ": " + (ec ? ec.message() : "expected a JSON object");
    return false;
  }
  id_lists ids;
  for (auto type : all_types) {
    const json::value* list = root.get_object().if_contains(type_word(type));
    // An absent or null type just leaves its list empty; other members, such as user_id, are not
    // looked at.
    if (list == nullptr || list->is_null()) continue;
    auto& ids_of_type = ids[index_of(type)];
    bool ok = list->is_array();
    for (std::size_t i = 0; ok && i < list->get_array().size(); ++i) {
      const json::value& id = list->get_array()[i];
      ok = id.is_string();
      // Repeats are dropped and the first position is kept: ["a", "b", "a"] loads as a, b.
      if (ok &&
          std::find(ids_of_type.begin(), ids_of_type.end(), id.get_string()) == ids_of_type.end()) {
        ids_of_type.emplace_back(id.get_string());
      }
    }
    if (!ok) {
      error = file_->string() + ": \"" + std::string(type_word(type)) + "\" must be a list of IDs";
      return false;
    }
  }
  std::lock_guard lock(mutex_);
  ids_ = std::move(ids);
  return true;
}

bool workspace_store::add(resource_type type, const std::string& id, std::string& error) {
  std::lock_guard lock(mutex_);
  auto& list = ids_[index_of(type)];
  if (std::find(list.begin(), list.end(), id) != list.end()) return true;
  id_lists next = ids_;
  next[index_of(type)].push_back(id);
  // The mutex stays held during the save, so two adds cannot write the same temporary file at once
  // or start from the same old lists and lose an ID.
  if (file_ && !save(next, error)) return false;
  ids_ = std::move(next);
  return true;
}

json::object workspace_store::to_json() const {
  std::lock_guard lock(mutex_);
  return encode(ids_);
}

// Takes the lists as an argument and does not lock: save passes a state that is not current yet,
// and both callers already run under the mutex or inside add.
json::object workspace_store::encode(const id_lists& ids) {
  json::object out;
  for (auto type : all_types) {
    json::array list;
    for (const auto& id : ids[index_of(type)]) list.emplace_back(id);
    out[type_word(type)] = std::move(list);
  }
  out["user_id"] = "demo";
  return out;
}

bool workspace_store::save(const id_lists& ids, std::string& error) const {
  std::filesystem::path temp = *file_;
  temp += ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = errno_text("cannot create", temp);
    return false;
  }
  // The bytes are forced to disk before the rename; otherwise a crash could leave the final name
  // on an incomplete file.
  bool ok = write_all(fd, json::serialize(encode(ids)) + "\n") && ::fsync(fd) == 0;
  if (!ok) error = errno_text("cannot write", temp);
  // Closing can still report a failed write. If an earlier step failed, its error text is kept.
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno_text("cannot write", temp);
  }
  if (ok && std::rename(temp.c_str(), file_->c_str()) != 0) {
    ok = false;
    error = errno_text("cannot replace", *file_);
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace catalog_demo
