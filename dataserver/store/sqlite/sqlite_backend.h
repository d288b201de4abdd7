// Opening SQLite connections as backend connections. Every connection
// opened here has the value functions of store/value_functions.h, so it
// can run translated statements. Files are never opened through a
// symbolic link.
#pragma once

#include <memory>
#include <string>

#include "dataserver/store/backend.h"

namespace dataserver::sqlite {

enum class OpenMode { read_write, read_only };

// An existing database file; null with a message when it does not open.
std::unique_ptr<store::Connection> open_database(const std::string& path, OpenMode mode, std::string* error);
// A private database of this connection alone, removed when it closes.
std::unique_ptr<store::Connection> open_private(std::string* error);

}  // namespace dataserver::sqlite
