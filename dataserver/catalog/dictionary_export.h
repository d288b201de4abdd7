// Answers an open of a DAL database: reads its catalog into a dictionary
// model for the connecting user (the user's id, rights and grants, with
// those of the user's groups) and lays it out with the engine's one
// dictionary writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataserver/store/backend.h"
#include "engine/base/error_codes.h"
#include "engine/wire/dictionary_model.h"

namespace dataserver::catalog {

// The server's login user as the open needs it.
struct DictionaryRequester {
  std::string user_name;
  std::uint32_t abort_time = 0; // seconds; 0 lets the client choose
};

// Database-privilege word: third byte administrator, fourth byte RESOURCE.
constexpr std::uint32_t kDbaByte = 0x00FF0000;
constexpr std::uint32_t kResourceByte = 0xFF000000;

// kOk and the model; kCannotLoad with a message when the catalog cannot be
// read or the user is not a user of the database.
brenvox::ErrorCode read_dictionary_model(store::Connection* db, const DictionaryRequester& requester,
                                                     brenvox::wire::DictionaryModel* model, std::string* error);

// The whole open reply (reply header left for the caller to fill).
brenvox::ErrorCode write_database_dictionary(store::Connection* db, const DictionaryRequester& requester,
                                                         std::vector<std::uint8_t>* buffer, std::string* error);

}  // namespace dataserver::catalog
