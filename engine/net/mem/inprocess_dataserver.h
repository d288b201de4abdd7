// The dataserver linked into the engine: it answers the mem driver's
// channels over the data folder $BRENVOX_DATA_DIR, else "data" in the
// engine's system directory, so a program that links only the engine has a
// database with no server to install. The server is opened at the first
// connection; a folder that holds no catalog refuses the connection.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "dataserver/server/server_context.h"
#include "engine/net/mem/inprocess_server.h"

namespace brenvox::net {

class InprocessDataserver : public InprocessServer {
 public:
  std::unique_ptr<InprocessPeer> connect() override;

 private:
  // One server per folder, kept while the process runs: channels refer to it.
  std::map<std::string, std::unique_ptr<dataserver::ServerContext>> servers_;
};

// The data folder of the in-process server.
std::string inprocess_data_dir();

}  // namespace brenvox::net
