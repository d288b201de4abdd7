// Catalog objects as a running statement names them: [alias !] [owner .]
// name [. column], the database it names (or the current one), and the
// object found in that database's cached dictionary. DESCRIBE, COMMENT and
// the data-definition statements read their objects through here.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/dictionary/dictionary_errors.h"
#include "engine/dictionary/dictionary_requests.h"
#include "engine/wire/dictionary_layout.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

struct OpenDatabaseEntry;

// Whether the current token is a name operand (a name or a placeholder).
bool at_name_operand();
// The bit of the object-kind word at the token pointer, skipping it; 0,
// skipping nothing, for any other token.
std::uint32_t object_kind_keyword();
// Whether the database's connection keeps a client-side dictionary.
bool has_dictionary(const OpenDatabaseEntry* entry);

// The parts of an object name as written.
struct ObjectName {
  char alias[kNameBuffer] = {};
  char owner[kNameBuffer] = {};
  char name[kNameBuffer] = {};
  char column[kNameBuffer] = {};  // with_column: the last part
};
// Reads the name at the token pointer; false after raising.
bool read_object_name(ObjectName* out, bool with_column);
// The database the name's alias gives, else the current one; it becomes
// the statement database. Null after raising.
OpenDatabaseEntry* object_name_database(const ObjectName& name);
// The key of the object of that name in the database's dictionary: the
// owner's when the name has one, else the user's own, else the first of
// that name. 0 when there is none.
wire::ObjectKey find_named_object(const OpenDatabaseEntry& database, const ObjectName& name);

struct ObjectReference {
  OpenDatabaseEntry* database = nullptr;
  wire::ObjectKey key = 0;
  char name[kNameBuffer] = {};
  char column[kNameBuffer] = {};  // with_column: the last part
};

// The object the name at the token pointer names, of one of the kinds
// (0: any). Null database after raising; a key of 0 for a database
// without a client-side dictionary.
ObjectReference resolve_object(std::uint32_t kind_bits, bool with_column);

// The name of an open database as messages show it: the dictionary's
// database name, else the alias.
const char* open_database_name(const OpenDatabaseEntry& database);
// An object as messages name it: database!owner.name.
std::string shown_object_name(const OpenDatabaseEntry& database, const char* owner, const char* name);
// Raises "Unknown database object" for a name that no owner looked in has:
// the message names the owner written, else the user's own, where the
// search began.
void raise_unknown_object(const OpenDatabaseEntry& database, const char* owner, const char* name);

// Raises an error word (code in the low half) naming the object.
void raise_word(dictionary::code::ErrorWord word, const std::string& name);

// Raises the dataserver's refusal of a request with its origin, and the
// second code and the name it came with.
void raise_refusal(ErrorCode code, std::int16_t origin, const dictionary::RefusalDetail& detail);

}  // namespace brenvox
