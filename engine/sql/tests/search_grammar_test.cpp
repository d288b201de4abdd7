// The two grammars of search conditions held to one corpus. The DAL
// compiler (engine/compiler/srchexpr.cpp) checks a statement's syntax and
// records its tokens; the run time (search_condition.cpp, through the
// query-block compiler) parses those tokens again into the value tree.
// Each case of search_conditions.txt is one clause of "select a from t",
// read two ways: compiled by the DAL compiler and its recorded stream
// parsed at run time, as every statement runs; and its own tokens handed
// straight to the run-time parser. Both readings must give the case's
// tree, or refuse it with an error of the case's class.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/compiler/driver.h"
#include "engine/compiler/lexunit.h"
#include "engine/compiler/literal.h"
#include "engine/sql/plan_text.h"
#include "engine/sql/query_block.h"
#include "engine/sql/tests/permissive_catalog.h"
#include "engine/values/litcalc.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/value_lifetime.h"
#include "platform/os/tests/beside_this_program.h"

namespace brenvox::sql {
namespace {

// The run-time reading stopped short of the statement's end: the tokens
// left over form no part of the grammar.
constexpr ErrorCode kTokensLeftOver = 1;

// Error codes by the class a case names; the two readings may raise
// different codes of one class.
const std::map<std::string, std::vector<ErrorCode>>& error_classes() {
  static const std::map<std::string, std::vector<ErrorCode>> classes = {
      {"syntax",
       {err::kIncorrectSyntax, err::kTokenExpected, err::kIdentifierExpected, err::kUnexpectedEnd,
        err::kLiteralExpected, kTokensLeftOver}},
      {"literal", {err::kIntegerTooLarge, err::kIntegerTooSmall, err::kFloatOutOfRange}},
      {"conversion", {err::kInvalidIntegerLiteral, err::kIllegalConversion}},
      {"subquery", {err::kIllegalSubquery}},
      {"aggregate", {err::kAggregateNotAllowed}},
      {"boolean", {err::kBooleanRequired}},
      {"like-type", {err::kLikeType}},
      {"like-null", {err::kLikeNull}},
      {"null-in-list", {err::kNullInList}},
      {"types", {err::kIllegalBinaryCombination, err::kOperationNotOnType}},
      {"components", {err::kComponentCountMismatch}},
      {"unknown-column", {err::kUnknownColumn}},
  };
  return classes;
}

std::string error_class(ErrorCode code) {
  for (const auto& [name, codes] : error_classes())
    for (ErrorCode c : codes)
      if (c == code) return name;
  return std::to_string(code);
}

ErrorCode g_raised = 0;
void record_raise(ErrorCode code, const char*) {
  if (!g_raised) g_raised = code;
}

class CompileErrors : public CompileSession {
 public:
  void record_error(int code, std::uint16_t, const char*, const char*) override {
    if (!first) first = code;
  }
  std::uint32_t option_word() const override { return 0; }
  int first = 0;
};

// t(a INTEGER, b VARCHAR(12), d DECIMAL(9,2), f FLOAT, dt DATE, key
// INTEGER) and u(a INTEGER, c INTEGER, first INTEGER): two columns named
// by keywords.
class CorpusCatalog : public PermissiveCatalog {
 public:
  bool find_table(const std::string&, const std::string&, const std::string& name, CatalogTable& out) override {
    const TypeWord integer = type_word_of(SC_SIGNED, 4);
    if (name == "t") {
      out = {"t", 0x1003, 7,
             {{"a", 1, integer, 0}, {"b", 2, type_word_of(SC_VARCHAR, 14), 0},
              {"d", 3, type_word_of(SC_DECIMAL, 5, 2), 0}, {"f", 4, type_word_of(SC_FLOAT, 8), 0},
              {"dt", 5, type_word_of(SC_DATE, 4), 0}, {"key", 6, integer, 0}},
             {1},
             {}};
      return true;
    }
    if (name == "u") {
      out = {"u", 0x2003, 7, {{"a", 1, integer, 0}, {"c", 2, integer, 0}, {"first", 3, integer, 0}}, {}, {}};
      return true;
    }
    value_raise(-12200, name.c_str());
    return false;
  }
};

// The DAL variables the corpus reads: :n, :s, :z (a NULL text) and :col,
// which names column b. Made for each test and released after it.
std::map<std::string, ValueRecord*> g_corpus_variables;

void make_corpus_variables() {
  g_corpus_variables = {
      {"n", value_new_signed(7)},
      {"s", value_new_string(SC_VARCHAR, "xy", -1)},
      {"z", value_new_null(type_word_of(SC_VARCHAR, 0))},
      {"col", literal_name("b")},
  };
}

void release_corpus_variables() {
  for (auto& [name, value] : g_corpus_variables) value_free(value);  // :col is a shared constant
  g_corpus_variables.clear();
}

const ValueRecord* corpus_variable(const char* name) {
  const auto found = g_corpus_variables.find(name);
  return found == g_corpus_variables.end() ? nullptr : found->second;
}

// A copy of the variable's value, to be released.
ValueRecord* variable_copy(const char* name) {
  const ValueRecord* v = corpus_variable(name);
  if (v) return value_copy(v);
  ADD_FAILURE() << "the corpus has no variable " << name;
  return value_new_null(type_word_of(SC_SIGNED, 4));
}

// The type keywords the corpus converts to (sizes in brackets, as DAL
// writes them); the interpreter reads the full set.
TypeWord read_corpus_type(StatementTokens::Position& at, const std::vector<ValueRecord*>& operands) {
  const std::uint8_t kind = at.token[0];
  at.token += codestream_token_size(at.token);
  std::uint32_t size = 0;
  if (at.token[0] == tok::kLBracket) {
    at.token += codestream_token_size(at.token);
    if (at.token[0] == tok::kValuePlaceholder && at.operand < operands.size())
      size = static_cast<std::uint32_t>(value_get_integer(operands[at.operand++]));
    at.token += codestream_token_size(at.token);
    if (at.token[0] == tok::kRBracket) at.token += codestream_token_size(at.token);
  }
  switch (kind) {
    case 83: return type_word_of(SC_SIGNED, 4);
    case 85: return type_word_of(SC_FLOAT, 8);
    case 89: return type_word_of(SC_CHAR, size);
    case 92: return type_word_of(SC_VARCHAR, size ? size + 2 : 0);
    default: value_raise(err::kNotImplemented); return 0;
  }
}

// The operand values of one reading, released with it.
struct Operands {
  std::vector<ValueRecord*> values;
  ~Operands() {
    for (ValueRecord* v : values) value_release(v);
  }
};

// What a reading gives: the clause's condition tree as text, or
// "error CLASS".
std::string outcome_of_error(ErrorCode code) { return "error " + error_class(code); }

// The condition of the plan's outermost restriction: HAVING's when there
// is one, else WHERE's.
const OptimizerNode* clause_condition(const ExprNode* plan) {
  for (; plan; plan = plan->child.get())
    if (plan->operation == PlanOperation::restriction) return plan->condition.get();
  return nullptr;
}

std::string run_time_reading(const std::uint8_t* stream, const Operands& operands) {
  g_raised = 0;
  StatementTokens tokens(
      stream,
      [&](std::uint32_t index) -> const ValueRecord* {
        return index < operands.values.size() ? operands.values[index] : nullptr;
      },
      corpus_variable,
      [&](StatementTokens::Position& at) { return read_corpus_type(at, operands.values); });
  CorpusCatalog catalog;
  SqlCompiler compiler{tokens, &catalog};
  std::unique_ptr<ExprHolder> holder = compile_query_block(compiler, nullptr);
  if (!holder) return outcome_of_error(g_raised ? g_raised : err::kNotImplemented);
  if (!tokens.at_end()) return outcome_of_error(kTokensLeftOver);
  const OptimizerNode* condition = clause_condition(holder->plan.get());
  return condition ? value_text(*condition) : "no condition";
}

// The values of the operand nodes that the compiler put before the
// statement node, in order, as the interpreter evaluates them.
bool evaluate_operands(const StatementNode* first, const StatementNode* statement,
                       std::vector<ValueRecord*>& out) {
  for (const StatementNode* n = first; n != statement; n = n->next) {
    switch (n->kind) {
      case node::kLiteral:
        out.push_back(value_copy(operand_ptr<const ValueRecord>(n->a)));
        break;
      case node::kVariable:
        out.push_back(variable_copy(operand_ptr<const char>(n->a)));
        break;
      case node::kUnary: {
        if (out.empty()) return false;
        out.back() = literal_unary_op(static_cast<OperatorWord>(n->a), out.back());
        break;
      }
      case node::kBinary: {
        if (out.size() < 2) return false;
        ValueRecord* right = out.back();
        out.pop_back();
        out.back() = literal_binary_op(static_cast<OperatorWord>(n->a), out.back(), right);
        break;
      }
      default:
        ADD_FAILURE() << "operand node kind " << int{n->kind} << " is not evaluated here";
        return false;
    }
    if (!out.back()) return false;
  }
  return true;
}

// The compiler's reading, then the run time's over what it recorded.
std::string compiled_reading(const std::string& statement) {
  CompileErrors errors;
  CompileFrame frame;
  frame.text = submitted_text_new(statement.data(), statement.size(), nullptr);
  if (const int code = dal_compile(errors, frame)) return outcome_of_error(code);
  const StatementNode* sql = frame.first;
  while (sql && sql->kind != node::kSql) sql = sql->next;
  std::string outcome = "not one statement";
  if (sql && sql->next && sql->next->kind == node::kEnd) {
    Operands operands;
    g_raised = 0;
    outcome = evaluate_operands(frame.first, sql, operands.values)
                  ? run_time_reading(operand_ptr<const std::uint8_t>(sql->b), operands)
                  : outcome_of_error(g_raised);
  }
  program_free(frame);
  return outcome;
}

// Keywords that the run-time grammar reads as keywords; any other word
// that may be a name stands for one, as the compiler records it.
bool run_time_keyword(std::uint8_t kind) {
  switch (kind) {
    case tok::kAs: case tok::kFrom: case tok::kWhere: case tok::kGroup: case tok::kBy: case tok::kHaving:
    case tok::kOrder: case tok::kAsc: case tok::kDesc: case tok::kInto: case tok::kWith: case tok::kCount:
    case tok::kAvg: case tok::kMax: case tok::kMin: case tok::kSum:
      return true;
    default:
      return false;
  }
}

// The statement's own tokens, straight from the lexer: words as names,
// literals and :variables as operands (a :variable after "." as an object
// name's, as the compiler records it).
std::string direct_reading(const std::string& statement) {
  LexerState lexer{};
  SubmittedText* text = submitted_text_new(statement.data(), statement.size(), nullptr);
  lexer_set_source(text, lexer);
  Operands operands;
  CodeStreamBuffer b;
  codestream_init(b);
  LexerToken token{};
  LexError error{};
  bool variable = false, after_dot = false;
  while (lex_next_token(0, lexer, token, &error) == 1) {
    if (token.kind == tok::kLine) {
      continue;
    } else if (token.kind == tok::kColon) {
      variable = true;
    } else if (variable) {
      variable = false;
      operands.values.push_back(variable_copy(token.text));
      codestream_append_kind(b, after_dot ? tok::kObjectPlaceholder : tok::kValuePlaceholder);
    } else if (token.kind == tok::kLiteral) {
      operands.values.push_back(value_copy(token.value));
      codestream_append_kind(b, tok::kValuePlaceholder);
    } else if (token_can_be_name(token.kind) && !run_time_keyword(token.kind)) {
      codestream_append_name(b, tok::kName, token.text);
    } else {
      codestream_append_kind(b, token.kind);
    }
    if (token.kind != tok::kColon) after_dot = token.kind == tok::kDot;
    token_release_value(token);
  }
  submitted_chain_free(text);
  std::uint8_t* stream = codestream_detach(b);
  const std::string outcome = error.code ? outcome_of_error(error.code) : run_time_reading(stream, operands);
  std::free(stream);
  return outcome;
}

struct CorpusCase {
  int line;
  std::string clause, expected;
  bool compiled_only;
};

// "[compiled: ]clause => expected" lines; "#" starts a comment line.
const std::string kCorpusFile = ::brenvox::testing::beside_this_program(SEARCH_CONDITIONS_FILE);

std::vector<CorpusCase> read_corpus() {
  std::ifstream in(kCorpusFile);
  std::vector<CorpusCase> cases;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    if (text.empty() || text[0] == '#') continue;
    const std::size_t arrow = text.find(" => ");
    if (arrow == std::string::npos) {
      ADD_FAILURE() << kCorpusFile << ":" << line << ": no ' => '";
      continue;
    }
    std::string clause = text.substr(0, arrow);
    while (!clause.empty() && clause.back() == ' ') clause.pop_back();
    const std::string marker = "compiled: ";
    const bool compiled_only = clause.compare(0, marker.size(), marker) == 0;
    if (compiled_only) clause.erase(0, marker.size());
    cases.push_back({line, clause, text.substr(arrow + 4), compiled_only});
  }
  return cases;
}

class SearchGrammarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RuntimeHooks hooks;
    hooks.raise = record_raise;
    set_runtime_hooks(hooks);
    make_corpus_variables();
  }
  void TearDown() override {
    release_corpus_variables();
    set_runtime_hooks(RuntimeHooks{});
  }
};

TEST_F(SearchGrammarTest, BothGrammarsReadEveryCaseAlike) {
  const std::vector<CorpusCase> cases = read_corpus();
  ASSERT_FALSE(cases.empty()) << kCorpusFile;
  for (const CorpusCase& c : cases) {
    const std::string statement = "select a from t " + c.clause;
    SCOPED_TRACE("search_conditions.txt:" + std::to_string(c.line) + ": " + c.clause);
    EXPECT_EQ(compiled_reading(statement + ";"), c.expected) << "the DAL compiler's reading";
    if (!c.compiled_only) {
      EXPECT_EQ(direct_reading(statement), c.expected) << "the run time's own reading";
    }
  }
}

}  // namespace
}  // namespace brenvox::sql
