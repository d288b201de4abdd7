// A database's dictionary as plain values: what a dataserver reads from its
// catalog and hands to the dictionary writer, and what tests build by hand.
// Objects refer to one another by object key; the writer turns those
// references into pointers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/wire/dictionary_layout.h"
#include "engine/wire/type_word.h"

namespace brenvox::wire {

struct DictColumn {
  std::string name;
  std::uint16_t number = 0;      // 1-255 simple, 256 up composite
  TypeWord type = 0;             // a domain-based column carries its domain's
  ObjectKey domain = 0;          // 0 for a column typed directly
  bool nulls_ok = true;
  ObjectKey default_key = 0;     // the default linked to the column, or 0
  std::vector<std::uint16_t> components;  // numbers of simple columns
};

struct DictTable {
  ObjectKey rule = 0;
  std::vector<DictColumn> columns;  // simple columns, then composite ones
};

struct DictView {
  std::vector<std::uint8_t> query;  // the packed statement tree, kept as is
  bool check_option = false;
  std::uint16_t result_field = 0;
  std::vector<std::uint32_t> sources;  // one column-source word per column
  std::vector<DictColumn> columns;
};

struct DictTypeComponent {
  TypeWord type = 0;
  ObjectKey domain = 0;  // 0 for a typed component
  bool nulls_ok = true;
};

struct DictDomain {
  bool primary = false;
  bool orderable = true;
  bool calculable = true;
  ObjectKey rule = 0;
  ObjectKey default_key = 0;
  ObjectKey collation = 0;
  std::vector<DictTypeComponent> components;  // at least one
};

struct DictDefault {
  // The column (table key and column number) or the domain it belongs to.
  ObjectKey owner = 0;
  std::uint16_t column = 0;  // 0 for a domain's default
  std::uint16_t kind = dict::kDefaultValueKind;
  ObjectKey counter = 0;             // kind 3
  bool value_null = false;           // kind 4
  std::vector<std::uint8_t> value;   // kind 4: the value in its storage form
};

struct DictRule {
  ObjectKey owner = 0;  // a table or a domain
};

struct DictKey {
  std::uint8_t kind = kKeyPrimary;
  std::uint8_t delete_action = 0;
  std::uint8_t update_action = 0;
  ObjectKey table = 0;
  std::uint16_t column = 0;
  std::vector<ObjectKey> referenced;  // tables of a foreign key
};

struct DictIndex {
  bool suppress_zero = false;
  bool suppress_null = false;
  ObjectKey table = 0;
  ObjectKey domain = 0;  // nonzero: an index on a domain
  std::vector<std::uint16_t> columns;
};

struct DictVariable {
  char class_tag[4] = {'U', 's', 'r', 0};  // "Usr", "Cnt" or "Seq"
  TypeWord type = 0;
};

struct DictObject {
  ObjectKey key = 0;
  std::string owner;
  std::uint32_t creator = 0;
  std::string name;
  DictTable table;
  DictView view;
  DictDomain domain;
  DictDefault default_value;
  DictRule rule;
  DictKey key_body;
  DictIndex index;
  DictVariable variable;
};

struct DictColumnGrant {
  std::uint16_t column = 0;
  std::uint32_t word = 0;
};

struct DictGrant {
  ObjectKey object = 0;
  std::uint32_t word = 0;
  std::vector<DictColumnGrant> columns;
};

struct DictionaryModel {
  std::uint32_t database_number = 0;
  std::string user_name;  // the creator name of the connecting user
  std::uint32_t user_id = 0;
  std::uint32_t abort_time = 0;
  std::uint32_t database_privileges = 0;
  std::vector<DictObject> objects;  // any order
  std::vector<DictGrant> grants;    // the connecting user's
};

}  // namespace brenvox::wire
