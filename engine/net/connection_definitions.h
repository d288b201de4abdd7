// The connection definition file "connect.def" beside the host file: lines
// of "DBMS name:protocol:options" that describe the dataservers a program
// may list. The options give the entry type (\t), brand (\b) and zone (\z).
// A missing file is an empty list.
#pragma once

#include <string>
#include <vector>

namespace brenvox::net {

inline constexpr const char* kConnectionDefinitionFile = "connect.def";
// Entries of this type are the engine's own and are not listed.
inline constexpr const char* kStandardEntryType = "Standard DAL";

struct ConnectionDefinition {
  std::string name;
  std::string protocol;
  std::string brand;  // "Quorvant" when the line names none
  std::string zone;
};

// The listed lines of the file, in file order.
std::vector<ConnectionDefinition> read_connection_definitions(const std::string& path);

}  // namespace brenvox::net
