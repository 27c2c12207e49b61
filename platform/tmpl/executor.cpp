#include "platform/tmpl/executor.hpp"

#include <memory>
#include <optional>
#include <span>

#include "platform/tmpl/emit.hpp"
#include "platform/tmpl/field_lookup.hpp"
#include "platform/tmpl/format.hpp"
#include "platform/tmpl/output_buffer.hpp"

namespace platform::tmpl::detail {

namespace {

// Template calls nest at most this deep, and calls and nested constructs together at most
// max_execution_depth, so that a recursive template can't exhaust the stack.
constexpr int max_call_depth = 100;
constexpr int max_execution_depth = 2000;
// Arguments of a call up to this count live on the stack.
constexpr std::size_t inline_args = 6;
constexpr std::size_t inline_slots = 16;

const value nil_value;

// Copies src into dst even when src lives inside dst.
void assign(value& dst, const value& src) {
  if (&dst == &src) return;
  value copy = src;
  dst = std::move(copy);
}

// A template variable: the value it was given, or, for a range's element or key, where that
// lies, which costs no copy. The range keeps what it iterates alive while the variable is in
// scope, as it does for the dot it gives the body.
struct variable {
  value own;
  const value* at = nullptr;

  const value& get() const { return at ? *at : own; }
  void set(const value& v) {
    assign(own, v);
    at = nullptr;
  }
  void refer(const value& v) { at = &v; }
};

// n values of T, on the stack when there are at most N: the arguments of one function call,
// the variables of one template call, or the keys of one index.
template <class T, std::size_t N>
class small_buffer {
 public:
  explicit small_buffer(std::size_t n) : n_(n) {
    if (n > N) {
      heap_.resize(n);
      data_ = heap_.data();
      n_ = 0;
      return;
    }
    for (std::size_t i = 0; i < n; ++i) std::construct_at(&inline_[i]);
  }
  ~small_buffer() { std::destroy_n(inline_, n_); }
  small_buffer(const small_buffer&) = delete;
  small_buffer& operator=(const small_buffer&) = delete;

  T& operator[](std::size_t i) { return data_[i]; }
  T* data() { return data_; }

 private:
  std::size_t n_;  // values built in inline_
  union {
    T inline_[N];
  };
  T* data_ = inline_;
  std::vector<T> heap_;
};

template <std::size_t N>
using value_buffer = small_buffer<value, N>;

// A value for one evaluation to compute into. Most stay null, and then going out of scope
// costs one test instead of the variant's visit of its alternatives (a null value's
// destructor does nothing, so it may be skipped).
class scratch_value {
 public:
  scratch_value() { std::construct_at(&v_); }
  ~scratch_value() {
    if (!v_.is_null()) std::destroy_at(&v_);
  }
  scratch_value(const scratch_value&) = delete;
  scratch_value& operator=(const scratch_value&) = delete;

  operator value&() { return v_; }
  // Whether v is this value, which the evaluation computed.
  bool holds(const value& v) const { return &v == &v_; }

 private:
  union {
    value v_;
  };
};

struct frame {
  const template_def* def;
  const value* root;
  variable* slots;
};

enum class flow { next, break_loop, continue_loop, failed };

class executor {
 public:
  executor(const std::vector<const template_def*>& resolved, std::string& out)
      : resolved_(resolved), out_(out) {}

  std::string run(const template_def& t, const value& data) {
    call(t, data, nullptr, 0);
    return std::move(error_);
  }

 private:
  bool fail(const frame& f, int line, std::string message) {
    if (error_.empty()) error_ = f.def->file + ":" + std::to_string(line) + ": " + message;
    failed_ = true;
    return false;
  }

  bool call(const template_def& t, const value& dot, const frame* caller, int line) {
    if (calls_ >= max_call_depth)
      return fail(*caller, line,
                  "template calls nested more than " + std::to_string(max_call_depth) + " deep");
    if (depth_ >= max_execution_depth) return fail(*caller, line, "templates nested too deeply");
    small_buffer<variable, inline_slots> slots(static_cast<std::size_t>(t.slots));
    frame f{&t, &dot, slots.data()};
    ++calls_;
    flow r = run_list(t.body, dot, f);
    --calls_;
    return r != flow::failed;
  }

  flow run_list(const std::vector<node>& list, const value& dot, frame& f) {
    ++depth_;
    flow r = flow::next;
    for (const node& n : list) {
      // Text and output are most of the nodes: branches of their own, which the processor
      // predicts better than the switch's one indirect jump.
      if (n.kind == node_kind::text) {
        out_ += n.text;
        continue;
      }
      if (n.kind == node_kind::output) {
        if (!output(n, dot, f)) return flow::failed;
        continue;
      }
      r = run_node(n, dot, f);
      if (r != flow::next) break;
    }
    --depth_;
    return r;
  }

  // Evaluates the pipeline and stores it in its declared or assigned variables.
  const value& pipe_value(const pipeline& p, const value& dot, frame& f, value& scratch) {
    const value& v = eval(p.body, dot, f, scratch);
    if (!failed_)
      for (int s : p.vars) f.slots[s].set(v);
    return v;
  }

  bool output(const node& n, const value& dot, frame& f) {
    // Most outputs are a field that a record keeps: written without a call of eval.
    if (n.pipe.body.kind == expr_kind::field) {
      if (const value* kept = kept_field(n.pipe.body, dot, f)) {
        emit_value(out_, *kept, n);
        return true;
      }
    }
    scratch_value scratch;
    const value& v = eval(n.pipe.body, dot, f, scratch);
    if (failed_) return false;
    emit_value(out_, v, n);
    return true;
  }

  flow run_node(const node& n, const value& dot, frame& f) {
    switch (n.kind) {
      case node_kind::text:
        out_ += n.text;
        return flow::next;
      case node_kind::output:
        return output(n, dot, f) ? flow::next : flow::failed;
      case node_kind::set: {
        scratch_value scratch;
        pipe_value(n.pipe, dot, f, scratch);
        return failed_ ? flow::failed : flow::next;
      }
      case node_kind::if_node: {
        bool holds;
        if (n.pipe.vars.empty()) {
          holds = test(n.pipe.body, dot, f);
        } else {
          scratch_value scratch;
          holds = truthy(pipe_value(n.pipe, dot, f, scratch));
        }
        if (failed_) return flow::failed;
        return run_list(holds ? n.body : n.else_body, dot, f);
      }
      case node_kind::with_node: {
        // The usual {{with .Field}}: read in place, without a call of eval.
        if (n.pipe.vars.empty() && !n.copy_value && n.pipe.body.kind == expr_kind::field) {
          if (const value* kept = kept_field(n.pipe.body, dot, f))
            return truthy(*kept) ? run_list(n.body, *kept, f) : run_list(n.else_body, dot, f);
        }
        scratch_value scratch;
        const value& v = pipe_value(n.pipe, dot, f, scratch);
        if (failed_) return flow::failed;
        if (!truthy(v)) return run_list(n.else_body, dot, f);
        // A computed value is the body's own; a variable's may be reassigned by the body.
        if (scratch.holds(v) || !n.copy_value) return run_list(n.body, v, f);
        value held = v;
        return run_list(n.body, held, f);
      }
      case node_kind::range_node:
        return run_range(n, dot, f);
      case node_kind::call: {
        const template_def* target = resolved_[static_cast<std::size_t>(n.call_id)];
        if (!target) target = n.fallback;
        scratch_value scratch;
        const value* arg = &nil_value;
        if (n.has_pipe) {
          arg = &eval(n.pipe.body, dot, f, scratch);
          if (failed_) return flow::failed;
        }
        return call(*target, *arg, &f, n.line) ? flow::next : flow::failed;
      }
      case node_kind::break_node:
        return flow::break_loop;
      case node_kind::continue_node:
        return flow::continue_loop;
    }
    return flow::next;
  }

  // One iteration; false when the loop ends here.
  bool iterate(const node& n, const value* key, const value& element, frame& f, flow& result) {
    if (n.pipe.vars.size() == 1) {
      f.slots[n.pipe.vars[0]].refer(element);
    } else if (n.pipe.vars.size() == 2) {
      f.slots[n.pipe.vars[0]].refer(*key);
      f.slots[n.pipe.vars[1]].refer(element);
    }
    flow r = run_list(n.body, element, f);
    if (r == flow::failed || r == flow::break_loop) {
      result = r == flow::failed ? flow::failed : flow::next;
      return false;
    }
    return true;
  }

  flow run_range(const node& n, const value& dot, frame& f) {
    scratch_value scratch;
    const value& v = eval(n.pipe.body, dot, f, scratch);
    if (failed_) return flow::failed;
    // Keeps the collection alive while the body reassigns the variable it lives in.
    value held;
    const value& collection = scratch.holds(v) || !n.copy_value ? v : (held = v);
    flow result = flow::next;
    if (const list* l = collection.if_list()) {
      if (l->empty()) return run_list(n.else_body, dot, f);
      value index;
      for (std::size_t i = 0; i < l->size(); ++i) {
        if (n.pipe.vars.size() == 2) index = static_cast<std::int64_t>(i);
        if (!iterate(n, &index, (*l)[i], f, result)) break;
      }
    } else if (const map* m = collection.if_map()) {
      if (m->empty()) return run_list(n.else_body, dot, f);
      value key;
      for (const auto& [k, e] : *m) {
        if (n.pipe.vars.size() == 2) key = k;
        if (!iterate(n, &key, e, f, result)) break;
      }
    } else if (collection.is_null()) {
      return run_list(n.else_body, dot, f);
    } else {
      fail(f, n.line, "range can't iterate over " + std::string(kind_name(collection)));
      return flow::failed;
    }
    return result;
  }

  // The truth of a condition that no variable keeps: comparisons, not, and and or decide it
  // from their operands as they lie, building neither copies of them nor a value of their
  // own. Operands are evaluated in the order, and up to the one, that eval would.
  bool test(const expr& e, const value& dot, frame& f) {
    const builtin* b = e.kind == expr_kind::call ? e.builtin_def : nullptr;
    if (b && b->test2 && e.args.size() == 2) {
      scratch_value a_scratch, b_scratch;
      const value& a = eval(e.args[0], dot, f, a_scratch);
      if (failed_) return false;
      const value& other = eval(e.args[1], dot, f, b_scratch);
      if (failed_) return false;
      std::string error;
      const std::optional<bool> holds = b->test2(a, other, error);
      if (!holds) return fail(f, e.line, "error calling " + e.name + ": " + error);
      return *holds;
    }
    if (b && b->kind == builtin_kind::not_op) return !test(e.args[0], dot, f) && !failed_;
    if (b && (b->kind == builtin_kind::and_op || b->kind == builtin_kind::or_op)) {
      const bool is_and = b->kind == builtin_kind::and_op;
      for (const expr& operand : e.args) {
        const bool holds = test(operand, dot, f);
        if (failed_) return false;
        if (holds != is_and) return holds;
      }
      return is_and;
    }
    scratch_value scratch;
    const value& v = eval(e, dot, f, scratch);
    return !failed_ && truthy(v);
  }

  const value& eval(const expr& e, const value& dot, frame& f, value& scratch) {
    switch (e.kind) {
      case expr_kind::dot:
        return dot;
      case expr_kind::root:
        return *f.root;
      case expr_kind::variable:
        return f.slots[e.slot].get();
      case expr_kind::literal:
        return e.literal;
      case expr_kind::field:
        if (const value* kept = kept_field(e, dot, f)) return *kept;
        return eval_field(e, dot, f, scratch);
      case expr_kind::call:
        return eval_call(e, dot, f, scratch);
    }
    return nil_value;
  }

  // Most fields a page reads: one name, read from the dot, $ or a variable when that is a
  // record of the type whose place for the name is remembered. Null for every other field,
  // which eval_field then reads.
  static const value* kept_field(const expr& e, const value& dot, const frame& f) {
    if (e.fields.size() != 1) return nullptr;
    const value* base = &dot;
    if (e.base) {
      if (e.base->kind == expr_kind::root)
        base = f.root;
      else if (e.base->kind == expr_kind::variable)
        base = &f.slots[e.base->slot].get();
      else
        return nullptr;
    }
    const record* r = base->if_record();
    return r ? e.fields[0].place.find(*r) : nullptr;
  }

  const value& eval_field(const expr& e, const value& dot, frame& f, value& scratch) {
    const value* current = e.base ? &eval(*e.base, dot, f, scratch) : &dot;
    if (failed_) return nil_value;
    for (const field_step& step : e.fields) {
      const std::string& name = step.name;
      if (const map* m = current->if_map()) {
        const value* entry = find_entry(*m, name);
        current = entry ? entry : &nil_value;
      } else if (const record* r = current->if_record()) {
        if (const value* kept = step.place.find(*r)) {
          current = kept;
          continue;
        }
        const value* found = find_field(*r, name, scratch);
        if (!found) {
          fail(f, e.line, std::string(r->type_name()) + " has no field " + name);
          return nil_value;
        }
        // A computed field may have replaced the record that scratch held.
        if (found != &scratch) step.place.remember(*r, name);
        current = found;
      } else if (current->is_null()) {
        return nil_value;
      } else {
        fail(f, e.line, "can't read field " + name + " of " + std::string(kind_name(*current)));
        return nil_value;
      }
    }
    return *current;
  }

  const value& eval_call(const expr& e, const value& dot, frame& f, value& scratch) {
    if (e.builtin_def) {
      switch (e.builtin_def->kind) {
        case builtin_kind::plain:
        case builtin_kind::not_op:
          break;
        case builtin_kind::and_op:
        case builtin_kind::or_op:
          return eval_logic(e, dot, f, scratch);
        case builtin_kind::index_op:
          return eval_index(e, dot, f, scratch);
      }
    }
    if (e.args.size() != 1) return invoke_copied(e, dot, f, scratch);
    // One argument needs no copy: the function reads it where it is.
    if (e.args[0].kind == expr_kind::dot)
      return invoke(e, std::span<const value>(&dot, 1), f, scratch);
    scratch_value arg_scratch;
    const value& arg = eval(e.args[0], dot, f, arg_scratch);
    if (failed_) return nil_value;
    return invoke(e, std::span<const value>(&arg, 1), f, scratch);
  }

  // and/or: the operands in turn up to the deciding one, which is the result.
  const value& eval_logic(const expr& e, const value& dot, frame& f, value& scratch) {
    bool is_and = e.builtin_def->kind == builtin_kind::and_op;
    for (std::size_t i = 0; i < e.args.size(); ++i) {
      const value& v = eval(e.args[i], dot, f, scratch);
      if (failed_) return nil_value;
      if (truthy(v) != is_and || i + 1 == e.args.size()) return v;
    }
    return nil_value;
  }

  // index: the result is the element where it lives (inside scratch when the collection was
  // computed); only a field that a record computes is built. Every operand is evaluated
  // before the first step, as for any function.
  const value& eval_index(const expr& e, const value& dot, frame& f, value& scratch) {
    const value* current = &eval(e.args[0], dot, f, scratch);
    if (failed_) return nil_value;
    if (e.args.size() == 2) {  // the usual single key needs no list of keys
      scratch_value key_scratch;
      const value& key = eval(e.args[1], dot, f, key_scratch);
      if (failed_ || !index_into(e, f, current, key, scratch)) return nil_value;
      return *current;
    }
    const std::size_t n = e.args.size() - 1;
    value_buffer<inline_args> key_scratch(n);
    small_buffer<const value*, inline_args> keys(n);
    for (std::size_t i = 0; i < n; ++i) {
      keys[i] = &eval(e.args[i + 1], dot, f, key_scratch[i]);
      if (failed_) return nil_value;
    }
    for (std::size_t i = 0; i < n; ++i)
      if (!index_into(e, f, current, *keys[i], scratch)) return nil_value;
    return *current;
  }

  // One step of index from current, which then points at the element; false on an error.
  bool index_into(const expr& e, frame& f, const value*& current, const value& key,
                  value& scratch) {
    std::string error;
    value computed;
    current = index_step(*current, key, computed, error);
    if (!current) return fail(f, e.line, "error calling " + e.name + ": " + error);
    if (current == &computed) {
      scratch = std::move(computed);
      current = &scratch;
    }
    return true;
  }

  // Several arguments are copied next to each other.
  const value& invoke_copied(const expr& e, const value& dot, frame& f, value& scratch) {
    value_buffer<inline_args> args(e.args.size());
    for (std::size_t i = 0; i < e.args.size(); ++i) {
      const value& v = eval(e.args[i], dot, f, args[i]);
      if (failed_) return nil_value;
      assign(args[i], v);
    }
    return invoke(e, std::span<const value>(args.data(), e.args.size()), f, scratch);
  }

  const value& invoke(const expr& e, std::span<const value> args, frame& f, value& scratch) {
    std::string error;
    auto run = [&] {
      return e.table_fn ? (*e.table_fn)(args, error) : e.builtin_def->fn(args, error);
    };
    if (scratch.is_null()) {
      // The usual case: the result is built in scratch itself rather than moved there.
      std::destroy_at(&scratch);
      try {
        std::construct_at(&scratch, run());
      } catch (...) {
        std::construct_at(&scratch);
        throw;
      }
    } else {
      scratch = run();
    }
    if (!error.empty()) {
      fail(f, e.line, "error calling " + e.name + ": " + error);
      return nil_value;
    }
    return scratch;
  }

  const std::vector<const template_def*>& resolved_;
  output_buffer out_;
  std::string error_;
  bool failed_ = false;
  int calls_ = 0;
  int depth_ = 0;
};

}  // namespace

std::string execute(const template_def& entry, const std::vector<const template_def*>& resolved,
                    const value& data, std::string& out) {
  return executor(resolved, out).run(entry, data);
}

}  // namespace platform::tmpl::detail
