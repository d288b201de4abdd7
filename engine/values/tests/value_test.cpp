/*
 * Checks who owns a value record and what creating, copying and freeing one does to the resources
 * it names. The fixture installs hooks that count references per handle in a shared map, so a test
 * makes values, copies and frees them, then reads the counts. Further tests cover the stored bytes
 * of new strings, lists and chains of nodes, and the size at which data leaves the record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "engine/values/runtime_hooks.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {
namespace {

std::map<std::uint32_t, int> g_refs;  // cursor handle -> references
int g_states_freed = 0;

class ValueLifetime : public testing::Test {
 protected:
  void SetUp() override {
    g_refs.clear();
    g_states_freed = 0;
    RuntimeHooks h;
    h.cursor_add_ref = [](std::uint32_t c) { ++g_refs[c]; };
    // Only the drop that brings a count to exactly zero counts as freeing the state; an extra drop
    // goes negative and is not counted again.
    h.cursor_drop_ref = [](std::uint32_t c) {
      if (--g_refs[c] == 0) ++g_states_freed;
    };
    h.lob_add_use = [](std::uint32_t c) { ++g_refs[c]; };
    h.lob_release = [](std::uint32_t c) { --g_refs[c]; };
    set_runtime_hooks(h);
  }
  void TearDown() override { set_runtime_hooks(RuntimeHooks{}); }
};

TEST_F(ValueLifetime, NewStringForms) {
  ValueRecord* v = value_new_string(SC_VARCHAR, "ab  ", -1);
  ASSERT_NE(v, nullptr);
  // Two count bytes, four characters and one closing zero make 7; the trailing blanks count as
  // characters but are stored as zeros.
  EXPECT_EQ(v->length(), 7u);
  EXPECT_EQ(counted_length(v->data()), 4);
  EXPECT_EQ(std::memcmp(v->data() + 2, "ab\0\0\0", 5), 0);
  value_release(v);

  std::string big(70000, 'x');
  v = value_new_string(SC_VARBINARY, big.c_str(), static_cast<std::int64_t>(big.size()));
  // The count has two bytes, so 70000 characters are cut to 65535, and the record takes 2 + 65535
  // + 1 = 65538 bytes.
  EXPECT_EQ(counted_length(v->data()), 65535);
  EXPECT_EQ(v->length(), 65538u);
  EXPECT_EQ(v->data()[2 + 65534], 'x');
  value_release(v);

  v = value_new_string(SC_VARBINARY, nullptr, 3);
  EXPECT_EQ(std::memcmp(v->data(), "\3\0\0\0\0\0", 6), 0);
  value_release(v);
  v = value_new_string(SC_VARCHAR, nullptr, -1);
  EXPECT_EQ(counted_length(v->data()), 0);
  value_release(v);

  v = value_new_long(true);
  EXPECT_EQ(v->type, type_word_of(SC_LONGBIN, 64));
  EXPECT_EQ(v->data()[0], 0);
  // The first two bytes hold 62 with the high byte first, unlike the low-first count of a string.
  EXPECT_EQ(v->data()[1], 62);
  value_release(v);
}

ValueRecord* cursor_value(std::uint32_t handle) {
  ValueRecord* v = value_new(type_word_of(SC_CURSOR, 4));
  std::memcpy(v->data(), &handle, 4);
  // Filling in the handle by hand calls no hook, so the first reference is entered here; this also
  // resets the count for each new order.
  g_refs[handle] = 1;
  return v;
}

TEST_F(ValueLifetime, CursorStateFreedOnceAfterLastValue) {
  const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}};
  for (const auto& order : orders) {
    g_states_freed = 0;
    ValueRecord* v[3];
    v[0] = cursor_value(7);
    v[1] = value_copy(v[0]);
    v[2] = value_copy(v[1]);
    EXPECT_EQ(g_refs[7], 3);
    for (int i : order) {
      // Checked before each free, so the state must outlive the first two frees whichever value
      // goes first.
      EXPECT_EQ(g_states_freed, 0);
      value_free(v[i]);
    }
    EXPECT_EQ(g_states_freed, 1);
  }
}

TEST_F(ValueLifetime, NullCursorHoldsNoReference) {
  ValueRecord* v = cursor_value(9);
  ValueRecord* n = value_new_null(type_word_of(SC_CURSOR, 4));
  std::memcpy(n->data(), v->data(), 4);  // a NULL value holds no reference
  ValueRecord* m = value_copy(n);
  EXPECT_EQ(g_refs[9], 1);
  value_free(m);
  value_free(n);
  EXPECT_EQ(g_refs[9], 1);
  value_free(v);
  EXPECT_EQ(g_states_freed, 1);
}

TEST_F(ValueLifetime, LocalLongValueUses) {
  ValueRecord* v = value_new_long(false);
  v->data()[3] = 1;                                     // held locally
  v->data()[24 + 3] = 5;                                // handle 5, big-endian
  ValueRecord* c = value_copy(v);
  // Only the copy is counted, since the original was filled in by hand: the count goes from 0 to
  // 1, and back to 0 when the copy is freed.
  EXPECT_EQ(g_refs[5], 1);
  value_free(c);
  EXPECT_EQ(g_refs[5], 0);
  v->data()[3] = 0;                                     // on the dataserver
  c = value_copy(v);
  EXPECT_EQ(g_refs[5], 0);
  value_free(c);
  value_free(v);
}

TEST_F(ValueLifetime, ReleaseLeavesSharedValues) {
  ValueRecord* v = value_new_signed(42);
  v->owner = kValueLent;
  value_release(v);
  EXPECT_EQ(value_get_integer(v), 42);
  ValueRecord* c = value_copy(v);
  EXPECT_EQ(c->owner, kValueOwned);
  value_release(c);
  // Unlike value_release, value_free ignores the owner flag, so it ends the lent record.
  value_free(v);
}

TEST_F(ValueLifetime, ListsAndChains) {
  ValueListNode* list = nullptr;
  ValueRecord* constant = value_new_signed(1);
  constant->owner = kValueConstant;
  EXPECT_EQ(value_list_push(&list, constant), 1);
  EXPECT_EQ(value_list_push(&list, value_new_string(SC_VARCHAR, "x", -1)), 1);
  EXPECT_EQ(value_list_push(&list, nullptr), 1);
  // The last entry pushed comes off first, here the null one; an empty list also gives null, so
  // the result alone cannot tell them apart.
  EXPECT_EQ(value_list_pop(&list), nullptr);
  value_list_free(list);  // frees the text, leaves the constant
  EXPECT_EQ(value_get_integer(constant), 1);
  value_free(constant);
  // value_list_free gets the pointer by value and cannot clear it, whereas item_chain_free takes
  // its address and leaves null.
  list = nullptr;
  EXPECT_EQ(value_list_pop(&list), nullptr);

  NameNode* names = nullptr;
  NameNode* a = name_node_new(&names, 0x400D, "first");
  name_node_new(&a->next, 0x3006, "a much longer parameter name than thirty-one characters");
  NameNode* copy = name_chain_copy(names);
  name_chain_free(names);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->next->name, "a much longer parameter name than thirty-one characters");
  EXPECT_EQ(copy->next->word, 0x3006u);
  name_chain_free(copy);

  WordNode* words = nullptr;
  word_node_new(&word_node_new(&words, 1)->next, 2);
  WordNode* wc = word_chain_copy(words);
  word_chain_free(words);
  EXPECT_EQ(wc->next->word, 2u);
  word_chain_free(wc);

  ValueListNode* items = nullptr;
  ValueRecord* lent = value_new_signed(3);
  lent->owner = kValueLent;  // submitted items are freed whatever their flag
  value_list_push(&items, lent);
  value_list_push(&items, value_new_signed(4));
  item_chain_free(&items);
  EXPECT_EQ(items, nullptr);
}

TEST_F(ValueLifetime, SmallValuesStayInline) {
  // 47 digits and a sign pack two to a byte into 24 bytes, which still fit inline; 25 characters
  // do not.
  ValueRecord* v = value_new(make_type_word(DAL_DECIMAL, 47, 2));
  EXPECT_EQ(v->external, 0);
  ValueRecord* w = value_new(make_type_word(DAL_CHAR, 25, 0));
  EXPECT_EQ(w->external, 1);
  value_free(v);
  value_free(w);
}

}  // namespace
}  // namespace brenvox
