// What a statement's compile took from outside its text: the operand
// values and the DAL variables it looked up. An operand that becomes a
// plain literal, whose value the compile never reads, is a parameter: the
// literal is tagged with how it was made (the operand, then each type it
// was converted to), so that a kept compile can take another execution's
// value in its place. An operand whose value the compile did read (to fold
// it, as a name, as a LIKE pattern or IN list) is pinned: the kept compile
// stands only for that same value. A variable lookup is recorded whether it
// found one or not, since a bare name is a column only while no variable
// has it. Only the statement whose reader is being recorded counts; a
// definition compiled on the way has its own reader and is not recorded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/values/value.h"
#include "engine/wire/query_tree.h"

namespace brenvox::sql {

class StatementTokens;

struct ParameterSource {
  std::uint32_t operand = 0;  // its index in the statement (not a variable)
  std::string variable;       // a DAL variable's name; empty: an operand
  bool found = true;          // a variable: whether one had the name
  TypeWord type = 0;
  bool is_null = false;
  bool pinned = false;              // the compile read the value itself
  std::vector<std::uint8_t> bytes;  // the value as it was
};

struct ParameterRecipe {
  std::uint32_t source = 0;
  std::vector<TypeWord> conversions;  // in the order the compile made them
};

// Records the statement of tokens while it lives (one at a time; an inner
// one stands aside for its own statement and gives the place back).
class StatementRecording {
 public:
  explicit StatementRecording(const StatementTokens& tokens);
  ~StatementRecording();
  StatementRecording(const StatementRecording&) = delete;
  StatementRecording& operator=(const StatementRecording&) = delete;
  // Ends the recording before the recording object goes.
  void stop();

  std::vector<ParameterSource> sources;
  std::vector<ParameterRecipe> recipes;  // a literal's tag is its recipe's index + 1
  bool refused = false;                  // something was read that no kept compile can stand for

 private:
  friend struct RecordingAccess;
  const StatementTokens* tokens_;
  StatementRecording* outer_;
  bool active_ = true;
};

// The compiler's hooks; each does nothing unless the statement of tokens
// is being recorded. note_* return the source's number for
// tag_parameter (0 when not recording).
std::uint32_t note_operand(const StatementTokens& tokens, std::uint32_t index, const ValueRecord* value,
                           bool as_parameter);
std::uint32_t note_variable(const StatementTokens& tokens, const char* name, const ValueRecord* value,
                            bool as_parameter);
// The source's value was read after all (a name, a long value placed).
void pin_source(std::uint32_t source);
void refuse_keeping(std::uint32_t source);
// The statement read what no kept compile can stand for (a cursor's row).
void refuse_keeping(const StatementTokens& tokens);
// Tags the literal made from the source's value.
void tag_parameter(OptimizerNode& literal, std::uint32_t source);
// The compile reads a literal's value: a parameter behind it is pinned.
void note_value_read(const OptimizerNode& literal);

// Watches one optimization for a decision made on a tagged literal's value
// or length: a plan made without one stands for any values of the
// parameters, with the same types and NULLs.
class PlanReadWatch {
 public:
  PlanReadWatch();
  ~PlanReadWatch();
  PlanReadWatch(const PlanReadWatch&) = delete;
  PlanReadWatch& operator=(const PlanReadWatch&) = delete;
  bool value_read() const { return read_; }

 private:
  friend void note_plan_read(const OptimizerNode& literal);
  PlanReadWatch* outer_;
  bool read_ = false;
};
// The optimizer reads a literal's value bytes; every place that does calls
// this first.
void note_plan_read(const OptimizerNode& literal);
// The literal converted from a tagged one to target keeps the tag's recipe
// with the conversion added.
void tag_converted(OptimizerNode& converted, const OptimizerNode& from, TypeWord target);

// The literal a recipe makes from its source's value: the operand's
// literal, converted as the compile converted it. Null after raising.
std::unique_ptr<OptimizerNode> parameter_literal(const ParameterRecipe& recipe, const ValueRecord& value);

// Puts the values (one per source) into every tagged literal of the tree
// and clears the tags. False after raising (a value that does not convert).
bool fill_parameters(const std::vector<ParameterRecipe>& recipes, const std::vector<const ValueRecord*>& values,
                     ExprHolder& tree);
bool fill_parameters(const std::vector<ParameterRecipe>& recipes, const std::vector<const ValueRecord*>& values,
                     OptimizerNode& value);
// Whether every tagged literal of the tree is what its recipe makes of the
// values: a kept compile whose literals the compile changed in some other
// way is not kept.
bool parameters_reproduce(const std::vector<ParameterRecipe>& recipes, const std::vector<const ValueRecord*>& values,
                          const ExprHolder& tree);
bool parameters_reproduce(const std::vector<ParameterRecipe>& recipes, const std::vector<const ValueRecord*>& values,
                          const OptimizerNode& value);

// Whether the value matches the source as recorded: type, NULL, and for a
// pinned source the value itself; for a variable, found or not alike.
bool matches_source(const ParameterSource& source, const ValueRecord* value);

// The tagged literals of the tree, in the walk's order.
std::vector<const OptimizerNode*> tagged_literals(const ExprHolder& tree);

// A deep copy of a compiled query with every field, tags included.
std::unique_ptr<ExprHolder> exact_copy(const ExprHolder& source);
std::unique_ptr<OptimizerNode> exact_copy(const OptimizerNode& source);

}  // namespace brenvox::sql
