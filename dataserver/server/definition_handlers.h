// The common path of every data-definition request (CREATE, DROP, RENAME
// and ALTER of catalog objects, and the kinds that build on them). The
// handler reads the request, finds the client's open database and the
// requesting user's standing in it, and runs the change of the request's
// kind inside one backend transaction: the backend schema and the catalog
// change together, or, on any failure, neither does. A creation answers
// the new object's id in the reply's result word.
//
// A change of a new kind is one function added to the table in
// definition_handlers.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/wire/dictionary_layout.h"
#include "engine/wire/dictionary_privileges.h"
#include "engine/wire/protocol_errors.h"
#include "engine/wire/statement_records.h"

namespace dataserver {

class DatabaseHandle;
class ServerConnection;

// The requesting user as the database's catalog knows them.
struct DefiningUser {
  std::int64_t id = 0;
  std::string name;
  bool dba = false;
  bool resource = false;  // may create objects
};

// One request being applied. Field offsets are those of the request
// record: the 48-byte header, then the body (the database number at 48).
class DefinitionRequest {
 public:
  DefinitionRequest(ServerConnection& connection, DatabaseHandle& database, const brenvox::DataDefinitionStatement& s,
                    DefiningUser user);

  ServerConnection& connection;
  DatabaseHandle& database;
  const brenvox::DataDefinitionStatement& statement;  // the record and its packed parts
  const DefiningUser user;

  std::uint8_t u8(std::size_t at) const;
  std::uint16_t u16(std::size_t at) const;
  std::uint32_t u32(std::size_t at) const;
  // A 32-byte name field; empty when it is not a zero-terminated name.
  std::string name(std::size_t at) const;
  // False when the record is shorter than size bytes.
  bool has(std::size_t size) const { return statement.record.size() >= size; }
};

// What a change answers: 0 and the result word (a created object's id),
// or the error with a second code, and the reason for the server's log.
struct DefinitionOutcome {
  brenvox::ErrorCode code = 0;
  brenvox::ErrorCode code2 = 0;
  std::uint32_t result = 0;
  std::string reason;
  std::string subject;  // what the client's message names, when anything
};

DefinitionOutcome definition_refused(brenvox::ErrorCode code, std::string reason,
                                     brenvox::ErrorCode code2 = 0);

// The refusal for a missing right on the object (its violation word).
DefinitionOutcome definition_rights_refused(DefinitionRequest& r, brenvox::wire::ObjectKey key,
                                            brenvox::wire::ErrorWord violation);

using DefinitionChange = DefinitionOutcome (*)(DefinitionRequest& request);

// Field offsets of a creation request's common head.
namespace definition_field {
constexpr std::size_t kDatabase = 48, kName = 52, kCreator = 84, kBody = 120;
}  // namespace definition_field

// The checks of a creation: the object's name is a valid identifier, the
// user holds the RESOURCE standing, names only themselves as the creator
// unless an administrator, and the creator has no object of that name.
// Refused: the outcome; else nullopt with the creator's user id.
std::optional<DefinitionOutcome> creation_refusal(const DefinitionRequest& request, std::int64_t* owner_id);
// The user may change the object: an administrator or its owner, and the
// system's own objects only the system user. Refused: the outcome.
std::optional<DefinitionOutcome> change_refusal(const DefinitionRequest& request, brenvox::wire::ObjectKey key);

// Whether requests of the kind take the data-definition path.
bool is_definition_kind(std::uint8_t kind);

std::vector<std::uint8_t> handle_data_definition(ServerConnection& connection, std::span<const std::uint8_t> message);

}  // namespace dataserver
