/*
 * Checks symbol declaration, lookup, assignment and removal over a global table and a stack of
 * call frames. The symbol and frame calls take no space argument: they act on whichever
 * SymbolSpace was last made current, so the fixture sets one before each test. Declaring with true
 * goes to the global table, with false to the top frame; a lookup with false tries the top frame
 * and then the globals, with true the globals alone. Cached lookups must give the same record as
 * fresh ones through pushes, pops, redeclarations and removals.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/session/call_frames.h"
#include "engine/session/symbols.h"
#include "engine/values/litcalc.h"
#include "engine/values/runtime_hooks.h"

namespace brenvox {
namespace {

class Symbols : public testing::Test {
 protected:
  void SetUp() override {
    space.globals = global_symtab_new();
    set_current_symbols(&space);
    // An error left by an earlier test must not satisfy or spoil a check of last_raised_code().
    clear_last_raised();
  }
  // Frames are popped while the space is still current and its globals still exist. The loop also
  // clears frames left by a test that a failed ASSERT ended early.
  void TearDown() override {
    while (space.top) frame_pop(nullptr, nullptr);
    global_symtab_free(space.globals);
    // The space is a member and dies with the fixture, so the current pointer must not outlast it.
    set_current_symbols(nullptr);
  }
  SymbolSpace space;
};

const TypeWord kInt = make_type_word(DAL_INTEGER, 0, 0);

TEST_F(Symbols, ThousandGlobalsGrowTheDirectory) {
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "var" + std::to_string(i);
    ASSERT_NE(symbol_declare(true, name.c_str(), kSymWritable, kInt, value_new_signed(i), nullptr), nullptr);
  }
  // Read before the lookups, so that those below are known to run on a table that has grown.
  EXPECT_GT(space.globals->depth, 3);
  for (int i = 0; i < 1000; ++i) {
    // Declared as "var7", asked for as "VAR7": names match whatever their case.
    const std::string name = "VAR" + std::to_string(i);
    SymbolRecord* s = symbol_find(false, name.c_str());
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(value_get_integer(s->value), i);
  }
  std::set<std::string> seen;
  // A failed insert shows a record visited twice, and the final size of 1000 shows none missed.
  // The lambda captures nothing, so the set reaches it through the void pointer.
  global_symtab_walk(space.globals, [](SymbolRecord* s, void* c) {
    EXPECT_TRUE(static_cast<std::set<std::string>*>(c)->insert(s->name).second);
    return 1;
  }, &seen);
  EXPECT_EQ(seen.size(), 1000u);
}

TEST_F(Symbols, LocalsHideGlobals) {
  symbol_declare(true, "x", kSymWritable, kInt, value_new_signed(1), nullptr);
  ASSERT_EQ(frame_push(nullptr, 7, 8), 1);
  symbol_declare(false, "x", kSymWritable, kInt, value_new_signed(2), nullptr);
  EXPECT_EQ(value_get_integer(symbol_find(false, "X")->value), 2);
  EXPECT_EQ(value_get_integer(symbol_find(true, "x")->value), 1);
  // w1 starts at 99 so that the expected 0 can only come from frame_pop writing it; w2 receives
  // the 8 given as the last argument of the push.
  std::uintptr_t w1 = 99, w2 = 0;
  frame_pop(&w1, &w2);
  EXPECT_EQ(w2, 8u);
  EXPECT_EQ(w1, 0u);
  EXPECT_EQ(value_get_integer(symbol_find(false, "x")->value), 1);
}

// One cache, as a statement node holds it, asked again after every kind of
// change must give what a fresh lookup gives.
TEST_F(Symbols, CachedLookupFollowsEveryChange) {
  SymbolCache cache{};
  const char* name = "x";
  // A miss is asked for first: whatever the cache keeps of it must not hide the declaration that
  // follows.
  EXPECT_EQ(symbol_find_cached(name, cache), nullptr);
  SymbolRecord* global = symbol_declare(true, "x", kSymWritable, kInt, value_new_signed(1), nullptr);
  EXPECT_EQ(symbol_find_cached(name, cache), global);
  // A call: a new frame, then a local that hides the global.
  ASSERT_EQ(frame_push(nullptr, 0, 0), 1);
  EXPECT_EQ(symbol_find_cached(name, cache), global);
  SymbolRecord* local = symbol_declare(false, "x", kSymWritable, kInt, value_new_signed(2), nullptr);
  EXPECT_EQ(symbol_find_cached(name, cache), local);
  // Redeclared in the same frame: a new record.
  SymbolRecord* again = symbol_declare(false, "x", kSymWritable, kInt, value_new_signed(3), nullptr);
  EXPECT_EQ(symbol_find_cached(name, cache), again);
  // Recursion: a frame above without x sees the global, the one below its
  // own x again once the upper frame is gone.
  ASSERT_EQ(frame_push(nullptr, 0, 0), 1);
  EXPECT_EQ(symbol_find_cached(name, cache), global);
  frame_pop(nullptr, nullptr);
  EXPECT_EQ(value_get_integer(symbol_find_cached(name, cache)->value), 3);
  // With x in both places, the removal takes the top frame's own and leaves the global. Once no
  // frame is pushed, the same call further down takes the global.
  symbol_remove_by_name("x");
  EXPECT_EQ(symbol_find_cached(name, cache), global);
  // Gives the frame an x again, so that the pop drops a frame that still holds the record.
  symbol_declare(false, "x", kSymWritable, kInt, value_new_signed(4), nullptr);
  frame_pop(nullptr, nullptr);
  EXPECT_EQ(symbol_find_cached(name, cache), global);
  // A frame made again from a freed one starts empty.
  ASSERT_EQ(frame_push(nullptr, 0, 0), 1);
  EXPECT_EQ(symbol_find_cached(name, cache), global);
  EXPECT_EQ(symbol_find(false, "x"), global);
  frame_pop(nullptr, nullptr);
  symbol_remove_by_name("x");
  EXPECT_EQ(symbol_find_cached(name, cache), nullptr);
  SymbolRecord* redeclared = symbol_declare(true, "x", kSymWritable, kInt, nullptr, nullptr);
  EXPECT_EQ(symbol_find_cached(name, cache), redeclared);
  // Another session's symbols.
  SymbolSpace other;
  other.globals = global_symtab_new();
  set_current_symbols(&other);
  EXPECT_EQ(symbol_find_cached(name, cache), nullptr);
  // The first space is made current again before the other's globals are freed, so the current
  // space never points at a freed table.
  set_current_symbols(&space);
  EXPECT_EQ(symbol_find_cached(name, cache), redeclared);
  global_symtab_free(other.globals);
}

// A caller's answers outlive a call into another frame, but not a change
// that the call made to the globals or to the caller's own frame.
TEST_F(Symbols, CachedLookupAcrossCalls) {
  SymbolRecord* global = symbol_declare(true, "y", kSymWritable, kInt, value_new_signed(1), nullptr);
  ASSERT_EQ(frame_push(nullptr, 0, 0), 1);
  SymbolCache caller{};
  EXPECT_EQ(symbol_find_cached("y", caller), global);
  ASSERT_EQ(frame_push(nullptr, 0, 0), 1);
  SymbolRecord* callee_local = symbol_declare(false, "y", kSymWritable, kInt, value_new_signed(2), nullptr);
  SymbolCache callee{};
  EXPECT_EQ(symbol_find_cached("y", callee), callee_local);
  frame_pop(nullptr, nullptr);
  EXPECT_EQ(symbol_find_cached("y", caller), global);
  // The call undeclares the global.
  ASSERT_EQ(frame_push(nullptr, 0, 0), 1);
  // The top frame has no y of its own, so the removal reaches the global that the caller's cache
  // had found.
  symbol_remove_by_name("y");
  frame_pop(nullptr, nullptr);
  EXPECT_EQ(symbol_find_cached("y", caller), nullptr);
  // The caller's frame gains a local after its answer was cached.
  SymbolRecord* caller_local = symbol_declare(false, "y", kSymWritable, kInt, value_new_signed(3), nullptr);
  EXPECT_EQ(symbol_find_cached("y", caller), caller_local);
  frame_pop(nullptr, nullptr);
  // Both are gone by now: the local with its frame, the global by the earlier call.
  EXPECT_EQ(symbol_find_cached("y", caller), nullptr);
}

// Every activation of one routine shares a lookup's cache: each frame on
// top answers with its own parameter and local, and a frame that took
// another layout (a name declared the general way) its own symbol.
TEST_F(Symbols, CachedLookupServesEveryActivation) {
  // Never inserted in a table, so the test itself frees it, after the last frame that runs it is
  // popped.
  SymbolRecord* routine = symbol_new("f", kSymOwnsRoutine | kSymProcedure);
  ASSERT_NE(routine, nullptr);
  ASSERT_NE(name_node_new(&routine->parameters, kInt, "n"), nullptr);
  routine->parameter_names_distinct = true;
  SymbolRecord* global_m = symbol_declare(true, "m", kSymWritable, kInt, value_new_signed(-1), nullptr);
  SymbolCache n_cache{}, m_cache{};
  // Kept across all activations and both rounds, like the two caches.
  LocalShapeStep step{};
  // A local's name as declarations hold it: a whole symbol-name buffer.
  char m_name[kNameBuffer] = "m";
  auto call = [&](std::uint64_t n) {
    const ScalarArgument argument{kInt, n};
    ASSERT_EQ(frame_push_call(routine, 0, 1, CallArguments{nullptr, &argument, 1}, kSymWritable), 1);
  };
  // Compares each cached answer with a fresh lookup. The -100 stands for no symbol or no value,
  // and is a number that no declaration here gives.
  auto read = [&](SymbolCache& cache, const char* name) {
    SymbolRecord* s = symbol_find_cached(name, cache);
    EXPECT_EQ(s, symbol_find(false, name)) << name;
    return s && s->value ? value_get_integer(s->value) : -100;
  };
  // The second round starts with caches and step already used by the first. In each, m reads 30 in
  // the third frame, then 20, 10 and the global -1 as frames are popped, while n goes 3, 2, 1 and
  // then is not found.
  for (int round = 0; round < 2; ++round) {
    call(1);
    EXPECT_EQ(read(m_cache, "m"), -1);
    frame_declare_local(m_name, name_hash(m_name), kSymWritable, kInt, LocalInitial{value_new_signed(10), nullptr}, step);
    call(2);
    EXPECT_EQ(read(n_cache, "n"), 2);
    EXPECT_EQ(read(m_cache, "m"), -1);
    frame_declare_local(m_name, name_hash(m_name), kSymWritable, kInt, LocalInitial{value_new_signed(20), nullptr}, step);
    call(3);
    // The third frame declares m without the shared step, so its layout may differ from the two
    // below it.
    symbol_declare(false, "m", kSymWritable, kInt, value_new_signed(30), nullptr);
    EXPECT_EQ(read(n_cache, "n"), 3);
    EXPECT_EQ(read(m_cache, "m"), 30);
    frame_pop(nullptr, nullptr);
    EXPECT_EQ(read(n_cache, "n"), 2);
    EXPECT_EQ(read(m_cache, "m"), 20);
    frame_pop(nullptr, nullptr);
    EXPECT_EQ(read(n_cache, "n"), 1);
    EXPECT_EQ(read(m_cache, "m"), 10);
    frame_pop(nullptr, nullptr);
    EXPECT_EQ(read(m_cache, "m"), -1);
    EXPECT_EQ(read(n_cache, "n"), -100);
  }
  EXPECT_EQ(symbol_find(false, "m"), global_m);
  symbol_free(routine, false);
}

TEST_F(Symbols, OuterFramesAreNeverSearched) {
  symbol_declare(true, "g", kSymWritable, kInt, value_new_signed(1), nullptr);
  ASSERT_EQ(frame_push(nullptr, 0, 0), 1);
  // More locals than a frame has chains, so that chains are shared.
  for (int i = 0; i < 100; ++i) {
    const std::string name = "local" + std::to_string(i);
    ASSERT_NE(symbol_declare(false, name.c_str(), kSymWritable, kInt, value_new_signed(i), nullptr), nullptr);
  }
  for (int i = 0; i < 100; ++i) {
    const std::string name = "LOCAL" + std::to_string(i);
    ASSERT_NE(symbol_find(false, name.c_str()), nullptr) << name;
    EXPECT_EQ(value_get_integer(symbol_find(false, name.c_str())->value), i);
  }
  ASSERT_EQ(frame_push(nullptr, 0, 0), 1);  // a call from that procedure
  EXPECT_EQ(symbol_find(false, "local7"), nullptr);
  EXPECT_NE(symbol_find(false, "G"), nullptr);
  frame_pop(nullptr, nullptr);
  // The locals were only out of reach during the inner call, and are found again once its frame is
  // popped.
  EXPECT_NE(symbol_find(false, "local7"), nullptr);
  EXPECT_EQ(symbol_find(true, "local7"), nullptr);  // global only
}

TEST_F(Symbols, UndeclareRules) {
  sysvar_declare_int("$true", kSymSystem | kSymReadOnly, 1);
  builtin_register("$substr", nullptr);
  symbol_remove_by_name("$TRUE");
  EXPECT_EQ(last_raised_code(), err::kUndeclareSystemVariable);
  // The raised text carries the name as declared, not the "$TRUE" that was asked for.
  EXPECT_STREQ(last_raised_text(), "$true");
  EXPECT_NE(symbol_find(false, "$true"), nullptr);
  symbol_remove_by_name("$substr");
  EXPECT_EQ(symbol_find(false, "$substr"), nullptr);
  // The system variable's error would otherwise still be there; cleared, the 0 shows that removing
  // an unknown name raises nothing.
  clear_last_raised();
  symbol_remove_by_name("nowhere");
  EXPECT_EQ(last_raised_code(), 0);

  SymbolRecord* proc = symbol_new("p", kSymProcedure);
  ASSERT_EQ(symbol_insert(true, proc), 1);
  // While a frame runs the procedure its removal is refused; after the pop the same call succeeds.
  frame_push(proc, 0, 0);
  symbol_remove_by_name("p");
  EXPECT_EQ(last_raised_code(), err::kUndeclareUnderExecution);
  frame_pop(nullptr, nullptr);
  symbol_remove_by_name("p");
  EXPECT_EQ(symbol_find(false, "p"), nullptr);
}

TEST_F(Symbols, AssignAndIncrement) {
  symbol_declare(true, "n", kSymWritable, kInt, nullptr, nullptr);
  // The string is converted to the symbol's declared type, so "42" is stored as the integer 42.
  EXPECT_EQ(symbol_assign(false, "n", value_new_string(SC_VARCHAR, "42", -1)), 1);
  EXPECT_EQ(value_get_integer(symbol_find(false, "n")->value), 42);
  sysvar_declare_int("$version", kSymSystem | kSymReadOnly, 3);
  EXPECT_EQ(symbol_assign(false, "$version", value_new_signed(4)), 0);
  EXPECT_EQ(last_raised_code(), err::kSymbolNotWriteable);
  // Assigning to an unknown name fails and does not declare it.
  EXPECT_EQ(symbol_assign(false, "missing", value_new_signed(4)), 0);
  EXPECT_EQ(last_raised_code(), err::kNoSuchSymbol);

  symbol_declare(true, "s", kSymWritable, make_type_word(DAL_SMALLINT, 0, 0), value_new_signed(32767), nullptr);
  // The increment wraps within the declared 16-bit type: 32767 + 1 gives -32768, and the call
  // still reports success.
  EXPECT_EQ(variable_increment("s", 1), 1);
  EXPECT_EQ(value_get_integer(symbol_find(false, "s")->value), -32768);
  symbol_declare(true, "u", kSymWritable, make_type_word(DAL_UINT16, 0, 0), value_new_signed(3), nullptr);
  // Refused because of the unsigned type, not the range: 3 - 1 would fit.
  EXPECT_EQ(variable_increment("u", -1), 0);
  EXPECT_EQ(last_raised_code(), err::kIllegalUnaryCombination);
  symbol_declare(true, "empty", kSymWritable, kInt, nullptr, nullptr);
  // A symbol declared without a value is an error here; it does not count up from zero.
  EXPECT_EQ(variable_increment("empty", 1), 0);
  EXPECT_EQ(last_raised_code(), err::kSymbolNotInitialized);

  // The value handed back is the caller's to release, unlike the record's own value read directly
  // elsewhere in these tests.
  ValueRecord* copy = symbol_value(symbol_find(false, "n"));
  EXPECT_EQ(value_get_integer(copy), 42);
  value_release(copy);
}

}  // namespace
}  // namespace brenvox
