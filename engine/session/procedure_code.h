// Shared procedure bodies: one copy of each distinct compiled procedure body
// for the whole process. A procedure symbol offers its freshly cut body to
// procedure_code_intern and holds a counted reference to what it gets back;
// procedure_code_release drops that reference when the symbol is freed.
// Process-wide and touched only under the engine's busy flag.
#pragma once

#include <cstdint>

namespace brenvox {

struct StatementNode;
struct ValueRecord;

struct ProcedureCodeEntry {
  std::uint32_t references;
  std::uint32_t hash;  // name_hash of the procedure name
  StatementNode* body;
  ProcedureCodeEntry* next;  // same bucket
};

// An existing identical body with its count raised (body is then freed), or
// a new entry holding body; null when no entry can be allocated (body then
// stays the caller's).
ProcedureCodeEntry* procedure_code_intern(const char* name, StatementNode* body);
// Adds one reference (a procedure symbol copied into another session).
void procedure_code_share(ProcedureCodeEntry* entry);
// Drops one reference; the last one frees the body and the entry.
void procedure_code_release(ProcedureCodeEntry* entry);

// Whether node a of list_a and node b of list_b are equivalent: the same
// statement, and jumps to the same positions within their own lists.
bool node_lists_equal(const StatementNode* a, const StatementNode* b, const StatementNode* list_a,
                      const StatementNode* list_b);
bool value_records_equal(const ValueRecord* a, const ValueRecord* b);
// Length of a code stream up to and including its end token.
std::uint32_t codestream_extent(const std::uint8_t* stream);

}  // namespace brenvox
