// A fresh data folder in a temporary directory, removed with the fixture,
// and login requests as a client would build them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dataserver/accounts/user_admin.h"
#include "dataserver/server/tests/cheap_login.h"
#include "engine/wire/login_message.h"
#include "engine/wire/oob_message.h"

namespace dataserver::testing {

class TempDataFolder {
 public:
  // A folder with the DBA "op1" whose password is "pw1".
  explicit TempDataFolder(LoginHash hash = LoginHash::cheap) {
    char pattern[] = "/tmp/dataserver-test-XXXXXX";
    root_ = mkdtemp(pattern);
    dir_ = root_ + "/data";
    std::string error;
    EXPECT_TRUE(init_data_folder(dir_, "op1", "pw1", &error)) << error;
    if (hash == LoginHash::cheap) {
      EXPECT_TRUE(cheapen_logins(dir_, {{"op1", "pw1"}}));
    }
  }
  ~TempDataFolder() { std::filesystem::remove_all(root_); }
  const std::string& dir() const { return dir_; }
  const std::string& root() const { return root_; }

 private:
  std::string root_, dir_;
};

// The message of a login request (after the transport area).
inline std::vector<std::uint8_t> login_message(const std::string& user, const std::string& password,
                                               brenvox::wire::ByteOrder order = brenvox::wire::host_order(),
                                               const brenvox::wire::ResumeToken& resume = {}) {
  brenvox::wire::LoginRequest r;
  r.user = user;
  r.resume = resume;
  r.client_name = "test";
  std::array<std::uint8_t, brenvox::wire::kLoginPasswordField> noise;
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(17 * i + 5);
  brenvox::wire::scramble_login_text(password.c_str(), noise, r.password);
  std::vector<std::uint8_t> m = brenvox::wire::build_login_request(r, order);
  return {m.begin() + brenvox::wire::kMessageTransportBytes, m.end()};
}

}  // namespace dataserver::testing
