/*
 * Holds a set of parsed template files and runs them by name. add parses and escapes one file and
 * stores its call sites in a list shared by the whole set; load_directory feeds it from disk.
 * finish then works out, separately for each file as the entry, which template every reachable
 * call means, and execute runs an entry with that table. Any successful add makes finish necessary
 * again before the next execute.
 */
#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

#include "platform/tmpl/constant_text.hpp"
#include "platform/tmpl/engine.hpp"
#include "platform/tmpl/escaper.hpp"
#include "platform/tmpl/executor.hpp"
#include "platform/tmpl/parser.hpp"

namespace platform::tmpl {

namespace {

// A file as a starting point. A null in resolved means the call was not reached from this entry or
// uses its fallback body. The hint is atomic and mutable because the const execute updates it,
// possibly from several threads.
struct entry {
  const detail::template_def* main = nullptr;
  std::vector<const detail::template_def*> resolved;  // by call id
  mutable std::atomic<std::size_t> size_hint{0};      // output size of the last run
};

// Extensions are given without the dot, and something must precede it: "html" matches "a.html" but
// not ".html".
bool has_extension(const std::string& file_name, std::span<const std::string> extensions) {
  for (const std::string& ext : extensions)
    if (file_name.size() > ext.size() + 1 && file_name.ends_with(ext) &&
        file_name[file_name.size() - ext.size() - 1] == '.')
      return true;
  return false;
}

}  // namespace

// Entries hold plain pointers to templates owned by files. Those sit behind unique_ptr, so moving
// a parsed_file into the map leaves the pointers valid.
struct template_set::impl {
  const function_table* functions;
  std::map<std::string, detail::parsed_file, std::less<>> files;
  std::vector<detail::call_site> calls;
  std::map<std::string, std::unique_ptr<entry>, std::less<>> entries;
  bool finished = false;

  // The template that name means for entry file e; ambiguous lists the files that define it
  // when several others do.
  const detail::template_def* lookup(const std::string& e, const std::string& name,
                                     std::vector<std::string>& ambiguous) const {
    // e must be a file of the set. Its own define comes first, then a file of that name, then a
    // define found in exactly one other file.
    const detail::parsed_file& own = files.find(e)->second;
    if (auto it = own.defines.find(name); it != own.defines.end()) return it->second.get();
    if (auto it = files.find(name); it != files.end()) return it->second.main.get();
    const detail::template_def* found = nullptr;
    for (const auto& [file, parsed] : files) {
      if (file == e) continue;
      if (auto it = parsed.defines.find(name); it != parsed.defines.end()) {
        ambiguous.push_back(file);
        found = it->second.get();
      }
    }
    if (ambiguous.size() > 1) return nullptr;
    ambiguous.clear();
    return found;
  }

  // Follows calls from the entry's main template. The result depends on the entry: a layout
  // calling "title" gets the define of whichever page is being resolved.
  bool resolve(const std::string& e, entry& out, std::string& error) const {
    out.resolved.assign(calls.size(), nullptr);
    std::vector<const detail::template_def*> pending{out.main};
    std::vector<const detail::template_def*> seen;
    while (!pending.empty()) {
      const detail::template_def* t = pending.back();
      pending.pop_back();
      // Templates may call themselves or each other; without this check the walk would never end.
      if (std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
      seen.push_back(t);
      for (int id : t->calls) {
        const detail::call_site& site = calls[static_cast<std::size_t>(id)];
        std::vector<std::string> ambiguous;
        const detail::template_def* target = lookup(e, site.name, ambiguous);
        if (target) {
          out.resolved[static_cast<std::size_t>(id)] = target;
          pending.push_back(target);
        } else if (site.fallback) {
          // The table keeps its null for this call, but the fallback body's own calls still need
          // resolving.
          pending.push_back(site.fallback);
        } else {
          error = site.file + ":" + std::to_string(site.line) + ": template \"" + site.name + "\" ";
          if (ambiguous.empty()) {
            error += "is not defined";
          } else {
            // Three files read as "a, b and c", in name order because files is sorted.
            error += "is defined in ";
            for (std::size_t i = 0; i < ambiguous.size(); ++i)
              error += (i == 0 ? "" : i + 1 == ambiguous.size() ? " and " : ", ") + ambiguous[i];
            error += "; " + e + " must define it itself";
          }
          // The faulty call may sit in a file that e merely pulls in, so the entry is named as
          // well.
          if (site.file != e) error += " (called for " + e + ")";
          return false;
        }
      }
    }
    return true;
  }
};

// Only the address is kept, so the function table must outlive every later add.
template_set::template_set(const function_table& functions) : impl_(std::make_unique<impl>()) {
  impl_->functions = &functions;
}
template_set::~template_set() = default;
template_set::template_set(template_set&&) noexcept = default;
template_set& template_set::operator=(template_set&&) noexcept = default;

bool template_set::add(std::string name, std::string_view text, std::string& error) {
  if (impl_->files.contains(name)) {
    error = name + ": template file added twice";
    return false;
  }
  detail::parsed_file parsed;
  // Call ids index impl_->calls: after a file with 3 calls, the next file's ids start at 3. The
  // sites must therefore be appended in order and only once the file is accepted.
  int first_id = static_cast<int>(impl_->calls.size());
  if (!detail::parse_file(name, text, *impl_->functions, first_id, parsed, error)) return false;
  // Applied to main, defines and block bodies alike; a failure in any of them returns before the
  // set is changed.
  auto escape = [&error](detail::template_def& def) {
    if (!detail::escape_template(def, error)) return false;
    detail::write_constants(def);
    return true;
  };
  if (!escape(*parsed.main)) return false;
  for (auto& [n, def] : parsed.defines)
    if (!escape(*def)) return false;
  for (auto& def : parsed.blocks)
    if (!escape(*def)) return false;
  for (detail::call_site& site : parsed.calls) impl_->calls.push_back(std::move(site));
  parsed.calls.clear();
  impl_->files.emplace(std::move(name), std::move(parsed));
  impl_->finished = false;
  return true;
}

bool template_set::load_directory(const std::filesystem::path& dir,
                                  std::span<const std::string> extensions, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::file_status status = fs::status(dir, ec);
  // A missing directory counts as an empty one. Tested before ec, which can be set in this case
  // too.
  if (status.type() == fs::file_type::not_found) return true;
  if (ec) {
    error = dir.string() + ": " + ec.message();
    return false;
  }
  if (!fs::is_directory(status)) {
    error = dir.string() + ": not a directory";
    return false;
  }
  std::vector<std::string> names;
  fs::recursive_directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec, so an entry whose type can't be read is skipped instead of ending the
    // walk.
    std::error_code file_ec;
    if (it->is_regular_file(file_ec) && has_extension(it->path().filename().string(), extensions))
      names.push_back(it->path().lexically_relative(dir).generic_string());
  }
  if (ec) {
    error = dir.string() + ": " + ec.message();
    return false;
  }
  // Directory order is unspecified; sorting makes the first error reported the same on every run.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file marks text as failed, not in, and so is added as an empty template.
    if (!in || in.bad()) {
      error = name + ": can't be read";
      return false;
    }
    // Files added before a failing one stay in the set.
    if (!add(name, text.str(), error)) return false;
  }
  return true;
}

// Entries are rebuilt from scratch, since one added file can change what a name means, or make it
// ambiguous, for others.
bool template_set::finish(std::string& error) {
  impl_->entries.clear();
  for (const auto& [name, parsed] : impl_->files) {
    auto e = std::make_unique<entry>();
    e->main = parsed.main.get();
    if (!impl_->resolve(name, *e, error)) return false;
    impl_->entries.emplace(name, std::move(e));
  }
  impl_->finished = true;
  return true;
}

// Answers from files, so a name is known as soon as it is added, before finish.
bool template_set::contains(std::string_view name) const { return impl_->files.contains(name); }

// Appends to out and returns the error text, empty on success.
std::string template_set::execute(std::string_view name, const value& data,
                                  std::string& out) const {
  if (!impl_->finished) return "templates are used before finish() was called";
  auto it = impl_->entries.find(name);
  if (it == impl_->entries.end()) return "template \"" + std::string(name) + "\" not found";
  const entry& e = *it->second;
  std::size_t start = out.size();
  // Reserves room for what this entry wrote last time, at least 1024 bytes. Relaxed order is
  // enough, as a stale hint only costs a reallocation.
  out.reserve(start + std::max<std::size_t>(e.size_hint.load(std::memory_order_relaxed), 1024));
  std::string error = detail::execute(*e.main, e.resolved, data, out);
  if (error.empty()) e.size_hint.store(out.size() - start, std::memory_order_relaxed);
  return error;
}

}  // namespace platform::tmpl
