// A fresh working folder and system directory, and no store open, for each
// test of the environment store and its users.
#pragma once

#include <cstdlib>

#include "engine/base/tests/file_fixture.h"
#include "engine/envstore/env_store.h"

namespace brenvox::testing {

class StoreFixture : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    env_stores_reset();
  }
  void TearDown() override {
    env_stores_reset();
    FileFixture::TearDown();
  }
  std::string system_store() const { return sys_ + "/QUORVANT-SETUP/client.env"; }
  static ErrorWord open_local() { return env_open(nullptr, kEnvCreateSystem, std::malloc, std::free); }
  static std::string text_of(std::int16_t item, ErrorWord* result = nullptr) {
    char buf[300];
    ErrorWord err = env_get_text(item, buf, sizeof buf);
    if (result) *result = err;
    return buf;
  }
};

}  // namespace brenvox::testing
