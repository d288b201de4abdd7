// Dictionaries for the dictionary layer's tests: the fixture written by the
// one writer and opened as the engine opens a reply, and a fetcher that
// answers opens from such buffers and counts them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/dictionary/database_registry.h"
#include "engine/wire/dictionary_writer.h"
#include "engine/wire/tests/dictionary_fixture.h"

namespace brenvox::dictionary::testing {

inline std::vector<std::uint8_t> written(const wire::DictionaryModel& model) {
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(wire::write_dictionary(model, &bytes), err::kOk);
  return bytes;
}

inline std::unique_ptr<DictionaryArea> opened_area(const wire::DictionaryModel& model) {
  wire::OpenedDictionary opened;
  EXPECT_EQ(wire::open_dictionary_buffer(written(model), wire::host_order(), &opened), err::kOk);
  return std::make_unique<DictionaryArea>(std::move(opened));
}

// Answers an open of a named database with the buffer set for it; the
// connecting user decides whose grants and id the reply carries.
class FakeFetcher : public DictionaryFetcher {
 public:
  std::map<std::string, wire::DictionaryModel> databases;
  std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> users;  // name -> id, privilege word
  int fetches = 0;

  int fetch_dictionary(const DatabaseDescriptor& descriptor, const char* name,
                       std::vector<std::uint8_t>* reply) override {
    ++fetches;
    const auto it = databases.find(name);
    if (it == databases.end()) return err::kUnknownDatabase;
    wire::DictionaryModel model = it->second;
    const auto user = users.find(descriptor.user_name);
    if (user != users.end()) {
      model.user_name = descriptor.user_name;
      model.user_id = user->second.first;
      model.database_privileges = user->second.second;
    }
    *reply = written(model);
    return 0;
  }
};

}  // namespace brenvox::dictionary::testing
