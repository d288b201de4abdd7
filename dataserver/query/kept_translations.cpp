// The kept translations of one connection's database, keyed by the packed
// form of the statement with every literal's bytes zeroed.
#include "dataserver/query/kept_translations.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "dataserver/query/literal_values.h"
#include "engine/wire/packed_statement.h"

namespace dataserver::query {
namespace {

using brenvox::ExprHolder;
using brenvox::ExprNode;
using brenvox::OptimizerNode;
using brenvox::ValueKind;

// Most translations one connection keeps; a procedure has a few dozen.
constexpr std::size_t kMaxKept = 512;

// Where each parameter's value comes from.
struct KeptParameters {
  // Each parameter's literal, by its place among the tree's literals;
  // -1 for one whose value the shape fixes (kept in fixed).
  std::vector<std::int32_t> sources;
  std::vector<BoundValue> fixed;
};

struct KeptSelect {
  KeptParameters parameters;
  TranslatedQuery translated;  // its parameters left empty
  // Where its literals lay in the record it was kept from, when all did:
  // a request is then found by its bytes alone.
  bool by_bytes = false;
  std::vector<KeptLiteral> literals;
};

struct KeptChange {
  KeptParameters parameters;
  TranslatedChange translated;  // its parameters left empty
};

class KeptTranslations : public catalog::DerivedPlans {
 public:
  static KeptTranslations& of(catalog::TableCache& tables) {
    std::unique_ptr<catalog::DerivedPlans>& kept = tables.kept_translations();
    if (!kept) kept = std::make_unique<KeptTranslations>();
    return static_cast<KeptTranslations&>(*kept);
  }
  std::unordered_map<std::string, KeptSelect> selects;
  std::unordered_map<std::string, KeptChange> changes;
  std::vector<std::uint8_t> packed;  // reused for each key
};

void collect(OptimizerNode* n, std::vector<OptimizerNode*>& out);

void collect(ExprNode* n, std::vector<OptimizerNode*>& out) {
  for (; n; n = n->child.get()) {
    collect(n->second_child.get(), out);
    collect(n->condition.get(), out);
    collect(n->post_condition.get(), out);
    for (brenvox::ProjectionEntry& p : n->projections) collect(p.value.get(), out);
    for (brenvox::AggregateEntry& a : n->aggregates) collect(a.argument.get(), out);
  }
}

void collect(ExprHolder* h, std::vector<OptimizerNode*>& out) {
  if (h) collect(h->plan.get(), out);
}

// Every literal of the tree, in a fixed order. One that is missed keeps
// its bytes in the key, so it only makes the key narrower.
void collect(OptimizerNode* n, std::vector<OptimizerNode*>& out) {
  if (!n) return;
  if (n->kind == ValueKind::literal) out.push_back(n);
  for (auto& operand : n->operands) collect(operand.get(), out);
  collect(n->subquery.get(), out);
}

// The key of a record's bytes: the prefix, the record's byte order and
// base, then its bytes from its kind on, the values at the places given
// zeroed. record holds the record from its byte `first` on.
template <typename Places>
std::string bytes_key(const std::string& prefix, brenvox::wire::ByteOrder order, std::uint32_t base,
                      std::span<const std::uint8_t> record, std::size_t first, const Places& places) {
  constexpr std::size_t kind = brenvox::wire::kStatementKindAt;
  std::string key = prefix;
  key += order == brenvox::wire::ByteOrder::big ? 'B' : 'L';
  key.append(reinterpret_cast<const char*>(&base), sizeof base);
  const std::size_t start = key.size();
  key.append(reinterpret_cast<const char*>(record.data()) + (kind - first), record.size() - (kind - first));
  for (const auto& place : places)
    std::fill_n(key.begin() + static_cast<std::ptrdiff_t>(start + place.offset - kind), place.length, '\0');
  return key;
}

// Whether a literal's value lies in the record past its header.
bool in_record(const brenvox::wire::LiteralPlace& place, std::size_t size) {
  return place.offset >= brenvox::wire::kStatementHeaderBytes && place.offset + place.length <= size;
}

// The places of the literals the walk found, as the key zeroes them.
std::vector<brenvox::wire::LiteralPlace> zeroed_places(const PackedShape& packed,
                                                       const std::vector<OptimizerNode*>& literals) {
  std::vector<brenvox::wire::LiteralPlace> zeroed;
  for (const OptimizerNode* l : literals)
    for (const brenvox::wire::LiteralPlace& place : packed.literals)
      if (place.node == l && in_record(place, packed.record.size())) {
        zeroed.push_back(place);
        break;
      }
  return zeroed;
}

// The key of a shape as it came: its bytes with the value of every literal
// the walk found zeroed. Bytes of the same statement packed alike, so only
// a narrower key than the tree's own packing.
std::string received_key(const std::string& prefix, const PackedShape& packed,
                         const std::vector<OptimizerNode*>& literals) {
  return bytes_key(prefix, packed.order, packed.base, packed.record, 0, zeroed_places(packed, literals));
}

// Where each walked literal lies in the record, in walk order; false when
// one lies elsewhere than in the record's bytes.
bool literal_places(const PackedShape& packed, const std::vector<OptimizerNode*>& literals,
                    std::vector<KeptLiteral>& out) {
  out.clear();
  for (const OptimizerNode* l : literals) {
    const auto at = std::find_if(packed.literals.begin(), packed.literals.end(),
                                 [&](const brenvox::wire::LiteralPlace& p) { return p.node == l; });
    if (at == packed.literals.end() || !in_record(*at, packed.record.size()) || at->length != l->value.size())
      return false;
    out.push_back({at->offset, at->length, l->type, l->is_null != 0});
  }
  return true;
}

// The key of a shape: the given prefix, then what pack writes with every
// literal's bytes zeroed (their types and NULL flags stay).
template <typename Pack>
std::string shape_key(KeptTranslations& kept, const std::string& prefix, const std::vector<OptimizerNode*>& literals,
                      Pack pack, const PackedShape* received) {
  if (received && received->record.size() >= brenvox::wire::kStatementHeaderBytes)
    return received_key(prefix, *received, literals);
  std::vector<std::uint8_t> saved;
  for (OptimizerNode* l : literals) {
    saved.insert(saved.end(), l->value.begin(), l->value.end());
    std::fill(l->value.begin(), l->value.end(), std::uint8_t{0});
  }
  std::vector<std::uint8_t>& packed = kept.packed;
  if (packed.size() < 4096) packed.resize(4096);
  std::uint32_t length = pack(packed.data(), static_cast<std::uint32_t>(packed.size()));
  if (length > packed.size()) {
    packed.resize(length);
    length = pack(packed.data(), length);
  }
  std::size_t at = 0;
  for (OptimizerNode* l : literals) {
    std::copy_n(saved.begin() + static_cast<std::ptrdiff_t>(at), l->value.size(), l->value.begin());
    at += l->value.size();
  }
  std::string key = prefix;
  key += 'P';
  key.append(reinterpret_cast<const char*>(packed.data()), length);
  return key;
}

// What every key starts with: the database, the dialect and the user.
std::string key_prefix(std::uint32_t database, const SqlDialect& dialect, const std::string& user) {
  const SqlDialect* which = &dialect;
  std::string prefix(sizeof database + sizeof which, '\0');
  std::memcpy(prefix.data(), &database, sizeof database);
  std::memcpy(prefix.data() + sizeof database, &which, sizeof which);
  return prefix + user + '\0';
}

constexpr std::uint32_t kBase = 8;

// A statement's parameters by the kept sources, READ_LITERAL(source,
// value) giving a source literal's value; false when one does not convert
// (the full translation then says why).
template <typename ReadLiteral>
bool bind_kept_sources(const KeptParameters& kept, std::vector<BoundValue>& out, ReadLiteral read_literal) {
  out.assign(kept.sources.size(), BoundValue{});
  for (std::size_t i = 0; i < kept.sources.size(); ++i) {
    const std::int32_t source = kept.sources[i];
    if (source < 0) {
      out[i] = kept.fixed[i];
    } else if (!read_literal(static_cast<std::size_t>(source), out[i])) {
      return false;
    }
  }
  return true;
}

// A literal's value as the backend binds it; NULL stays unset.
bool literal_value(brenvox::TypeWord type, bool is_null, std::span<const std::uint8_t> bytes, const SqlDialect& dialect,
                   BoundValue& out) {
  if (is_null) return true;
  if (!read_backend_value(type, bytes, out)) return false;
  to_dialect_form(out, type, dialect);
  return true;
}

// This statement's parameters by the kept sources.
bool bind_kept(const KeptParameters& kept, const std::vector<OptimizerNode*>& literals, const SqlDialect& dialect,
               std::vector<BoundValue>& out) {
  return bind_kept_sources(kept, out, [&](std::size_t source, BoundValue& value) {
    const OptimizerNode& literal = *literals[source];
    return literal_value(literal.type, literal.is_null, literal.value, dialect, value);
  });
}

// The sources of a fresh translation's parameters; false when it cannot
// be kept.
bool keep_parameters(const LiteralUse& use, const std::vector<OptimizerNode*>& literals,
                     const std::vector<BoundValue>& parameters, KeptParameters& out) {
  if (use.value_shaped || use.sources.size() != parameters.size()) return false;
  out.sources.assign(use.sources.size(), -1);
  out.fixed.assign(use.sources.size(), BoundValue{});
  for (std::size_t i = 0; i < use.sources.size(); ++i) {
    if (!use.sources[i]) {
      out.fixed[i] = parameters[i];
      continue;
    }
    // A literal the walk did not reach (a copy the translator made) would
    // bind this statement's value for every later one.
    const auto at = std::find(literals.begin(), literals.end(), use.sources[i]);
    if (at == literals.end()) return false;
    out.sources[i] = static_cast<std::int32_t>(at - literals.begin());
  }
  return true;
}

// Numbers the kept selects of every connection, so that a number names
// one translation for the process's life.
std::uint64_t next_kept_number() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

// This request's parameters by the kept sources, their values read from
// the record's bytes where the kept literals lay.
bool bind_kept_bytes(const KeptParameters& kept, const std::vector<KeptLiteral>& literals,
                     std::span<const std::uint8_t> record, std::size_t first, const SqlDialect& dialect,
                     std::vector<BoundValue>& out) {
  return bind_kept_sources(kept, out, [&](std::size_t source, BoundValue& value) {
    const KeptLiteral& literal = literals[source];
    return literal_value(literal.type, literal.is_null, record.subspan(literal.offset - first, literal.length),
                         dialect, value);
  });
}

bool same_literals(const std::vector<KeptLiteral>& a, const std::vector<KeptLiteral>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const KeptLiteral& x, const KeptLiteral& y) {
    return x.offset == y.offset && x.length == y.length && x.type == y.type && x.is_null == y.is_null;
  });
}

template <typename Map>
void make_room(Map& map) {
  if (map.size() >= kMaxKept) map.clear();
}

}  // namespace

bool translate_select_kept(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                           ExprHolder& query, TranslatedQuery* out, TranslationError* error,
                           const SqlDialect& dialect, const PackedShape* packed,
                           std::optional<std::vector<KeptLiteral>>* literal_out) {
  std::vector<OptimizerNode*> literals;
  collect(&query, literals);
  std::string key = shape_key(KeptTranslations::of(tables), key_prefix(database, dialect, {}), literals,
                              [&](std::uint8_t* buffer, std::uint32_t size) {
                                return brenvox::wire::pack_holder(query, kBase, brenvox::wire::host_order(), buffer,
                                                                  size);
                              },
                              packed);
  auto& selects = KeptTranslations::of(tables).selects;
  if (const auto found = selects.find(key); found != selects.end()) {
    std::vector<BoundValue> parameters;
    if (bind_kept(found->second.parameters, literals, dialect, parameters)) {
      *out = found->second.translated;
      out->parameters = std::move(parameters);
      if (literal_out && found->second.by_bytes) *literal_out = found->second.literals;
      return true;
    }
  }

  LiteralUse use;
  if (!translate_select(db, tables, database, query, out, error, dialect, &use)) return false;
  KeptSelect entry;
  if (!keep_parameters(use, literals, out->parameters, entry.parameters)) return true;
  out->kept = next_kept_number();
  entry.translated = *out;
  entry.translated.parameters.clear();
  if (packed && packed->record.size() >= brenvox::wire::kStatementHeaderBytes &&
      literal_places(*packed, literals, entry.literals)) {
    entry.by_bytes = true;
    if (literal_out) *literal_out = entry.literals;
  }
  // Translating may have read the catalog afresh and dropped what was
  // kept with the cache before.
  auto& now = KeptTranslations::of(tables).selects;
  make_room(now);
  now.insert_or_assign(std::move(key), std::move(entry));
  return true;
}

bool translate_select_by_bytes(catalog::TableCache& tables, std::uint32_t database, const SqlDialect& dialect,
                               std::span<const std::uint8_t> record, std::size_t first, std::uint32_t base,
                               brenvox::wire::ByteOrder order, const std::vector<KeptLiteral>& literals,
                               TranslatedQuery* out) {
  if (first > brenvox::wire::kStatementKindAt || first + record.size() < brenvox::wire::kStatementHeaderBytes)
    return false;
  for (const KeptLiteral& l : literals)
    if (l.offset < brenvox::wire::kStatementHeaderBytes || l.offset + l.length > first + record.size()) return false;
  auto& selects = KeptTranslations::of(tables).selects;
  const auto found = selects.find(bytes_key(key_prefix(database, dialect, {}), order, base, record, first, literals));
  if (found == selects.end() || !found->second.by_bytes || !same_literals(found->second.literals, literals))
    return false;
  std::vector<BoundValue> parameters;
  if (!bind_kept_bytes(found->second.parameters, literals, record, first, dialect, parameters)) return false;
  *out = found->second.translated;
  out->parameters = std::move(parameters);
  return true;
}

bool translate_change_kept(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                           brenvox::StatementRecord& statement, const std::string& user_name,
                           TranslatedChange* out, TranslationError* error, const SqlDialect& dialect,
                           const PackedShape* packed) {
  std::vector<OptimizerNode*> literals;
  if (auto* u = std::get_if<brenvox::UpdateStatement>(&statement)) {
    for (brenvox::SetEntry& e : u->sets) collect(e.value.get(), literals);
    collect(u->where.get(), literals);
  } else if (auto* d = std::get_if<brenvox::DeleteStatement>(&statement)) {
    collect(d->where.get(), literals);
  } else {
    return translate_change(db, tables, database, statement, user_name, out, error, dialect);
  }
  std::string key = shape_key(KeptTranslations::of(tables), key_prefix(database, dialect, user_name), literals,
                              [&](std::uint8_t* buffer, std::uint32_t size) {
                                return brenvox::wire::pack_statement(statement, kBase, brenvox::wire::host_order(),
                                                                     buffer, size);
                              },
                              packed);
  auto& changes = KeptTranslations::of(tables).changes;
  if (const auto found = changes.find(key); found != changes.end()) {
    std::vector<BoundValue> parameters;
    if (bind_kept(found->second.parameters, literals, dialect, parameters)) {
      *out = found->second.translated;
      out->parameters = std::move(parameters);
      return true;
    }
  }

  LiteralUse use;
  if (!translate_change(db, tables, database, statement, user_name, out, error, dialect, &use)) return false;
  KeptChange entry;
  if (!out->counters_to_advance.empty() || !keep_parameters(use, literals, out->parameters, entry.parameters))
    return true;
  entry.translated = *out;
  entry.translated.parameters.clear();
  auto& now = KeptTranslations::of(tables).changes;
  make_room(now);
  now.insert_or_assign(std::move(key), std::move(entry));
  return true;
}

}  // namespace dataserver::query
