/*
 * Keeps one copy of each distinct compiled procedure body in hash buckets on the engine state,
 * with a reference count per entry. Interning walks one bucket, compares bodies node by node, and
 * either counts another user of an existing entry or links a new one at the head; releasing the
 * last reference unlinks and frees it. Separately compiled bodies have different addresses, so
 * operands are compared by content and jumps by position in their own list.
 */
#include "engine/session/procedure_code.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/names.h"
#include "engine/compiler/codestream.h"
#include "engine/compiler/nodes.h"
#include "engine/session/engine_state.h"
#include "engine/values/value.h"

namespace brenvox {

namespace {

// Position of a jump target within its list; a target outside the list
// counts as the position after the end.
std::uint32_t position_of(const StatementNode* target, const StatementNode* list) {
  // A null target runs off the end too: in a list of three nodes, it and a node from elsewhere
  // both give 3, so two jumps that leave their lists compare equal.
  std::uint32_t i = 0;
  for (const StatementNode* n = list; n != nullptr; n = n->next, ++i)
    if (n == target) return i;
  return i;
}

bool targets_equal(std::uintptr_t a, std::uintptr_t b, const StatementNode* list_a,
                   const StatementNode* list_b) {
  return position_of(operand_ptr<StatementNode>(a), list_a) ==
         position_of(operand_ptr<StatementNode>(b), list_b);
}

bool streams_equal(std::uintptr_t a, std::uintptr_t b) {
  const auto* sa = operand_ptr<const std::uint8_t>(a);
  const auto* sb = operand_ptr<const std::uint8_t>(b);
  if (sa == nullptr || sb == nullptr) return sa == sb;
  // Extents are compared before the bytes so that memcmp cannot read past the shorter stream.
  const std::uint32_t n = codestream_extent(sa);
  return n == codestream_extent(sb) && std::memcmp(sa, sb, n) == 0;
}

bool names_equal(std::uintptr_t a, std::uintptr_t b) {
  if (a == 0 || b == 0) return a == b;
  return compare_nocase(operand_ptr<const char>(a), operand_ptr<const char>(b)) == 0;
}

}  // namespace

std::uint32_t codestream_extent(const std::uint8_t* stream) {
  const std::uint8_t* p = stream;
  while (p[0] != 1) p += codestream_token_size(p);
  // The loop stops at the end token without counting it, hence the 1 added: tokens of 3 and 5
  // bytes before it give 9.
  return static_cast<std::uint32_t>(p - stream) + 1;
}

bool value_records_equal(const ValueRecord* a, const ValueRecord* b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (a->type != b->type || a->null != b->null) return false;
  const unsigned storage = a->storage();
  if (storage == SC_VARBINARY || storage == SC_VARCHAR) {
    // Only the counted bytes after the two-byte length take part, so leftovers further along the
    // buffer do not make equal values differ.
    const std::uint16_t n = counted_length(a->data());
    return n == counted_length(b->data()) && std::memcmp(a->data() + 2, b->data() + 2, n) == 0;
  }
  return std::memcmp(a->data(), b->data(), a->length()) == 0;
}

bool node_lists_equal(const StatementNode* a, const StatementNode* b, const StatementNode* list_a,
                      const StatementNode* list_b) {
  // The source line counts as well, so the same statements on different lines stay separate
  // entries.
  if (a->kind != b->kind || a->opcode != b->opcode || a->line != b->line) return false;
  switch (a->kind) {
    case 0: case 8: case 13: case 22: case 23: case 24: case 25:
      return a->a == b->a && streams_equal(a->b, b->b);
    case 1: case 2: case 3:
      return targets_equal(a->a, b->a, list_a, list_b);
    case 4:
      return streams_equal(a->a, b->a);
    case 9:
      return streams_equal(a->a, b->a) && targets_equal(a->b, b->b, list_a, list_b);
    case 10:
      return value_records_equal(operand_ptr<const ValueRecord>(a->a),
                                 operand_ptr<const ValueRecord>(b->a));
    case 11:
      return a->b == b->b && names_equal(a->a, b->a);
    case 12: case 17: case 18:
      return a->a == b->a;
    case 14: case 16:
      return a->a == b->a || names_equal(a->a, b->a);
    case 20:
      return a->b == b->b && streams_equal(a->a, b->a);
    case 21:
      return names_equal(a->a, b->a) && targets_equal(a->b, b->b, list_a, list_b);
    case 7: {
      const char* ta = operand_ptr<const char>(a->b);
      const char* tb = operand_ptr<const char>(b->b);
      const bool texts = ta == nullptr || tb == nullptr ? ta == tb : std::strcmp(ta, tb) == 0;
      return texts && streams_equal(a->a, b->a);
    }
    default:
      return true;
  }
}

ProcedureCodeEntry* procedure_code_intern(const char* name, StatementNode* body) {
  const std::uint32_t h = name_hash(name);
  ProcedureCodeEntry*& head = engine().procedure_code[h % kProcedureCodeBuckets];
  for (ProcedureCodeEntry* e = head; e != nullptr; e = e->next) {
    if (e->hash != h) continue;
    const StatementNode* x = e->body;
    const StatementNode* y = body;
    while (x != nullptr && y != nullptr && node_lists_equal(x, y, e->body, body)) {
      x = x->next;
      y = y->next;
    }
    // Both lists must run out together; a body that is only the beginning of the other leaves one
    // pointer set and does not match.
    if (x == nullptr && y == nullptr) {
      ++e->references;
      // The entry keeps its own body, so after this the caller's body pointer is dead and only the
      // entry's may be used.
      node_list_free(body);
      return e;
    }
  }
  auto* e = static_cast<ProcedureCodeEntry*>(std::malloc(sizeof(ProcedureCodeEntry)));
  if (e == nullptr) return nullptr;
  *e = ProcedureCodeEntry{1, h, body, head};
  head = e;
  return e;
}

void procedure_code_share(ProcedureCodeEntry* entry) {
  if (entry != nullptr) ++entry->references;
}

void procedure_code_release(ProcedureCodeEntry* entry) {
  if (entry == nullptr || --entry->references > 0) return;
  // The walk holds the link instead of the entry, so the bucket head and later entries are
  // unlinked the same way, before the memory goes.
  for (ProcedureCodeEntry** link = &engine().procedure_code[entry->hash % kProcedureCodeBuckets]; *link != nullptr;
       link = &(*link)->next) {
    if (*link == entry) {
      *link = entry->next;
      break;
    }
  }
  node_list_free(entry->body);
  std::free(entry);
}

}  // namespace brenvox
