// The service type under which a server publishes itself for name lookup:
// a family prefix, "002" and the brand's name. Shared by the engine's brand
// table and the dataserver, which publishes under its own brand.
#pragma once

#include <string>

namespace brenvox::wire {

inline constexpr const char* kServiceTypeVardune = "VARDUNE";
inline constexpr const char* kServiceTypeGeneric = "NBP";
inline constexpr const char* kServiceTypeMiddle = "002";

// The service type of a brand of the generic family.
inline std::string generic_service_type(const std::string& brand) {
  return std::string(kServiceTypeGeneric) + kServiceTypeMiddle + brand;
}

}  // namespace brenvox::wire
