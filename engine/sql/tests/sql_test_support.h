// What the SQL compiler tests share: statements built as token streams
// with their operand values in a list, a small catalog of two tables, and
// the first error raised.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/compiler/codestream.h"
#include "engine/sql/query_block.h"
#include "engine/sql/tests/permissive_catalog.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/value_lifetime.h"

namespace brenvox::sql {

inline ErrorCode g_raised = 0;
inline std::string g_raised_text;

inline void record_raise(ErrorCode code, const char* text) {
  if (!g_raised) {
    g_raised = code;
    g_raised_text = text ? text : "";
  }
}

// One token of a statement: a keyword or mark, a name, or an operand value.
struct Token {
  std::uint8_t kind;
  std::string name;
  ValueRecord* value = nullptr;
};
inline Token k(std::uint8_t kind) { return {kind, {}, nullptr}; }
inline Token n(const char* text) { return {tok::kName, text, nullptr}; }
inline Token i(std::int32_t v) { return {tok::kValuePlaceholder, {}, value_new_signed(v)}; }
inline Token s(const char* text) { return {tok::kValuePlaceholder, {}, value_new_string(SC_VARCHAR, text, -1)}; }
inline Token null_int() { return {tok::kValuePlaceholder, {}, value_new_null(type_word_of(SC_SIGNED, 4))}; }

class TestCatalog : public PermissiveCatalog {
 public:
  bool find_table(const std::string&, const std::string&, const std::string& name, CatalogTable& out) override {
    const TypeWord integer = type_word_of(SC_SIGNED, 4), text = type_word_of(SC_VARCHAR, 12);
    if (name == "t") {
      out = {"t", 0x1003, 7, {{"a", 1, integer, 0}, {"b", 2, text, 0}}, {1}, {}};
      return true;
    }
    if (name == "u") {
      out = {"u", 0x2003, 7, {{"a", 1, integer, 0}, {"c", 2, integer, 0}}, {}, {}};
      return true;
    }
    value_raise(-12200, name.c_str());
    return false;
  }
};

class SqlCompileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RuntimeHooks hooks;
    hooks.raise = record_raise;
    set_runtime_hooks(hooks);
    g_raised = 0;
  }
  void TearDown() override {
    for (ValueRecord* v : made_) value_free(v);
    for (std::uint8_t* stream : streams_) std::free(stream);
    set_runtime_hooks(RuntimeHooks{});
  }

  // A reader over the tokens; the values stay until the test ends.
  std::unique_ptr<StatementTokens> reader_for(const std::vector<Token>& tokens) {
    CodeStreamBuffer b;
    codestream_init(b);
    operands_.clear();
    for (const Token& t : tokens) {
      if (t.kind == tok::kName) codestream_append_name(b, tok::kName, t.name.c_str());
      else codestream_append_kind(b, t.kind);
      if (t.value) operands_.push_back(t.value);
    }
    made_.insert(made_.end(), operands_.begin(), operands_.end());
    std::uint8_t* stream = codestream_detach(b);
    streams_.push_back(stream);
    return std::make_unique<StatementTokens>(
        stream, [this](std::uint32_t index) { return index < operands_.size() ? operands_[index] : nullptr; },
        [](const char*) -> const ValueRecord* { return nullptr; },
        [this](StatementTokens::Position& at) { return read_char_type(at); });
  }

  // CHAR with its size from the next operand, as the interpreter reads a
  // type keyword: the only type the tests convert to.
  TypeWord read_char_type(StatementTokens::Position& at) const {
    if (at.token[0] != kCharKeyword) return value_raise(err::kNotImplemented), TypeWord{0};
    at.token += codestream_token_size(at.token);
    std::uint32_t size = 0;
    if (at.token[0] == tok::kLBracket) {
      at.token += codestream_token_size(at.token);
      if (at.token[0] == tok::kValuePlaceholder && at.operand < operands_.size()) {
        size = static_cast<std::uint32_t>(value_get_integer(operands_[at.operand++]));
        at.token += codestream_token_size(at.token);
      }
      if (at.token[0] == tok::kRBracket) at.token += codestream_token_size(at.token);
    }
    return type_word_of(SC_CHAR, size);
  }
  static constexpr std::uint8_t kCharKeyword = tok::kTypeFirst + 9;

  std::unique_ptr<ExprHolder> compile(const std::vector<Token>& tokens) {
    auto reader = reader_for(tokens);
    SqlCompiler c{*reader, &catalog_};
    auto holder = compile_query_block(c, nullptr);
    rest_ = reader->kind();
    return holder;
  }

  TestCatalog catalog_;
  std::vector<ValueRecord*> operands_;  // of the statement compiled last
  std::vector<ValueRecord*> made_;
  std::vector<std::uint8_t*> streams_;
  std::uint8_t rest_ = 0;
};

}  // namespace brenvox::sql
