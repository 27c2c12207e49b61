// One table of store cases, each run against a new SQLite database and a new database of the
// test's PostgreSQL cluster.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <tuple>

#include "store/export_json.hpp"
#include "tests/integration/store/databases.hpp"

namespace store_test {
namespace {

using store::error_kind;
using store::item_kind;

// A graph with a number of boxes, told apart from others of as many boxes by its mark.
std::string graph(int boxes, const std::string& mark = "") {
  // The mark goes in unescaped, so a name with angle brackets or quotes gives text that is not
  // well-formed XML. The cases use graphs only as text to store and compare.
  std::string xml = "<mxGraphModel mark=\"" + mark + "\"><root>";
  for (int i = 0; i < boxes; ++i) xml += "<mxCell id=\"" + std::to_string(i) + "\"/>";
  return xml + "</root></mxGraphModel>";
}

// The name is also the mark of the graph, so a case can rebuild the first version as graph(boxes,
// name). A failure throws because GoogleTest's ASSERT macros work only in functions that return
// void.
store::workflow_summary created(store::work_store& s, const store::account_key& who,
                                const std::string& name, int boxes = 1) {
  auto made = await(s.create_workflow(who, name, graph(boxes, name), boxes));
  if (!made) throw std::runtime_error(made.error().message);
  return made.value();
}

// Keeps the order in which the store lists the items. A kind without a group gives an empty list,
// just as a group without items would.
std::vector<std::string> record_ids(const store::workspace& w, item_kind kind) {
  std::vector<std::string> ids;
  for (const auto& group : w)
    if (group.kind == kind)
      for (const auto& item : group.items) ids.push_back(item.record_id);
  return ids;
}

// Keeps the store's order, so the comparisons below also check that the newest version comes
// first.
std::vector<std::int64_t> version_numbers(const store::workflow_detail& d) {
  std::vector<std::int64_t> numbers;
  for (const auto& v : d.versions) numbers.push_back(v.number);
  return numbers;
}

// The values are positional: versions kept per workflow, then the account's workflows, versions
// and bytes. Swapping two of them would still compile.
store::limits limits_of(std::int64_t kept, std::int64_t workflows, std::int64_t versions,
                        std::int64_t bytes) {
  return {kept, workflows, versions, bytes};
}

// The run member is a plain function pointer, so the lambdas in the table cannot capture anything.
// They return void, which lets them use ASSERT macros.
struct store_case {
  const char* name;
  store::limits limits;
  // Runs the case on a store of a new database; the setting names the database.
  void (*run)(store::work_store& s, const std::string& database);
};

// The name of an entry becomes part of a GoogleTest name, so it must be unique and made of
// letters, digits and underscores. An entry with {} for its limits runs with the defaults of
// store::limits.
const store_case cases[] = {
    {"workspace_add_twice_says_already_there_and_lists_by_kind",
     {},
     [](store::work_store& s, const std::string&) {
       EXPECT_EQ(await(s.add_item(alice, item_kind::storage, "s-1")).value(),
                 store::workspace_add::added);
       EXPECT_EQ(await(s.add_item(alice, item_kind::data, "d-1")).value(),
                 store::workspace_add::added);
       EXPECT_EQ(await(s.add_item(alice, item_kind::data, "d-2")).value(),
                 store::workspace_add::added);
       EXPECT_EQ(await(s.add_item(alice, item_kind::data, "d-2")).value(),
                 store::workspace_add::already_there);
       // One id under two kinds is two items.
       EXPECT_EQ(await(s.add_item(alice, item_kind::computing, "d-2")).value(),
                 store::workspace_add::added);
       auto w = await(s.list_workspace(alice));
       ASSERT_TRUE(w) << w.error().message;
       // Four items make three groups, since two of them are data. The kind datacenter has no
       // items and gets no group.
       ASSERT_EQ(w->size(), 3u);
       // The storage item was added first but its group comes last: groups follow a fixed order of
       // kinds, not the order of adding.
       EXPECT_EQ((*w)[0].kind, item_kind::computing);
       EXPECT_EQ((*w)[1].kind, item_kind::data);
       EXPECT_EQ((*w)[2].kind, item_kind::storage);
       EXPECT_EQ(record_ids(*w, item_kind::data), (std::vector<std::string>{"d-1", "d-2"}));
       // Five adds, four items: the repeated d-2 is not counted twice.
       EXPECT_EQ(await(s.counts(alice))->workspace_items, 4);
     }},
    {"workspace_lists_each_kind_in_the_order_of_adding_not_of_ids",
     {},
     [](store::work_store& s, const std::string&) {
       for (const char* id : {"d-9", "d-10", "d-1"})
         ASSERT_TRUE(await(s.add_item(alice, item_kind::data, id)));
       // An item of another kind in between must not turn up among the data items.
       ASSERT_TRUE(await(s.add_item(alice, item_kind::computing, "c-1")));
       // Taken out and added again: the newest of its kind.
       ASSERT_TRUE(await(s.remove_item(alice, item_kind::data, "d-9")));
       ASSERT_TRUE(await(s.add_item(alice, item_kind::data, "d-9")));
       auto w = await(s.list_workspace(alice));
       ASSERT_TRUE(w) << w.error().message;
       // Sorted as text the ids would read d-1, d-10, d-9, and by number d-1, d-9, d-10. The
       // expected list matches neither, so only the order of adding can produce it.
       EXPECT_EQ(record_ids(*w, item_kind::data), (std::vector<std::string>{"d-10", "d-1", "d-9"}));
       EXPECT_EQ(record_ids(*w, item_kind::computing), std::vector<std::string>{"c-1"});
     }},
    {"workspace_remove_and_clear_touch_only_their_account",
     {},
     [](store::work_store& s, const std::string&) {
       // The three accounts hold the same two ids, so a statement that forgot to filter by account
       // would show in the counts of the others. alice_elsewhere differs from alice in the issuer
       // alone.
       for (const auto* who : {&alice, &bob, &alice_elsewhere}) {
         ASSERT_TRUE(await(s.add_item(*who, item_kind::data, "d-1")));
         ASSERT_TRUE(await(s.add_item(*who, item_kind::datacenter, "c-1")));
       }
       EXPECT_TRUE(await(s.remove_item(alice, item_kind::data, "d-1")));
       // Removing what is no longer there is an error, unlike adding what is already there, which
       // succeeds with already_there.
       auto again = await(s.remove_item(alice, item_kind::data, "d-1"));
       ASSERT_FALSE(again);
       EXPECT_EQ(again.error().kind, error_kind::not_found);
       EXPECT_EQ(record_ids(*await(s.list_workspace(alice)), item_kind::datacenter),
                 std::vector<std::string>{"c-1"});
       EXPECT_EQ(record_ids(*await(s.list_workspace(alice)), item_kind::data),
                 std::vector<std::string>{});
       // The call returns how many items it removed.
       EXPECT_EQ(await(s.clear_workspace(bob)).value(), 2);
       EXPECT_TRUE(await(s.list_workspace(bob))->empty());
       EXPECT_EQ(await(s.counts(alice_elsewhere))->workspace_items, 2);
       // Two items less the one removed; clearing bob's workspace took nothing from alice.
       EXPECT_EQ(await(s.counts(alice))->workspace_items, 1);
       // An account the store never saw has an empty workspace, and nothing to remove.
       store::account_key stranger{"https://id.example", "carol"};
       EXPECT_TRUE(await(s.list_workspace(stranger))->empty());
       // Reading an unknown account succeeds with an empty list, but removing from it fails in the
       // same way as removing an unknown item.
       EXPECT_EQ(await(s.remove_item(stranger, item_kind::data, "d-1")).error().kind,
                 error_kind::not_found);
     }},
    {"bad_arguments_are_invalid_and_change_nothing",
     {},
     [](store::work_store& s, const std::string&) {
       EXPECT_EQ(await(s.add_item(alice, item_kind::data, "")).error().kind, error_kind::invalid);
       EXPECT_EQ(await(s.add_item({"", "x"}, item_kind::data, "d")).error().kind,
                 error_kind::invalid);
       EXPECT_EQ(await(s.create_workflow(alice, "", graph(1), 1)).error().kind,
                 error_kind::invalid);
       // One name of 201 characters is refused, so the longest name allowed is 200 characters or
       // fewer.
       EXPECT_EQ(await(s.create_workflow(alice, std::string(201, 'n'), graph(1), 1)).error().kind,
                 error_kind::invalid);
       EXPECT_EQ(await(s.create_workflow(alice, "w", "", 0)).error().kind, error_kind::invalid);
       EXPECT_EQ(await(s.create_workflow(alice, "w", graph(1), -1)).error().kind,
                 error_kind::invalid);
       // Text that is not UTF-8, or holds a NUL, is refused alike by both databases.
       EXPECT_EQ(await(s.create_workflow(alice, "caf\xe9", graph(1), 1)).error().kind,
                 error_kind::invalid);
       // The byte FF occurs nowhere in UTF-8. Here it follows a valid graph, so the text has to be
       // checked to its end.
       EXPECT_EQ(await(s.create_workflow(alice, "w", graph(1) + "\xff", 1)).error().kind,
                 error_kind::invalid);
       // The length 4 is given because a string built from the literal alone would end at the NUL
       // and hold just d, a valid id.
       EXPECT_EQ(await(s.add_item(alice, item_kind::data, std::string("d\0-1", 4))).error().kind,
                 error_kind::invalid);
       // C0 AF is an overlong form of the slash, which UTF-8 forbids although the bytes look like
       // a two-byte sequence.
       EXPECT_EQ(await(s.sign_in({"https://id.example", "\xc0\xaf"}, "a@b")).error().kind,
                 error_kind::invalid);
       // A read refuses a malformed key too, instead of treating it as an account it does not
       // know.
       EXPECT_EQ(await(s.list_workflows({"https://id.example", "\xc0\xaf"})).error().kind,
                 error_kind::invalid);
       auto w = created(s, alice, "kept");
       EXPECT_EQ(await(s.rename_workflow(alice, w.id, "")).error().kind, error_kind::invalid);
       EXPECT_EQ(await(s.get_workflow(alice, w.id))->summary.name, "kept");
       // Only the workflow named kept exists, so none of the refused creates above left a row
       // behind.
       EXPECT_EQ(await(s.list_workflows(alice))->size(), 1u);
       EXPECT_EQ(await(s.counts(alice))->workspace_items, 0);
     }},
    {"workflows_create_list_rename_newest_saved_first",
     {},
     [](store::work_store& s, const std::string&) {
       auto first = created(s, alice, "First box", 3);
       EXPECT_EQ(first.current_version, 1);
       EXPECT_EQ(first.boxes, 3);
       // Creating a workflow saves its first version, so both times start out equal.
       EXPECT_EQ(first.created, first.saved);
       auto second = created(s, alice, "Untitled");
       created(s, bob, "Bob's");
       // Saving moves the older workflow to the front of the list. The rename that follows must
       // not count as a save, or the second workflow would lead instead.
       ASSERT_TRUE(await(s.save_version(alice, first.id, 1, graph(4), 4)));
       ASSERT_TRUE(await(s.rename_workflow(alice, second.id, "Renamed")));
       auto listed = await(s.list_workflows(alice));
       ASSERT_TRUE(listed);
       ASSERT_EQ(listed->size(), 2u);
       EXPECT_EQ((*listed)[0].id, first.id);  // saved last
       EXPECT_EQ((*listed)[0].boxes, 4);
       EXPECT_EQ((*listed)[0].current_version, 2);
       EXPECT_EQ((*listed)[1].name, "Renamed");
       // Not a strict comparison: both saves can fall on the same reading of the clock.
       EXPECT_GE((*listed)[0].saved, (*listed)[1].saved);
       // Bob's workflow is not in alice's count.
       EXPECT_EQ(await(s.counts(alice))->workflows, 2);
     }},
    {"another_accounts_workflow_is_not_found",
     {},
     [](store::work_store& s, const std::string&) {
       auto w = created(s, alice, "Alice's");
       // Neither account has stored anything yet, so these calls also cover keys the store has
       // never seen. They answer as for an id that does not exist, which tells the caller nothing
       // about the workflow.
       for (const auto* who : {&bob, &alice_elsewhere}) {
         EXPECT_EQ(await(s.get_workflow(*who, w.id)).error().kind, error_kind::not_found);
         EXPECT_EQ(await(s.open_version(*who, w.id, std::nullopt)).error().kind,
                   error_kind::not_found);
         EXPECT_EQ(await(s.rename_workflow(*who, w.id, "mine")).error().kind,
                   error_kind::not_found);
         // Base 1 is the current version, so a store that compared versions before checking the
         // owner would save here instead of answering not_found.
         EXPECT_EQ(await(s.save_version(*who, w.id, 1, graph(2), 2)).error().kind,
                   error_kind::not_found);
         EXPECT_EQ(await(s.revert_workflow(*who, w.id, 1)).error().kind, error_kind::not_found);
         EXPECT_EQ(await(s.duplicate_workflow(*who, w.id, "copy")).error().kind,
                   error_kind::not_found);
         EXPECT_EQ(await(s.delete_workflow(*who, w.id)).error().kind, error_kind::not_found);
       }
       created(s, bob, "Bob's own");  // bob has an account now: still not found
       EXPECT_EQ(await(s.delete_workflow(bob, w.id)).error().kind, error_kind::not_found);
       auto still = await(s.get_workflow(alice, w.id));
       ASSERT_TRUE(still);
       EXPECT_EQ(still->summary.name, "Alice's");
       // The refused save and revert would each have added a version 2.
       EXPECT_EQ(version_numbers(*still), std::vector<std::int64_t>{1});
     }},
    {"duplicate_starts_from_the_current_version",
     {},
     [](store::work_store& s, const std::string&) {
       auto w = created(s, alice, "Original", 1);
       // Makes version 2 with five boxes, so that a copy taken from version 1 by mistake would
       // show one box.
       ASSERT_TRUE(await(s.save_version(alice, w.id, 1, graph(5, "latest"), 5)));
       auto copy = await(s.duplicate_workflow(alice, w.id, "Original (copy)"));
       ASSERT_TRUE(copy) << copy.error().message;
       EXPECT_NE(copy->id, w.id);
       EXPECT_EQ(copy->name, "Original (copy)");
       // The copy has a history of its own that starts at 1, although its graph came from version
       // 2 of the original.
       EXPECT_EQ(copy->current_version, 1);
       EXPECT_EQ(copy->boxes, 5);
       EXPECT_EQ(await(s.open_version(alice, copy->id, std::nullopt))->graph, graph(5, "latest"));
       // Saving the copy leaves the original alone.
       ASSERT_TRUE(await(s.save_version(alice, copy->id, 1, graph(6), 6)));
       // Still 2: the numbers of the two workflows advance separately.
       EXPECT_EQ(await(s.get_workflow(alice, w.id))->summary.current_version, 2);
     }},
    {"delete_removes_the_workflow_and_its_versions",
     {},
     [](store::work_store& s, const std::string&) {
       auto gone = created(s, alice, "Gone");
       auto kept = created(s, alice, "Kept");
       // Gives the doomed workflow a second version, so the delete has more than one row to
       // remove.
       ASSERT_TRUE(await(s.save_version(alice, gone.id, 1, graph(2), 2)));
       ASSERT_TRUE(await(s.delete_workflow(alice, gone.id)));
       EXPECT_EQ(await(s.get_workflow(alice, gone.id)).error().kind, error_kind::not_found);
       // Version 1 did exist, so this fails only because the versions are out of reach along with
       // the workflow.
       EXPECT_EQ(await(s.open_version(alice, gone.id, 1)).error().kind, error_kind::not_found);
       EXPECT_EQ(await(s.delete_workflow(alice, gone.id)).error().kind, error_kind::not_found);
       auto listed = await(s.list_workflows(alice));
       ASSERT_EQ(listed->size(), 1u);
       EXPECT_EQ((*listed)[0].id, kept.id);
       // The export carries the versions of the workflows it lists, which shows that the delete
       // left the one version of the other workflow in place.
       auto behind = await(s.export_account(alice));
       ASSERT_EQ(behind->workflows.size(), 1u);
       EXPECT_EQ(behind->workflows[0].versions.size(), 1u);
     }},
    {"versions_open_and_revert",
     {},
     [](store::work_store& s, const std::string&) {
       // The name is the mark of version 1, which the check after the revert relies on.
       auto w = created(s, alice, "History", 1);
       ASSERT_TRUE(await(s.save_version(alice, w.id, 1, graph(2, "two"), 2)));
       ASSERT_TRUE(await(s.save_version(alice, w.id, 2, graph(3, "three"), 3)));
       auto detail = await(s.get_workflow(alice, w.id));
       ASSERT_TRUE(detail);
       EXPECT_EQ(version_numbers(*detail), (std::vector<std::int64_t>{3, 2, 1}));
       // The newest comes first, so index 1 of the versions 3, 2, 1 is version 2.
       EXPECT_EQ(detail->versions[1].boxes, 2);
       // The size recorded is the length of the graph's text in bytes.
       EXPECT_EQ(detail->versions[1].bytes, static_cast<std::int64_t>(graph(2, "two").size()));
       auto old = await(s.open_version(alice, w.id, 2));
       ASSERT_TRUE(old);
       EXPECT_EQ(old->graph, graph(2, "two"));
       EXPECT_EQ(old->info.number, 2);
       EXPECT_EQ(await(s.open_version(alice, w.id, 9)).error().kind, error_kind::not_found);
       auto reverted = await(s.revert_workflow(alice, w.id, 1));
       ASSERT_TRUE(reverted) << reverted.error().message;
       // Reverting does not rewind. With 3 as the current version, going back to 1 adds a version
       // 4 holding the graph and box count of version 1.
       EXPECT_EQ(reverted->current_version, 4);
       EXPECT_EQ(reverted->boxes, 1);
       auto current = await(s.open_version(alice, w.id, std::nullopt));
       EXPECT_EQ(current->graph, graph(1, "History"));
       EXPECT_EQ(current->info.number, 4);
       // Version 3 can still be opened, so a revert can itself be undone.
       EXPECT_EQ(await(s.open_version(alice, w.id, 3))->graph, graph(3, "three"));
       // Version 7 never existed; the numbers end at 4.
       EXPECT_EQ(await(s.revert_workflow(alice, w.id, 7)).error().kind, error_kind::not_found);
     }},
    {"a_save_over_a_newer_version_is_a_conflict_that_names_it",
     {},
     [](store::work_store& s, const std::string&) {
       // Version 1 is the base that both saves below name.
       auto w = created(s, alice, "Two tabs");
       // Both tabs opened version 1; the first save wins.
       ASSERT_TRUE(await(s.save_version(alice, w.id, 1, graph(2, "tab one"), 2)));
       auto late = await(s.save_version(alice, w.id, 1, graph(3, "tab two"), 3));
       ASSERT_FALSE(late);
       EXPECT_EQ(late.error().kind, error_kind::conflict);
       // The error carries the number of the version that got in the way, so the caller can say
       // what to reload.
       EXPECT_EQ(late.error().current_version, 2);
       // A base newer than the current one is no better.
       EXPECT_EQ(await(s.save_version(alice, w.id, 5, graph(3), 3)).error().kind,
                 error_kind::conflict);
       EXPECT_EQ(await(s.open_version(alice, w.id, std::nullopt))->graph, graph(2, "tab one"));
       // Neither refused save took a number: the versions are 2 and 1 without a gap.
       EXPECT_EQ(version_numbers(*await(s.get_workflow(alice, w.id))),
                 (std::vector<std::int64_t>{2, 1}));
       // Reloaded, the second tab saves against the current version.
       EXPECT_EQ(await(s.save_version(alice, w.id, 2, graph(3, "tab two"), 3))->current_version, 3);
     }},
    {"of_concurrent_saves_against_one_version_exactly_one_wins",
     {},
     [](store::work_store& s, const std::string&) {
       auto w = created(s, alice, "Race");
       // await would run the saves one after another. Spawned on one context, they are all under
       // way before the first has to finish.
       boost::asio::io_context context;
       constexpr int tabs = 12;
       // Plain integers are enough, because only this thread runs the context and so the
       // coroutines never touch the counters at the same time.
       int saved = 0, conflicts = 0, others = 0;
       for (int tab = 0; tab < tabs; ++tab)
         boost::asio::co_spawn(
             context,
             [&, tab]() -> boost::asio::awaitable<void> {
               // The tab is captured by value, since the loop variable has changed by the time the
               // coroutine runs. It also marks the graph, which makes the twelve saves differ.
               auto r = co_await s.save_version(alice, w.id, 1, graph(2, std::to_string(tab)), 2);
               if (r)
                 ++saved;
               else if (r.error().kind == error_kind::conflict && r.error().current_version == 2)
                 ++conflicts;
               else
                 ++others;
             },
             boost::asio::detached);
       // Returns when all twelve coroutines have finished, so the counters are final below.
       context.run();
       EXPECT_EQ(saved, 1);
       // The other eleven must be conflicts that name version 2. A busy database or a failed
       // transaction would land in others and fail the case.
       EXPECT_EQ(conflicts, tabs - 1);
       EXPECT_EQ(others, 0);
       EXPECT_EQ(version_numbers(*await(s.get_workflow(alice, w.id))),
                 (std::vector<std::int64_t>{2, 1}));
     }},
    {"only_the_last_versions_are_kept", limits_of(3, 100, 5000, 1 << 20),
     [](store::work_store& s, const std::string&) {
       auto w = created(s, alice, "Long", 1);
       // Bases 1 to 5 make versions 2 to 6. With three kept, each save from version 4 on drops the
       // oldest, which leaves 6, 5 and 4.
       for (std::int64_t base = 1; base < 6; ++base)
         ASSERT_TRUE(await(s.save_version(alice, w.id, base, graph(1, std::to_string(base)), 1)));
       EXPECT_EQ(version_numbers(*await(s.get_workflow(alice, w.id))),
                 (std::vector<std::int64_t>{6, 5, 4}));
       // Version 3 was dropped by the last save and now looks like a number that never existed.
       EXPECT_EQ(await(s.open_version(alice, w.id, 3)).error().kind, error_kind::not_found);
       EXPECT_EQ(await(s.revert_workflow(alice, w.id, 2)).error().kind, error_kind::not_found);
       // Version 4 is the oldest one kept. Reverting to it makes version 7, which pushes 4 itself
       // out, so its graph has to be copied before the old versions are dropped.
       EXPECT_EQ(await(s.revert_workflow(alice, w.id, 4))->current_version, 7);
       EXPECT_EQ(version_numbers(*await(s.get_workflow(alice, w.id))),
                 (std::vector<std::int64_t>{7, 6, 5}));
     }},
    {"the_workflow_limit_stops_create_and_duplicate", limits_of(50, 2, 5000, 1 << 20),
     [](store::work_store& s, const std::string&) {
       auto one = created(s, alice, "One");
       // The second workflow reaches the limit of 2.
       created(s, alice, "Two");
       auto third = await(s.create_workflow(alice, "Three", graph(1), 1));
       ASSERT_FALSE(third);
       EXPECT_EQ(third.error().kind, error_kind::limit);
       EXPECT_EQ(third.error().limit, store::which_limit::workflows);
       // A duplicate counts as a new workflow and meets the same limit as a create.
       EXPECT_EQ(await(s.duplicate_workflow(alice, one.id, "One (copy)")).error().limit,
                 store::which_limit::workflows);
       EXPECT_EQ(await(s.list_workflows(alice))->size(), 2u);
       // The limit is each account's own.
       EXPECT_TRUE(await(s.create_workflow(bob, "Bob's", graph(1), 1)));
       // Brings alice back to one workflow. The limit applies to what exists now, not to how many
       // were ever made.
       ASSERT_TRUE(await(s.delete_workflow(alice, one.id)));
       EXPECT_TRUE(await(s.create_workflow(alice, "Three", graph(1), 1)));
     }},
    {"the_version_limit_counts_every_workflow_of_the_account", limits_of(50, 10, 3, 1 << 20),
     [](store::work_store& s, const std::string&) {
       auto a = created(s, alice, "A");
       created(s, alice, "B");
       // A now has two versions and B has one, which reaches the account's limit of 3.
       ASSERT_TRUE(await(s.save_version(alice, a.id, 1, graph(2), 2)));
       // A alone would have only three versions after this save. It is refused because B's version
       // counts too.
       auto over = await(s.save_version(alice, a.id, 2, graph(3), 3));
       ASSERT_FALSE(over);
       EXPECT_EQ(over.error().kind, error_kind::limit);
       EXPECT_EQ(over.error().limit, store::which_limit::versions);
       // Two of ten workflows exist, so the workflow limit is far off. The create fails because a
       // new workflow needs a first version, the account's fourth.
       EXPECT_EQ(await(s.create_workflow(alice, "C", graph(1), 1)).error().limit,
                 store::which_limit::versions);
       // Nothing of the refused writes stays.
       auto detail = await(s.get_workflow(alice, a.id));
       // The number and box count are those of the last accepted save, so a refused save leaves
       // the workflow's own row unchanged as well.
       EXPECT_EQ(detail->summary.current_version, 2);
       EXPECT_EQ(detail->summary.boxes, 2);
       EXPECT_EQ(version_numbers(*detail), (std::vector<std::int64_t>{2, 1}));
       EXPECT_EQ(await(s.list_workflows(alice))->size(), 2u);
     }},
    {"the_byte_limit_counts_every_version_kept", limits_of(50, 10, 100, 1000),
     [](store::work_store& s, const std::string&) {
       // Two graphs of 450 bytes make 900 of the 1000 allowed; a third would make 1350.
       const std::string half(450, 'x');
       auto w = await(s.create_workflow(alice, "Big", half, 1));
       ASSERT_TRUE(w);
       ASSERT_TRUE(await(s.save_version(alice, w->id, 1, half, 1)));
       auto over = await(s.save_version(alice, w->id, 2, half, 1));
       ASSERT_FALSE(over);
       EXPECT_EQ(over.error().kind, error_kind::limit);
       EXPECT_EQ(over.error().limit, store::which_limit::bytes);
       // The refused save did not advance the version.
       EXPECT_EQ(await(s.get_workflow(alice, w->id))->summary.current_version, 2);
       // Bytes freed by a delete count again.
       ASSERT_TRUE(await(s.delete_workflow(alice, w->id)));
       // This graph has 900 bytes. It fits only if the delete gave back the 900 of the first
       // workflow; otherwise the total would be 1800.
       EXPECT_TRUE(await(s.create_workflow(alice, "Big again", half + half, 1)));
     }},
    {"versions_dropped_beyond_those_kept_free_their_count_and_bytes", limits_of(2, 10, 3, 1000),
     [](store::work_store& s, const std::string&) {
       const std::string half(450, 'x');
       // From the save over version 2 on, 900 bytes are kept and 450 arrive. The sum of 1350 is
       // over the limit of 1000, so the store must take off the version it drops before it judges
       // the total.
       auto w = await(s.create_workflow(alice, "Kept two", half, 1));
       ASSERT_TRUE(w);
       // Two versions of 450 bytes are kept at any time: each save fits.
       for (std::int64_t base = 1; base <= 6; ++base)
         ASSERT_TRUE(await(s.save_version(alice, w->id, base, half, 1))) << "over version " << base;
       // A second workflow takes the third version and the last room.
       EXPECT_TRUE(await(s.create_workflow(alice, "Small", "<mxGraphModel/>", 0)));
       // Two versions of the first workflow and one of Small reach the limit of 3. The bytes would
       // still fit, 900 and twice 15 being 930, so the error has to name the versions.
       EXPECT_EQ(await(s.create_workflow(alice, "One more", "<mxGraphModel/>", 0)).error().limit,
                 store::which_limit::versions);
     }},
    {"delete_my_data_removes_everything_of_the_account_only",
     {},
     [](store::work_store& s, const std::string& database) {
       ASSERT_TRUE(await(s.sign_in(alice, "alice@example.org")));
       ASSERT_TRUE(await(s.add_item(alice, item_kind::data, "d-1")));
       auto w = created(s, alice, "Mine");
       ASSERT_TRUE(await(s.save_version(alice, w.id, 1, graph(2), 2)));
       // Bob stores an item with the same id, which must survive the delete of alice's.
       ASSERT_TRUE(await(s.add_item(bob, item_kind::data, "d-1")));
       auto bobs = created(s, bob, "Bob's");
       ASSERT_TRUE(await(s.delete_account(alice)));
       EXPECT_TRUE(await(s.list_workspace(alice))->empty());
       EXPECT_TRUE(await(s.list_workflows(alice))->empty());
       EXPECT_EQ(await(s.get_workflow(alice, w.id)).error().kind, error_kind::not_found);
       // An export of a missing account is an error, while the lists above answer with nothing in
       // them.
       EXPECT_EQ(await(s.export_account(alice)).error().kind, error_kind::not_found);
       EXPECT_EQ(await(s.delete_account(alice)).error().kind, error_kind::not_found);
       EXPECT_EQ(record_ids(*await(s.list_workspace(bob)), item_kind::data),
                 std::vector<std::string>{"d-1"});
       EXPECT_EQ(await(s.get_workflow(bob, bobs.id))->summary.name, "Bob's");
       // Nothing of alice's is left behind the store's calls either.
       auto c = connect(database);
       // The one account left is bob's. The reads above for alice must not have made her account
       // again.
       EXPECT_EQ(c->run("SELECT count(*) FROM accounts").front().integer(0), 1);
       // Looks for rows whose account is gone. The store's own calls start from an account and
       // could not show them.
       for (const char* table : {"workspace_items", "workflows", "workflow_versions"})
         EXPECT_EQ(c->run("SELECT count(*) FROM " + std::string(table) +
                          " WHERE account_id NOT IN (SELECT id FROM accounts)")
                       .front()
                       .integer(0),
                   0)
             << table;
     }},
    {"export_has_the_workspace_and_every_version",
     {},
     [](store::work_store& s, const std::string&) {
       ASSERT_TRUE(await(s.sign_in(alice, "alice@example.org")));
       ASSERT_TRUE(await(s.add_item(alice, item_kind::data, "d-1")));
       ASSERT_TRUE(await(s.add_item(alice, item_kind::storage, "s-1")));
       auto first = created(s, alice, "First", 1);
       ASSERT_TRUE(await(s.save_version(alice, first.id, 1, graph(2, "v2"), 2)));
       // The name holds characters that are special in XML and JSON, to show that it comes through
       // the export unchanged.
       created(s, alice, "Second <&\"quoted\">", 4);
       created(s, bob, "Not alice's");
       auto all = await(s.export_account(alice));
       ASSERT_TRUE(all) << all.error().message;
       EXPECT_EQ(all->who.email, "alice@example.org");
       auto json = store::export_json(*all);
       const auto& o = json.as_object();
       EXPECT_EQ(o.at("account").at("subject"), "alice");
       EXPECT_EQ(o.at("account").at("issuer"), "https://id.example");
       const auto& items = o.at("workspace").as_array();
       ASSERT_EQ(items.size(), 2u);
       // The items follow the order of kinds, data before storage.
       EXPECT_EQ(items[0].at("kind"), "data");
       EXPECT_EQ(items[1].at("id"), "s-1");
       EXPECT_EQ(items[1].at("added").as_string().size(), 24u);  // 2027-01-04T07:34:47.123Z
       const auto& workflows = o.at("workflows").as_array();
       ASSERT_EQ(workflows.size(), 2u);
       // Second was saved last and would lead in list_workflows. The export starts with First
       // instead, so the two orders must not be confused.
       EXPECT_EQ(workflows[0].at("name"), "First");
       EXPECT_EQ(workflows[0].at("current_version"), 2);
       const auto& versions = workflows[0].at("versions").as_array();
       ASSERT_EQ(versions.size(), 2u);
       // Versions run from the oldest to the newest here, the reverse of what get_workflow gives.
       EXPECT_EQ(versions[0].at("graph").as_string(), graph(1, "First"));
       EXPECT_EQ(versions[1].at("graph").as_string(), graph(2, "v2"));
       EXPECT_EQ(versions[1].at("boxes"), 2);
       EXPECT_EQ(workflows[1].at("name"), "Second <&\"quoted\">");
       // What it writes reads back as the same document.
       EXPECT_EQ(boost::json::parse(boost::json::serialize(json)), json);
     }},
    {"sign_in_keeps_the_account_and_updates_its_address",
     {},
     [](store::work_store& s, const std::string&) {
       auto first = await(s.sign_in(alice, "old@example.org"));
       ASSERT_TRUE(first);
       ASSERT_TRUE(await(s.add_item(alice, item_kind::data, "d-1")));
       // The same issuer and subject with another address is the same account, so the id and time
       // of creation stay and only the address changes.
       auto again = await(s.sign_in(alice, "new@example.org"));
       ASSERT_TRUE(again);
       EXPECT_EQ(again->id, first->id);
       EXPECT_EQ(again->created, first->created);
       EXPECT_EQ(await(s.export_account(alice))->who.email, "new@example.org");
       EXPECT_EQ(await(s.counts(alice))->workspace_items, 1);
       // Same subject and same address at another issuer, yet another account: the address plays
       // no part in telling accounts apart.
       EXPECT_NE(await(s.sign_in(alice_elsewhere, "new@example.org"))->id, first->id);
     }},
    {"the_language_chosen_comes_back_at_each_sign_in",
     {},
     [](store::work_store& s, const std::string&) {
       EXPECT_EQ(await(s.sign_in(alice, "alice@example.org"))->language, "");
       ASSERT_TRUE(await(s.set_language(alice, "fr")));
       ASSERT_TRUE(await(s.add_item(alice, item_kind::data, "d-1")));
       // A later sign-in passes only the address and must not reset the language.
       auto again = await(s.sign_in(alice, "alice@example.org"));
       ASSERT_TRUE(again) << again.error().message;
       EXPECT_EQ(again->language, "fr");
       // A second choice replaces the first.
       ASSERT_TRUE(await(s.set_language(alice, "de")));
       EXPECT_EQ(await(s.sign_in(alice, "alice@example.org"))->language, "de");
       EXPECT_EQ(store::export_json(*await(s.export_account(alice))).at("account").at("language"),
                 "de");
       // A choice made before the account's first sign-in makes the account.
       ASSERT_TRUE(await(s.set_language(bob, "fr")));
       // The sign-in finds the account that set_language made and adds the address to it, which
       // the export below shows.
       auto first = await(s.sign_in(bob, "bob@example.org"));
       EXPECT_EQ(first->language, "fr");
       EXPECT_EQ(await(s.export_account(bob))->who.email, "bob@example.org");
       // The choices of alice and bob do not reach an account that shares only alice's subject.
       EXPECT_EQ(await(s.sign_in(alice_elsewhere, "a@example.org"))->language, "");
       // Nothing else of the account changed.
       EXPECT_EQ(await(s.counts(alice))->workspace_items, 1);
       // A text no language tag is refused, and the choice stays.
       for (const std::string& bad :
            {std::string(36, 'a'), std::string("de\x01"), std::string("\xc0\xaf")})
         EXPECT_EQ(await(s.set_language(alice, bad)).error().kind, error_kind::invalid) << bad;
       EXPECT_EQ(await(s.sign_in(alice, "alice@example.org"))->language, "de");
     }},
};

// The parameter is a backend and an index into the table of cases.
class store_cases : public ::testing::TestWithParam<std::tuple<backend, std::size_t>> {};

TEST_P(store_cases, run) {
  auto [b, index] = GetParam();
  const store_case& c = cases[index];
  // A new database for each run lets the cases use fixed names and expect exact counts, in any
  // order.
  std::string database = fresh_database(b);
  auto s = open_store(database, c.limits);
  // The setting goes along so that a case can open a connection of its own and look at the tables
  // directly.
  c.run(*s, database);
}

// Combines both backends with every index of the table, so a new entry runs on each without
// further registration.
INSTANTIATE_TEST_SUITE_P(all, store_cases,
                         ::testing::Combine(::testing::Values(backend::sqlite, backend::postgresql),
                                            ::testing::Range<std::size_t>(0, std::size(cases))),
                         [](const auto& info) {
                           // Gives names such as sqlite_versions_open_and_revert, by which a
                           // single case can be picked with a test filter.
                           return backend_name(std::get<0>(info.param)) + "_" +
                                  cases[std::get<1>(info.param)].name;
                         });

}  // namespace
}  // namespace store_test
