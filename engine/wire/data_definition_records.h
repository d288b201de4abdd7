// The data-definition statement records that carry separate parts and so
// travel packed: CREATE TABLE, CREATE RULE, CREATE VIEW, and GRANT and
// REVOKE with a column list. Their handlers lay out the fixed bytes of the
// record (request header and body) themselves; the packer appends the
// parts and fills the pointer, size and count fields that name them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/wire/opcodes.h"
#include "engine/wire/query_tree.h"

namespace brenvox {

// One column of CREATE TABLE or CREATE VIEW.
struct TableColumnEntry {
  std::uint16_t number = 0;  // simple columns from 1, composite ones from 256
  char name[32] = {};
  std::uint16_t kind = 0;              // 0 none, 1 typed, 2 domain-based
  std::uint32_t type_or_domain = 0;    // a type word (kind 1) or a domain's object key (kind 2)
  std::uint16_t nulls_allowed = 0;
  std::vector<std::uint16_t> components;  // positions in the column list; empty for a simple column
};

struct DataDefinitionStatement {
  // The record's fixed bytes, its kind at byte 46. For GRANT and REVOKE it
  // includes the 32-byte entries that its count at 76 announces.
  std::vector<std::uint8_t> record;
  std::vector<TableColumnEntry> columns;          // CREATE TABLE, CREATE VIEW
  std::unique_ptr<OptimizerNode> rule;            // CREATE RULE: its condition
  std::unique_ptr<ExprHolder> view;               // CREATE VIEW: its query
  std::vector<std::uint32_t> view_words;          // CREATE VIEW: one per column
  std::optional<std::string> text;                // CREATE RULE, CREATE VIEW: source text
  std::vector<std::uint16_t> privilege_columns;   // GRANT, REVOKE
};

}  // namespace brenvox
