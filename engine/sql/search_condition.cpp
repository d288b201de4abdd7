// Search conditions and value expressions, by their grammar levels:
//   condition := term { OR term }        term := factor { AND factor }
//   factor    := [NOT] predicate
//   predicate := EXISTS (query) | FOR ALL (query) | expr [comparison | IS [NOT] NULL
//                | [NOT] BETWEEN plain AND plain | [NOT] IN (operand {, operand})
//                | [NOT] IN (query) | [NOT] LIKE operand]
//   expr      := product { + - & | ^ product }   product := signed { * / % signed }
//   signed    := [+ | - | ~] primary
//   primary   := ( condition ) | (query) | aggregate | { plain , plain {, plain} }
//                | name | . name | operand
//   aggregate := COUNT(*) | COUNT(DISTINCT column) | MAX|MIN|SUM|AVG([ALL] plain | DISTINCT column)
// A plain value is an expr without sub-queries or aggregates. This is the
// DAL compiler's grammar (engine/compiler/srchexpr.cpp), which has checked
// the tokens before they come here; the two are held to one corpus of
// cases by engine/sql/tests/search_grammar_test.cpp.
// A brace list and a sub-query of several columns are composite values:
// they may only be compared, element by element, with one another.
#include "engine/sql/search_condition.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/sql/condition_nodes.h"
#include "engine/sql/operand_typing.h"
#include "engine/sql/statement_parameters.h"
#include "engine/sql/operator_words.h"
#include "engine/sql/query_block.h"
#include "engine/values/conversion.h"
#include "engine/values/litcalc.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/value_lifetime.h"

namespace brenvox::sql {
namespace {

namespace word = op_word;

constexpr unsigned kComparisonGroup = 2, kQuantifiedGroup = 5;
// The fraction digits of the average of integers: a DECIMAL of undeclared
// scale would keep none and cut 23.33 to 23.
constexpr unsigned kAverageScale = 4;
// Bit 24 of a quantified comparison: ANY or SOME; clear for ALL.
constexpr OperatorWord kAnyBit = 1u << 24;

class Parser {
 public:
  Parser(SqlCompiler& c, SearchContext& context) : c_(c), t_(c.tokens), ctx_(context) {}

  ValueNode condition() {
    ValueNode left = term();
    while (left && t_.accept(tok::kOr)) left = combine(word::kOr, std::move(left), term());
    return left;
  }

 private:
  ValueNode term() {
    ValueNode left = factor();
    while (left && t_.accept(tok::kAnd)) left = combine(word::kAnd, std::move(left), factor());
    return left;
  }

  ValueNode factor() {
    if (t_.accept(tok::kNot)) return unary(word::kNot, predicate());
    return predicate();
  }

  ValueNode predicate() {
    if (t_.accept(tok::kExists)) return exists(word::kExists);
    if (t_.at(tok::kFor) && t_.peek_kind() == tok::kAll) {
      t_.skip();
      t_.skip();
      return exists(word::kForAll);
    }
    ValueNode e = expression();
    if (!e) return nullptr;
    std::uint32_t w = 0;
    const std::uint8_t k = t_.kind();
    if (token_compare_operator(k, &w)) {
      t_.skip();
      return comparison(w, std::move(e));
    }
    if (k == tok::kLeftOuter || k == tok::kRightOuter || k == tok::kFullOuter) {
      t_.skip();
      w = k == tok::kLeftOuter ? word::kLeftOuterEqual : k == tok::kRightOuter ? word::kRightOuterEqual : word::kFullOuterEqual;
      return combine(w, std::move(e), right_operand());
    }
    if (t_.accept(tok::kIs)) {
      const bool negated = t_.accept(tok::kNot);
      if (!t_.expect(tok::kNull)) return nullptr;
      if (e->kind == ValueKind::literal) return literal_from_owned(value_new_boolean((e->is_null != 0) != negated));
      return operator_node(kBooleanResult, word::kIsNull | (negated ? word::kNegationBit : 0), std::move(e));
    }
    // NOT within a predicate only negates BETWEEN, IN and LIKE.
    const std::uint8_t after = t_.peek_kind();
    const bool negated = t_.at(tok::kNot) && (after == tok::kBetween || after == tok::kIn || after == tok::kLike);
    if (negated) t_.skip();
    if (t_.accept(tok::kBetween)) return between(std::move(e), negated);
    if (t_.accept(tok::kIn)) {
      if (t_.at(tok::kLParen) && t_.peek_kind() == tok::kSelect)
        return combine(negated ? word::kNotInList : word::kInList, std::move(e), subquery());
      return in_list(std::move(e), negated);
    }
    if (t_.accept(tok::kLike)) return like(std::move(e), negated);
    return e;
  }

  ValueNode exists(OperatorWord w) {
    ValueNode q = subquery();
    if (!q) return nullptr;
    return operator_node(kBooleanResult, w, std::move(q));
  }

  ValueNode right_operand() {
    if (t_.at(tok::kLParen) && t_.peek_kind() == tok::kSelect) return subquery();
    return expression();
  }

  ValueNode comparison(OperatorWord w, ValueNode e) {
    const std::uint8_t k = t_.kind();
    if (k == tok::kAll || k == tok::kAny || k == tok::kSome) {
      t_.skip();
      w = (w & ~((1u << 20) | (1u << 22))) | (1u << 19) | (1u << 21);
      w = k == tok::kAll ? (w & ~kAnyBit) : (w | kAnyBit);
      return combine(w, std::move(e), subquery());
    }
    return combine(w, std::move(e), right_operand());
  }

  // "(" query ")" as a value: a kind-4 node holding the compiled block.
  ValueNode subquery() {
    if (plain_) {
      value_raise(err::kIllegalSubquery);
      return nullptr;
    }
    if (!t_.at(tok::kLParen) || t_.peek_kind() != tok::kSelect) {
      t_.raise_syntax_error();
      return nullptr;
    }
    t_.skip();
    std::unique_ptr<ExprHolder> holder = compile_query_block(c_, ctx_.referenced);
    if (!holder || !t_.expect(tok::kRParen)) return nullptr;
    auto n = std::make_unique<OptimizerNode>();
    n->kind = ValueKind::subquery;
    if (holder->result && holder->result->columns.size() - holder->result->hidden == 1) {
      n->type = holder->result->columns[0].type;
      n->domain = holder->result->sources[0].domain;
    } else if (holder->result) {
      std::vector<SubqueryColumn>& columns = subquery_columns_[n.get()];
      for (std::size_t i = 0; i + holder->result->hidden < holder->result->columns.size(); ++i)
        columns.push_back({holder->result->columns[i].type, holder->result->sources[i].domain});
    }
    holder->result.reset();
    n->subquery = std::move(holder);
    return n;
  }

  ValueNode expression() {
    ValueNode left = product();
    std::uint32_t w = 0;
    while (left && token_arith_operator(t_.kind(), &w)) {
      t_.skip();
      left = combine(w, std::move(left), product());
    }
    return left;
  }

  ValueNode product() {
    ValueNode left = signed_primary();
    std::uint32_t w = 0;
    while (left && token_mul_operator(t_.kind(), &w)) {
      t_.skip();
      left = combine(w, std::move(left), signed_primary());
    }
    return left;
  }

  ValueNode signed_primary() {
    if (token_is_type_keyword(t_.kind())) {
      TypeWord type = t_.read_type();
      if (!type) return nullptr;
      ValueNode operand = signed_primary();
      // An unsized VARCHAR of a value that is known only when the query
      // runs takes the width of its type's display, as the value library
      // sizes one without data, so that a result column of it has a size.
      if (operand && operand->kind != ValueKind::literal && type_storage(type) == SC_VARCHAR && type_length(type) == 0)
        type = conversion_target_type(type, operand->type, true, nullptr);
      return written_convert(type, std::move(operand));
    }
    std::uint32_t w = 0;
    if (token_unary_operator(t_.kind(), &w)) {
      t_.skip();
      ValueNode operand = primary();
      if (op_group(w) == 0) return operand;  // unary plus builds nothing
      return unary(w, std::move(operand));
    }
    return primary();
  }

  ValueNode primary() {
    const std::uint8_t k = t_.kind();
    if (k == tok::kLParen) {
      if (t_.peek_kind() == tok::kSelect) return subquery();
      t_.skip();
      ValueNode inner = condition();
      if (!inner || !t_.expect(tok::kRParen)) return nullptr;
      return inner;
    }
    if (k == tok::kCount || k == tok::kMax || k == tok::kMin || k == tok::kAvg || k == tok::kSum)
      return aggregate();
    if (k == tok::kLBrace) return brace_list();
    if (is_name_token(k)) return name();
    if (k == tok::kDot) {
      // "." column names a column even where a DAL variable has its name.
      t_.skip();
      std::string column;
      return column_after_dot(column) ? column_ref("", column) : nullptr;
    }
    if (t_.at_operand()) return operand_value();
    t_.raise_syntax_error();
    return nullptr;
  }

  // An expr read with sub-queries and aggregates refused, as BETWEEN's
  // bounds, a brace list's elements and an aggregate's argument take it.
  ValueNode plain_value() {
    const bool outer = plain_;
    plain_ = true;
    ValueNode value = expression();
    plain_ = outer;
    return value;
  }

  // "{" element "," element {"," element} "}": a list of plain values; an
  // element that is a list itself gives its elements.
  ValueNode brace_list() {
    t_.skip();
    auto list = std::make_unique<OptimizerNode>();
    list->kind = ValueKind::list;
    do {
      ValueNode element = plain_value();
      if (!element) return nullptr;
      if (element->kind == ValueKind::list) {
        for (ValueNode& inner : element->operands) list->operands.push_back(std::move(inner));
      } else {
        list->operands.push_back(std::move(element));
      }
      if (list->operands.size() == 1 && !t_.at(tok::kComma)) {
        t_.raise_syntax_error();
        return nullptr;
      }
    } while (t_.accept(tok::kComma));
    if (!t_.expect(tok::kRBrace)) return nullptr;
    return list;
  }

  // A name: qualifier "." column is a column; a bare name is a DAL
  // variable's value when one exists, else a column.
  ValueNode name() {
    std::string first = t_.text();
    t_.skip();
    if (t_.accept(tok::kDot)) {
      std::string column;
      return column_after_dot(column) ? column_ref(first, column) : nullptr;
    }
    std::uint32_t source = 0;
    if (const ValueRecord* v = t_.variable_parameter(first.c_str(), source)) return value_operand(*v, source);
    return column_ref("", first);
  }

  // The column's name after ".": a name, or a variable's value that the
  // compiler put in its place. False after raising.
  bool column_after_dot(std::string& column) {
    if (t_.at(tok::kObjectPlaceholder)) {
      const ValueRecord* v = t_.take_operand();
      if (!v) return false;
      column = value_text(*v);
      return true;
    }
    if (!is_name_token(t_.kind())) {
      t_.raise_syntax_error();
      return false;
    }
    column = t_.text();
    t_.skip();
    return true;
  }

  static std::string value_text(const ValueRecord& v) {
    if (v.is_null()) return {};
    ValueRecord* text = value_convert(type_word_of(SC_VARCHAR, 0), value_copy(&v));
    if (!text) return {};
    std::string s(reinterpret_cast<const char*>(text->data() + 2), counted_length(text->data()));
    value_release(text);
    s.resize(std::strlen(s.c_str()));
    return s;
  }

  ValueNode operand_value() {
    std::uint32_t source = 0;
    const ValueRecord* v = t_.take_parameter(source);
    if (!v) return nullptr;
    return value_operand(*v, source);
  }

  // An operand value: an object name stands for a column, anything else is
  // a literal.
  // source: its number for a kept compile (statement_parameters.h).
  ValueNode value_operand(const ValueRecord& v, std::uint32_t source) {
    if (v.storage() == SC_OBJNAME) {
      pin_source(source);
      const std::string text = value_text(v);
      const std::size_t dot = text.rfind('.');
      if (dot == std::string::npos) return column_ref("", text);
      return column_ref(text.substr(0, dot), text.substr(dot + 1));
    }
    const unsigned s = v.storage();
    if (!allowed_value_storage(s)) {
      value_raise(err::kIllegalSearchType);
      return nullptr;
    }
    if ((s == SC_LONGBIN || s == SC_LONGCHAR) && !v.is_null()) {
      // A long literal travels as a value the dataserver keeps.
      refuse_keeping(source);
      if (!c_.catalog) {
        value_raise(err::kNotImplemented);
        return nullptr;
      }
      ValueRecord* placed = value_copy(&v);
      if (!placed) return nullptr;
      ValueNode node = c_.catalog->place_long_value(placed->data()) ? literal_node(*placed) : nullptr;
      value_release(placed);
      return node;
    }
    ValueNode literal = literal_node(v);
    tag_parameter(*literal, source);
    return literal;
  }

  ValueNode column_ref(const std::string& qualifier, const std::string& column) {
    if (c_.rule_domain) return rule_value(*c_.rule_domain, qualifier, column);
    if (!c_.scope || !c_.catalog) {
      const std::string full = qualifier.empty() ? column : qualifier + "." + column;
      value_raise(err::kUnknownColumn, full.c_str());
      return nullptr;
    }
    ResolvedColumn r;
    if (!resolve_column(*c_.scope, *c_.catalog, qualifier, column, r)) return nullptr;
    if (r.level == c_.scope->level) {
      if (ctx_.referenced) ctx_.referenced->add(r.entry->from_index);
    } else {
      r.entry->correlated = true;
    }
    if (!r.composite) return resolved_column_node(r);
    // A composite column is the list of its columns, in order.
    auto list = std::make_unique<OptimizerNode>();
    list->kind = ValueKind::list;
    list->domain = r.composite->domain;
    for (std::uint16_t position : r.composite->components) {
      const CatalogColumn& c = r.entry->table.columns[position - 1];
      ResolvedColumn element = r;
      element.column = position;
      element.type = c.type;
      element.domain = c.domain;
      list->operands.push_back(resolved_column_node(element));
    }
    return list;
  }

  // In a domain's rule the only name is the domain's own: its value, a
  // column of no table.
  static ValueNode rule_value(const RuleDomain& d, const std::string& qualifier, const std::string& name) {
    if (!names_equal(name, d.name) || (!qualifier.empty() && !names_equal(qualifier, d.owner))) {
      value_raise(err::kUnrecognisableRuleVariable);
      return nullptr;
    }
    return column_node(d.type, 0, kDomainValueColumn, d.key);
  }

  // A column of this block, or of an enclosing one.
  ValueNode resolved_column_node(const ResolvedColumn& r) {
    if (r.level == c_.scope->level) return column_node(r.type, r.table, r.column, r.domain);
    auto n = std::make_unique<OptimizerNode>();
    n->kind = ValueKind::outer_column;
    n->type = r.type;
    n->scope_level = r.level;
    n->column = r.column;
    n->outer_slot = static_cast<std::int16_t>(r.table);
    n->outer_column = static_cast<std::int16_t>(r.column);
    n->domain = r.domain;
    return n;
  }

  ValueNode aggregate() {
    if (!ctx_.aggregates || plain_) {
      value_raise(err::kAggregateNotAllowed);
      return nullptr;
    }
    const std::uint8_t k = t_.kind();
    t_.skip();
    if (!t_.expect(tok::kLParen)) return nullptr;
    AggregateEntry entry;
    TypeWord result_type = 0;
    entry.function = k == tok::kCount ? kCount : k == tok::kMax ? kMax : k == tok::kMin ? kMin : k == tok::kAvg ? kAvg : kSum;
    if (entry.function == kCount && t_.accept(tok::kStar)) {
      if (ctx_.referenced && c_.scope) ctx_.referenced->fill(static_cast<std::uint16_t>(c_.scope->tables.size()));
    } else {
      // COUNT counts the distinct values of a column; the others take a
      // column after DISTINCT and a plain value otherwise.
      if (t_.accept(tok::kDistinct)) entry.distinct = 1;
      else if (entry.function == kCount) return t_.raise_syntax_error(), nullptr;
      else t_.accept(tok::kAll);
      if (entry.distinct && !is_name_token(t_.kind())) return t_.raise_syntax_error(), nullptr;
      ValueNode argument = entry.distinct ? name() : plain_value();
      if (!argument) return nullptr;
      const TypeWord given = argument->type;
      const unsigned s = type_storage(argument->type);
      if (entry.function == kAvg || entry.function == kSum) {
        if (s < SC_UNSIGNED || s > SC_DECIMAL) {
          value_raise(err::kAggregateType);
          return nullptr;
        }
        TypeWord target = argument->type;
        if (entry.function == kAvg && (s == SC_UNSIGNED || s == SC_SIGNED)) target = type_word_of(SC_DECIMAL, 0, kAverageScale);
        if (entry.function == kSum && (s == SC_UNSIGNED || s == SC_SIGNED)) target = type_word_of(s, 4);
        if (target != argument->type && !(argument = expr_convert(target, std::move(argument)))) return nullptr;
      }
      // AVG of an integer is a DECIMAL of the size the value library gives
      // the integer's type with kAverageScale fraction digits, as the
      // dataserver sizes it, so that both lay the row out alike.
      result_type = argument->type;
      if (type_length(result_type) == 0) result_type = conversion_target_type(result_type, given, true, nullptr);
      entry.argument = std::move(argument);
    }
    if (!t_.expect(tok::kRParen)) return nullptr;
    const TypeWord type = entry.function == kCount ? type_word_of(SC_SIGNED, 4) : result_type;
    entry.result_table = kComputedTable;
    entry.result_column = static_cast<std::uint16_t>(ctx_.slot_base + ctx_.aggregates_added++);
    const std::uint16_t slot = entry.result_column;
    ctx_.aggregates->push_back(std::move(entry));
    return column_node(type, kComputedTable, slot, 0);
  }

  ValueNode unary(OperatorWord w, ValueNode operand) {
    if (!operand) return nullptr;
    if (operand->kind == ValueKind::literal) {
      ValueRecord* v = node_value(*operand);
      return v ? literal_from_owned(literal_unary_op(w, v)) : nullptr;
    }
    const TypeWord result = unary_result_type(w, operand->type);
    if (!result) return nullptr;
    if (result != operand->type && !(operand = expr_convert(result, std::move(operand)))) return nullptr;
    return operator_node(result, w, std::move(operand));
  }

  ValueNode combine(OperatorWord w, ValueNode left, ValueNode right) {
    if (!left || !right) return nullptr;
    const bool comparing = (op_group(w) == kComparisonGroup || op_group(w) == kQuantifiedGroup) &&
                           op_code(w) >= 1 && op_code(w) <= 6;
    if (comparing && (!orderable_for(w, *left) || !orderable_for(w, *right))) return nullptr;
    if (!comparing && (!calculable(*left) || !calculable(*right))) return nullptr;
    if (is_composite(*left) || is_composite(*right)) return composite_comparison(w, std::move(left), std::move(right));
    if (comparing && left->domain && right->domain && left->domain != right->domain &&
        is_column_ref(*left) && (is_column_ref(*right) || right->kind == ValueKind::subquery)) {
      value_raise(err::kOperandDomainMismatch);
      return nullptr;
    }
    if (left->kind == ValueKind::literal && right->kind == ValueKind::literal) return fold_binary(w, *left, *right);
    TypeWord result = 0;
    if (!binary_operands(w, left, right, result)) return nullptr;
    return operator_node(result, w, std::move(left), std::move(right));
  }

  static bool is_composite(const OptimizerNode& n) { return type_storage(n.type) == SC_NONE; }

  DomainRules rules_of(const OptimizerNode& n) {
    return n.domain && c_.catalog ? c_.catalog->domain_rules(n.domain) : DomainRules{};
  }

  // Ordering (">", "<" and their negations) needs a domain that orders its
  // values. False after raising.
  bool orderable_for(OperatorWord w, const OptimizerNode& n) {
    if (op_code(w) != kGreaterCode && op_code(w) != kLessCode) return true;
    const DomainRules rules = rules_of(n);
    if (rules.orderable) return true;
    value_raise(err::kNotOrderable, rules.name.c_str());
    return false;
  }

  // Arithmetic and logic take neither a composite value nor a value of a
  // domain that forbids calculation. False after raising.
  bool calculable(const OptimizerNode& n) {
    const DomainRules rules = rules_of(n);
    if (!is_composite(n) && rules.calculable) return true;
    value_raise(err::kCompositeOperation, rules.name.c_str());
    return false;
  }

  // A comparison of two composite values: two lists element by element,
  // each pair balanced as a simple comparison balances it, or a list
  // against a sub-query of as many columns, each element taking its
  // column's type.
  ValueNode composite_comparison(OperatorWord w, ValueNode left, ValueNode right) {
    if (!is_composite(*left) || !is_composite(*right) || left->kind != ValueKind::list) {
      value_raise(err::kComponentCountMismatch);
      return nullptr;
    }
    std::vector<ValueNode>& elements = left->operands;
    if (right->kind == ValueKind::subquery) {
      const std::vector<SubqueryColumn>& columns = subquery_columns_[right.get()];
      if (columns.size() != elements.size()) {
        value_raise(err::kComponentCountMismatch);
        return nullptr;
      }
      for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i]->domain && columns[i].domain && elements[i]->domain != columns[i].domain) {
          value_raise(err::kOperandDomainMismatch);
          return nullptr;
        }
        TypeWord target = 0;
        if (!element_target(elements[i]->type, columns[i].type, target)) return nullptr;
        if (target != elements[i]->type && !(elements[i] = expr_convert(target, std::move(elements[i]))))
          return nullptr;
      }
    } else {
      std::vector<ValueNode>& others = right->operands;
      if (right->kind != ValueKind::list || others.size() != elements.size()) {
        value_raise(err::kComponentCountMismatch);
        return nullptr;
      }
      const OperatorWord pair_word = w & ~word::kCompositeBit;
      for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i]->domain && others[i]->domain && elements[i]->domain != others[i]->domain) {
          value_raise(err::kOperandDomainMismatch);
          return nullptr;
        }
        TypeWord ignored = 0;
        if (!binary_operands(pair_word, elements[i], others[i], ignored)) return nullptr;
      }
    }
    return operator_node(kBooleanResult, w | word::kCompositeBit, std::move(left), std::move(right));
  }

  ValueNode between(ValueNode e, bool negated) {
    ValueNode low = plain_value();
    if (!low || !t_.expect(tok::kAnd)) return nullptr;
    ValueNode high = plain_value();
    if (!e || !high) return nullptr;
    TypeWord a = e->type, b = low->type;
    if (!balance_types(word::kGreaterEqual, a, b)) {
      value_raise(err::kIllegalBinaryCombination);
      return nullptr;
    }
    TypeWord c2 = e->type, d = high->type;
    if (!balance_types(word::kGreaterEqual, c2, d)) {
      value_raise(err::kIllegalBinaryCombination);
      return nullptr;
    }
    TypeWord common = a;
    const unsigned s = type_storage(common);
    if (is_integer_or_float(s)) {
      std::uint32_t n = std::max({type_length(a), type_length(b), type_length(d)});
      if (s == SC_FLOAT && n > 8) n = 8;
      common = type_word_of(s, n);
    } else if (is_exact_number(s)) {
      std::uint32_t n = 0;
      unsigned scale = 0;
      for (const OptimizerNode* x : {e.get(), low.get(), high.get()}) {
        n = std::max(n, type_length(x->type));
        if (type_scale(x->type) != kScaleUndeclared) scale = std::max(scale, type_scale(x->type));
      }
      common = type_word_of(s, n, scale);
    }
    for (ValueNode* x : {&e, &low, &high})
      if ((*x)->type != common && !(*x = expr_convert(common, std::move(*x)))) return nullptr;
    if (e->kind == ValueKind::literal && low->kind == ValueKind::literal && high->kind == ValueKind::literal) {
      // Three literals: (e >= low AND e <= high), negated for NOT BETWEEN.
      ValueNode above = fold_binary(word::kGreaterEqual, *e, *low);
      ValueNode below = above ? fold_binary(word::kLessEqual, *e, *high) : nullptr;
      ValueNode both = below ? fold_binary(word::kAnd, *above, *below) : nullptr;
      return both && negated ? unary(word::kNot, std::move(both)) : std::move(both);
    }
    return operator_node(kBooleanResult, word::kBetween | (negated ? word::kNegationBit : 0), std::move(e),
                         std::move(low), std::move(high));
  }

  ValueNode in_list(ValueNode e, bool negated) {
    if (!allowed_value_storage(type_storage(e->type))) {
      value_raise(err::kValueListType);
      return nullptr;
    }
    // Every slot of the array gets an even width.
    if (type_storage(e->type) == SC_VARCHAR && type_length(e->type) % 2)
      e->type = type_with_length(e->type, type_length(e->type) + 1);
    if (!t_.expect(tok::kLParen)) return nullptr;
    std::vector<ValueRecord*> values;
    auto release_all = [&] {
      for (ValueRecord* v : values) value_release(v);
    };
    do {
      if (!t_.at_operand()) {
        release_all();
        t_.raise_syntax_error();
        return nullptr;
      }
      const ValueRecord* v = t_.take_operand();
      if (!v) {
        release_all();
        return nullptr;
      }
      if (v->is_null()) {
        release_all();
        value_raise(err::kNullInList);
        return nullptr;
      }
      ValueRecord* converted = value_convert(e->type, value_copy(v));
      if (!converted) {
        release_all();
        return nullptr;
      }
      values.push_back(converted);
      if (!allowed_value_storage(converted->storage())) {
        release_all();
        value_raise(err::kValueListType);
        return nullptr;
      }
    } while (t_.accept(tok::kComma));
    if (!t_.expect(tok::kRParen)) {
      release_all();
      return nullptr;
    }
    auto array = std::make_unique<OptimizerNode>();
    array->kind = ValueKind::array_literal;
    array->type = e->type;
    array->count = static_cast<std::uint32_t>(values.size());
    const std::size_t width = type_length(e->type);
    array->value.assign(width * values.size(), 0);
    for (std::size_t i = 0; i < values.size(); ++i)
      std::memcpy(array->value.data() + i * width, values[i]->data(), std::min<std::size_t>(width, values[i]->length()));
    if (e->kind == ValueKind::literal) {
      // A literal left operand: equal to any value of the list.
      ValueNode any = literal_from_owned(value_new_boolean(0));
      for (ValueRecord* v : values) {
        ValueNode equal = any ? fold_binary(word::kEqual, *e, *literal_node(*v)) : nullptr;
        any = equal ? fold_binary(word::kOr, *any, *equal) : nullptr;
      }
      release_all();
      return any && negated ? unary(word::kNot, std::move(any)) : std::move(any);
    }
    release_all();
    return operator_node(kBooleanResult, negated ? word::kNotInList : word::kInList, std::move(e), std::move(array));
  }

  ValueNode like(ValueNode e, bool negated) {
    if (!t_.at_operand()) {
      t_.raise_syntax_error();
      return nullptr;
    }
    const ValueRecord* raw = t_.take_operand();
    if (!raw) return nullptr;
    ValueRecord* pattern = value_copy(raw);
    if (!pattern) return nullptr;
    unsigned s = pattern->storage();
    if (s == SC_OBJNAME || s == SC_CSTRING) {
      pattern = value_convert(type_word_of(SC_VARCHAR, 0), pattern);
      if (!pattern) return nullptr;
      s = SC_VARCHAR;
    }
    if (s != SC_UNICODE && s != SC_CHAR && s != SC_VARCHAR) {
      value_release(pattern);
      value_raise(err::kLikeType);
      return nullptr;
    }
    if (pattern->is_null()) {
      value_release(pattern);
      value_raise(err::kLikeNull);
      return nullptr;
    }
    if (type_storage(e->type) == SC_UNICODE && s != SC_UNICODE) {
      pattern = value_convert(type_word_of(SC_UNICODE, 0), pattern);
      if (!pattern) return nullptr;
    }
    ValueNode literal = literal_from_owned(pattern);
    const unsigned es = type_storage(e->type);
    if (es == SC_TIME || es == SC_DATE || es == SC_TIMESTAMP) {
      if (!(e = expr_convert(type_word_of(SC_VARCHAR, 0), std::move(e)))) return nullptr;
    }
    const unsigned now = type_storage(e->type);
    if (now != SC_UNICODE && now != SC_CHAR && now != SC_VARCHAR) {
      value_raise(err::kLikeType);
      return nullptr;
    }
    const OperatorWord w = word::kLike | (negated ? word::kNegationBit : 0);
    if (e->kind == ValueKind::literal) return fold_binary(w, *e, *literal);
    return operator_node(kBooleanResult, w, std::move(e), std::move(literal));
  }

  SqlCompiler& c_;
  StatementTokens& t_;
  SearchContext& ctx_;
  bool plain_ = false;  // reading a plain value: no sub-queries, no aggregates
  // The column types and domains of each sub-query of several columns, for
  // the list it is compared with.
  struct SubqueryColumn {
    TypeWord type;
    std::uint32_t domain;
  };
  std::unordered_map<const OptimizerNode*, std::vector<SubqueryColumn>> subquery_columns_;
};

}  // namespace

ValueNode parse_condition(SqlCompiler& c, SearchContext& context) {
  Parser parser(c, context);
  return parser.condition();
}

}  // namespace brenvox::sql
