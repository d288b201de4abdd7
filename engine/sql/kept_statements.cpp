// The list of kept compiles, each with its text, what it read from outside
// the text, and the databases and dictionary state it was compiled against.
#include "engine/sql/kept_statements.h"

#include <algorithm>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "engine/compiler/codestream.h"
#include "engine/cursors/cursor_columns.h"
#include "engine/dictionary/session_databases.h"
#include "engine/session/engine_state.h"
#include "engine/sql/optimizer_switch.h"
#include "engine/sql/statement_parameters.h"

namespace brenvox {

struct KeptStatements {
  struct Entry {
    std::vector<std::uint8_t> text;  // the statement's tokens up to its end token
    std::uint32_t current_database_id = 0;
    std::uint32_t statement_database_id = 0;
    std::string statement_alias;
    std::uint64_t dictionary_version = 0;
    std::uint32_t operand_count = 0;
    std::vector<sql::ParameterSource> sources;
    std::vector<sql::ParameterRecipe> recipes;
    // The compile, its literals tagged with their parameters.
    std::variant<sql::CompiledSelect, UpdateStatement, DeleteStatement> compiled;
    std::shared_ptr<const sql::CatalogTable> change_target;
    std::uint64_t number = 0;
    // A SELECT's optimized query, its literals tagged as in the compile.
    std::unique_ptr<ExprHolder> plan;
    bool plan_refused = false;
  };
  std::vector<std::unique_ptr<Entry>> entries;
  std::uint64_t last_number = 0;
};

}  // namespace brenvox

namespace brenvox::sql {
namespace {

constexpr std::size_t kKeptStatementsLimit = 128;
// Compiles kept of one text for other values of what the compile read: a
// text whose compile depends on a value that changes every time (a
// customer's id folded into its condition) stops being kept there.
constexpr std::size_t kVariantsLimit = 4;

KeptStatements& kept_statements() {
  KeptStatements*& kept = engine().kept_statements;
  if (!kept) kept = new KeptStatements;
  return *kept;
}

bool has_text(const KeptStatements::Entry& entry, const std::uint8_t* start) {
  return std::mismatch(entry.text.begin(), entry.text.end(), start).first == entry.text.end();
}

std::uint32_t current_database_id() {
  const OpenDatabaseEntry* current = current_database();
  return current ? current->id : 0;
}

// The source's value in this execution (null: a variable not found, or an
// operand that raised).
const ValueRecord* source_value(const StatementTokens& tokens, const ParameterSource& source) {
  return source.variable.empty() ? tokens.operand_at(source.operand) : tokens.variable(source.variable.c_str());
}

using Values = std::vector<const ValueRecord*>;

// Copies of a compile, and the walks over the literals each holds.
CompiledSelect copy_of(const CompiledSelect& from, const ExprHolder* query = nullptr) {
  CompiledSelect to;
  to.record.for_update = from.record.for_update;
  to.record.reply_size = from.record.reply_size;
  to.record.row_limit = from.record.row_limit;
  if (!query) query = from.record.query.get();
  if (query) to.record.query = exact_copy(*query);
  to.cursor_name = from.cursor_name;
  to.mode = from.mode;
  if (from.update_list) to.update_list = std::make_unique<UpdateList>(*from.update_list);
  return to;
}
UpdateStatement copy_of(const UpdateStatement& from) {
  UpdateStatement to;
  to.table = from.table;
  to.all_rows = from.all_rows;
  if (from.where) to.where = exact_copy(*from.where);
  for (const SetEntry& set : from.sets) to.sets.push_back({set.column, set.value ? exact_copy(*set.value) : nullptr});
  return to;
}
DeleteStatement copy_of(const DeleteStatement& from) {
  DeleteStatement to;
  to.table = from.table;
  to.all_rows = from.all_rows;
  if (from.where) to.where = exact_copy(*from.where);
  return to;
}

const ExprHolder* tree_of(const CompiledSelect& s) { return s.record.query.get(); }
const ExprHolder* tree_of(const UpdateStatement& s) { return s.where.get(); }
const ExprHolder* tree_of(const DeleteStatement& s) { return s.where.get(); }

template <typename Compiled>
bool fill(const std::vector<ParameterRecipe>& recipes, const Values& values, Compiled& compiled) {
  if (auto* tree = const_cast<ExprHolder*>(tree_of(compiled)); tree && !fill_parameters(recipes, values, *tree))
    return false;
  if constexpr (std::is_same_v<Compiled, UpdateStatement>) {
    for (SetEntry& set : compiled.sets)
      if (set.value && !fill_parameters(recipes, values, *set.value)) return false;
  }
  return true;
}

template <typename Compiled>
bool reproduces(const std::vector<ParameterRecipe>& recipes, const Values& values, const Compiled& compiled) {
  if (const ExprHolder* tree = tree_of(compiled); tree && !parameters_reproduce(recipes, values, *tree)) return false;
  if constexpr (std::is_same_v<Compiled, UpdateStatement>) {
    for (const SetEntry& set : compiled.sets)
      if (set.value && !parameters_reproduce(recipes, values, *set.value)) return false;
  }
  return true;
}

enum class Reuse { none, kept, raised };

// The kept compile of this kind that stands for this execution, copied
// into out.
template <typename Compiled>
Reuse reuse(SqlCompiler& c, DictionaryCatalog& catalog, const std::uint8_t* start, Compiled& out,
            std::size_t& same_text) {
  same_text = 0;
  auto& entries = kept_statements().entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    // Versions only grow: a compile of an older dictionary is never used again.
    if (entry->dictionary_version != engine().last_dictionary_version) {
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i--));
      continue;
    }
    const auto* kept = std::get_if<Compiled>(&entry->compiled);
    if (!kept || !has_text(*entry, start) || entry->current_database_id != current_database_id()) continue;
    OpenDatabaseEntry* database = find_database_by_alias(entry->statement_alias.c_str());
    if (!database || database->id != entry->statement_database_id || !database->dictionary) continue;
    ++same_text;
    Values values;
    values.reserve(entry->sources.size());
    bool same = true;
    for (const ParameterSource& source : entry->sources) {
      const ValueRecord* value = source_value(c.tokens, source);
      if (!value && source.variable.empty()) return Reuse::raised;
      if (!matches_source(source, value)) {
        same = false;
        break;
      }
      values.push_back(value);
    }
    if (!same) continue;
    if constexpr (std::is_same_v<Compiled, CompiledSelect>) {
      const bool planned = entry->plan && optimizer_enabled();
      out = copy_of(*kept, planned ? entry->plan.get() : nullptr);
      out.planned = planned;
    } else {
      out = copy_of(*kept);
    }
    if (!fill(entry->recipes, values, out)) return Reuse::raised;
    c.tokens.set_operand_index(entry->operand_count);
    c.change_target = entry->change_target;
    catalog.set_statement_database(database);
    return Reuse::kept;
  }
  return Reuse::none;
}

// The kept compile's number, or 0 when it is not kept.
template <typename Compiled>
std::uint64_t keep(std::span<const std::uint8_t> text, const SqlCompiler& c, const DictionaryCatalog& catalog,
                   StatementRecording& recording, const Compiled& compiled) {
  OpenDatabaseEntry* database = catalog.statement_database();
  if (recording.refused || !database || find_database_by_alias(database->alias) != database) return 0;
  Values values;
  for (const ParameterSource& source : recording.sources) {
    const unsigned storage = type_storage(source.type);
    if (storage == SC_LONGBIN || storage == SC_LONGCHAR) return 0;
    values.push_back(source_value(c.tokens, source));
  }
  // Every parameter must be exactly what its recipe makes of the value.
  if (!reproduces(recording.recipes, values, compiled)) return 0;
  auto entry = std::make_unique<KeptStatements::Entry>();
  entry->text.assign(text.begin(), text.end());
  entry->current_database_id = current_database_id();
  entry->statement_database_id = database->id;
  entry->statement_alias = database->alias;
  entry->dictionary_version = engine().last_dictionary_version;
  entry->operand_count = c.tokens.operand_index();
  entry->sources = std::move(recording.sources);
  entry->recipes = std::move(recording.recipes);
  entry->compiled = copy_of(compiled);
  // Every copy's cursor finds its columns by name through one set of hashes.
  if (auto* select = std::get_if<CompiledSelect>(&entry->compiled); select && select->record.query)
    if (ResultDescription* result = select->record.query->result.get(); result && result->hidden <= result->columns.size())
      result->name_hashes = column_name_hashes(result->columns, result->columns.size() - result->hidden);
  entry->change_target = c.change_target;
  KeptStatements& kept = kept_statements();
  entry->number = ++kept.last_number;
  const std::uint64_t number = entry->number;
  if (kept.entries.size() >= kKeptStatementsLimit) kept.entries.clear();
  kept.entries.push_back(std::move(entry));
  return number;
}

template <typename Compiled, typename CompileAfresh>
bool compile_kept(SqlCompiler& c, DictionaryCatalog& catalog, Compiled& out, CompileAfresh compile) {
  const std::uint8_t* start = c.tokens.position().token;
  std::size_t same_text = 0;
  switch (reuse(c, catalog, start, out, same_text)) {
    case Reuse::kept:
      return true;
    case Reuse::raised:
      return false;
    case Reuse::none:
      break;
  }
  if (same_text >= kVariantsLimit) return compile(out);
  StatementRecording recording(c.tokens);
  if (!compile(out)) return false;
  recording.stop();
  const std::uint64_t number = keep(codestream_statement(start), c, catalog, recording, out);
  // Only this execution's query still has its literals tagged: a plan is
  // made for keeping from it or from none.
  if constexpr (std::is_same_v<Compiled, CompiledSelect>) out.kept = number;
  return true;
}

}  // namespace

bool compile_select_kept(SqlCompiler& c, DictionaryCatalog& catalog, CompiledSelect& out) {
  return compile_kept(c, catalog, out, [&](CompiledSelect& o) { return compile_select_statement(c, o); });
}

bool compile_update_kept(SqlCompiler& c, DictionaryCatalog& catalog, CursorLookup cursors, UpdateStatement& out) {
  return compile_kept(c, catalog, out, [&](UpdateStatement& o) { return compile_update_statement(c, cursors, o); });
}

bool compile_delete_kept(SqlCompiler& c, DictionaryCatalog& catalog, CursorLookup cursors, DeleteStatement& out) {
  return compile_kept(c, catalog, out, [&](DeleteStatement& o) { return compile_delete_statement(c, cursors, o); });
}

namespace {

KeptStatements::Entry* kept_entry(std::uint64_t number) {
  if (number == 0 || !engine().kept_statements) return nullptr;
  for (const auto& entry : kept_statements().entries)
    if (entry->number == number)
      return entry->dictionary_version == engine().last_dictionary_version ? entry.get() : nullptr;
  return nullptr;
}

bool same_literal(const OptimizerNode& a, const OptimizerNode& b) {
  return a.kind == b.kind && a.type == b.type && a.is_null == b.is_null && a.value == b.value &&
         a.parameter == b.parameter;
}

}  // namespace

KeptPlanning::KeptPlanning(const CompiledSelect& select) {
  KeptStatements::Entry* entry = kept_entry(select.kept);
  if (!entry || entry->plan || entry->plan_refused || !select.record.query) return;
  // A query answered here for some values is never planned for all.
  if (!sent_whatever_values(*select.record.query)) {
    entry->plan_refused = true;
    return;
  }
  kept_ = select.kept;
  for (const OptimizerNode* literal : tagged_literals(*select.record.query)) literals_.push_back(exact_copy(*literal));
  watch_.emplace();
}

void KeptPlanning::keep(const CompiledSelect& select) {
  if (!watch_) return;
  const bool read = watch_->value_read();
  watch_.reset();
  KeptStatements::Entry* entry = kept_entry(kept_);
  if (!entry || entry->plan || entry->plan_refused || !select.record.query) return;
  // Each tagged literal the plan holds must be one of the compile's, as it
  // was: the next execution's values go where this one's went.
  bool same = !read;
  if (same)
    for (const OptimizerNode* literal : tagged_literals(*select.record.query)) {
      const auto was = std::find_if(literals_.begin(), literals_.end(), [&](const auto& l) {
        return l->parameter == literal->parameter;
      });
      if (was == literals_.end() || !same_literal(**was, *literal)) {
        same = false;
        break;
      }
    }
  if (!same) {
    entry->plan_refused = true;
    return;
  }
  entry->plan = exact_copy(*select.record.query);
  if (ResultDescription* result = entry->plan->result.get(); result && result->hidden <= result->columns.size())
    result->name_hashes = column_name_hashes(result->columns, result->columns.size() - result->hidden);
}

void forget_kept_statements() {
  delete engine().kept_statements;
  engine().kept_statements = nullptr;
}

}  // namespace brenvox::sql
