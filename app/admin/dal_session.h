// One engine session of tavrel-admin, through the engine's exported client
// API: logs in to the in-process dataserver of the data folder named by
// BRENVOX_DATA_DIR and runs DAL programs, each to its end.
#pragma once

#include <brenvox/cl.h>

#include <string>
#include <vector>

namespace tavrel::admin {

class DalSession {
 public:
  DalSession() = default;
  ~DalSession();
  DalSession(const DalSession&) = delete;
  DalSession& operator=(const DalSession&) = delete;

  // Logs in; on failure *error holds the engine's code and message.
  bool open(const std::string& user, const std::string& password, std::string* error);
  // Runs one program and returns what it printed, one item each; on failure
  // *error holds the engine's code and message.
  bool run(const std::string& program, std::vector<std::string>* printed, std::string* error);
  bool run(const std::string& program, std::string* error);

 private:
  std::string last_error() const;

  CLHandle handle_ = 0;
  bool open_ = false;
};

// text as a DAL text literal in single quotes, its quotes doubled.
std::string dal_text(const std::string& text);

}  // namespace tavrel::admin
