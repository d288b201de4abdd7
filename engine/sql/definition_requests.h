// The frame every data-definition statement shares: the object a CREATE
// makes (its database, creator and name, with the creator's and the
// RESOURCE checks), the request record with its common head, the owner
// checks of DROP, RENAME and ALTER, and sending: the request goes to the
// database's dataserver, and only once the server has confirmed it is the
// same request applied to the cached dictionary, so the new objects can be
// used at once. Every check raises its error and the statement ends with
// no request, whatever the session's error control does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/dictionary/dictionary_errors.h"
#include "engine/wire/statement_records.h"

namespace brenvox {

struct DbmsConnection;
struct OpenDatabaseEntry;

// Offsets of the request record (header included).
namespace ddl_record {
constexpr std::size_t kKind = 46;
constexpr std::size_t kDatabase = 48, kName = 52, kCreator = 84, kUserId = 116, kCreationBody = 120;
constexpr std::size_t kNameSize = 32;
}  // namespace ddl_record

// The object a CREATE names.
struct CreateTarget {
  OpenDatabaseEntry* database = nullptr;
  std::string creator;
  std::string name;
  // Set when the database's connection keeps no dictionary: the whole
  // statement goes to that dataserver as text.
  DbmsConnection* pass_through = nullptr;
};

// Reads [database !] [creator .] name at the token pointer and checks that
// the user may create it. False after raising; true with pass_through set
// before any check when the database keeps no dictionary.
bool resolve_create_target(CreateTarget* out);

// A zeroed record of size bytes with its kind and the database's number.
std::vector<std::uint8_t> definition_record(std::uint8_t kind, std::size_t size, const OpenDatabaseEntry& database);
// Fills the creation head: name, creator and the user's number.
void put_creation_head(std::vector<std::uint8_t>& record, const CreateTarget& target);
void put_record_u16(std::vector<std::uint8_t>& record, std::size_t at, std::uint16_t value);
void put_record_u32(std::vector<std::uint8_t>& record, std::size_t at, std::uint32_t value);
void put_record_name(std::vector<std::uint8_t>& record, std::size_t at, const char* name);

// The user may change the object: an administrator or its creator; else
// raises -551 with -12073 and answers false.
bool ddl_check_creator(const OpenDatabaseEntry& database, wire::ObjectKey key, const char* name);
// As ddl_check_creator, after refusing the system's own objects to anyone
// but the system user (-12291).
bool ddl_check_object(const OpenDatabaseEntry& database, wire::ObjectKey key, const char* name);

// A column's or a domain component's type at the token pointer: a domain
// reference (a name operand, or ":" before one) to a simple domain of the
// same database, or a data type. NULLs are allowed as the domain says.
// False after raising.
bool parse_component_type(const OpenDatabaseEntry& database, TableColumnEntry* column);

// Sends the request (a DataDefinitionStatement) on the database's
// connection, waits for the server and applies the confirmed change to the
// cached dictionary. False after raising the error with its origin.
bool send_definition_request(OpenDatabaseEntry& database, const StatementRecord& request);

}  // namespace brenvox
