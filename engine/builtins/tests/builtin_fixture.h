// Calls built-in functions by name with argument values, in a fresh working
// folder and system directory, and records what they raise.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/builtins/builtin_host.h"
#include "engine/builtins/builtin_table.h"
#include "engine/envstore/tests/store_fixture.h"
#include "engine/localfiles/file_errors.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/text_util.h"

namespace brenvox::testing {

class BuiltinTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    slots_ = LocalFileSlots{};
    BuiltinHost host;
    host.file_slots = [] { return &slots_; };
    host.symbol_exists = [](const char* name) { return std::string(name) == "known"; };
    host.request_stop = [] { ++stops_; };
    set_builtin_host(host);
    stops_ = 0;
    clear_packed_raise();
    clear_last_raised();
  }
  void TearDown() override {
    slots_ = LocalFileSlots{};
    set_builtin_host(BuiltinHost{});
    StoreFixture::TearDown();
  }

  // Argument values.
  static ValueRecord* S(const std::string& text) { return value_new_string(SC_VARCHAR, text.data(), static_cast<std::int64_t>(text.size())); }
  static ValueRecord* B(const std::string& bytes) { return value_new_string(SC_VARBINARY, bytes.data(), static_cast<std::int64_t>(bytes.size())); }
  static ValueRecord* I(std::int32_t n) { return value_new_signed(n); }
  static ValueRecord* C(const std::string& text) {  // CHAR, as stored
    ValueRecord* v = value_new(type_word_of(SC_CHAR, static_cast<std::uint32_t>(text.size())));
    std::copy(text.begin(), text.end(), v->data());
    return v;
  }

  // Calls the function of that name; the result (null for none). The code
  // raised, if any, is in raised().
  ValueRecord* call(const char* name, std::vector<ValueRecord*> values) {
    const BuiltinRow* row = builtin_find(name);
    EXPECT_NE(row, nullptr) << name;
    if (row == nullptr) return nullptr;
    clear_packed_raise();
    clear_last_raised();
    ValueListNode* list = nullptr;
    for (auto it = values.rbegin(); it != values.rend(); ++it) value_list_push(&list, *it);
    ValueRecord* result = row->function(list);
    results_.push_back(result);
    return result;
  }
  static int raised() { return last_raised_code(); }

  // The text of a VARCHAR or VARBIN result, trailing blanks restored.
  static std::string text(const ValueRecord* v) {
    if (v == nullptr) return "<none>";
    if (v->is_null()) return "<null>";
    std::string s(reinterpret_cast<const char*>(v->data() + 2), counted_length(v->data()));
    if (v->storage() == SC_VARCHAR) text_pad_blanks(s.size(), reinterpret_cast<std::uint8_t*>(s.data()));
    return s;
  }
  static std::int64_t number(const ValueRecord* v) { return v == nullptr ? -999999 : value_get_integer(v); }
  // A call's text result or "error CODE".
  std::string text_of(const char* name, std::vector<ValueRecord*> values) {
    ValueRecord* v = call(name, std::move(values));
    return raised() != 0 ? "error " + std::to_string(raised()) : text(v);
  }

  ~BuiltinTest() override {
    for (ValueRecord* v : results_) value_release(v);
  }

  static inline LocalFileSlots slots_;
  static inline int stops_ = 0;
  std::vector<ValueRecord*> results_;
};

}  // namespace brenvox::testing
