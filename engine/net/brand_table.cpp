// The brand list and brand records.
#include "engine/net/brand_table.h"

#include <strings.h>

#include <cctype>
#include <cstring>

#include "engine/wire/service_type.h"

namespace brenvox::net {
namespace {

// Answers questions about dataserver brands by linear scans of two constant tables, one of names
// and numbers, one of records. The tables do not hold the same names: "HTTP" has a number but no
// record, so brand_number can succeed where brand_record_by_name gives null. Returned record
// pointers refer to static data and are not to be freed. The service type functions build on the
// record lookup and handle the prefix themselves.
struct BrandName {
  const char* name;
  std::int32_t number;
};
constexpr BrandName kBrandList[] = {
    {"Vardune", kBrandVardune}, {"MELBRIN", kBrandMelbrin}, {"Quorvant", kBrandQuorvant}, {"Quillet", kBrandQuillet},
    {"TOLVAST", kBrandTolvast}, {"Remote", kBrandRemote},   {"HTTP", kBrandHttp},
};

// Every record has the same capabilities.
#define BRENVOX_BRAND_CAPABILITIES \
  "YYY", "YNNNNNYN", "NYN", "YYYYYNNNN", "YYN", "YYYYYYYYYYYYYYNN", "YYYYYYYYNNYY", "YYYYYYYYYY", "YYYYYYYY"
// Filled by position: the macro's nine strings go to brparms through aggfcns, so their order must
// follow the struct's declaration.
constexpr BrandRecord kBrandRecords[] = {
    {"Quorvant", "Quorvant", BRENVOX_BRAND_CAPABILITIES},
    {"Vardune", "Vardune", BRENVOX_BRAND_CAPABILITIES},
    {"MELBRIN", "Melbrin Gateway", BRENVOX_BRAND_CAPABILITIES},
    {"TOLVAST", "Tolvast Gateway", BRENVOX_BRAND_CAPABILITIES},
};
#undef BRENVOX_BRAND_CAPABILITIES

using wire::kServiceTypeGeneric;
using wire::kServiceTypeMiddle;
using wire::kServiceTypeVardune;

}  // namespace

const BrandRecord* brand_record_by_name(const char* name) {
  if (!name) return nullptr;
  for (const BrandRecord& r : kBrandRecords)
    if (strcasecmp(r.name, name) == 0) return &r;
  return nullptr;
}

const BrandRecord* brand_record_by_description(const char* text) {
  if (!text) return nullptr;
  for (const BrandRecord& r : kBrandRecords)
    if (strcasecmp(r.description, text) == 0) return &r;
  return nullptr;
}

std::int32_t brand_number(const char* name) {
  if (!name) return kBrandNone;
  for (const BrandName& b : kBrandList)
    if (strcasecmp(b.name, name) == 0) return b.number;
  return kBrandNone;
}

std::string brand_service_type(const char* brand) {
  if (const BrandRecord* r = brand_record_by_name(brand)) {
    // Exact comparison is enough here, because r->name is the table's own spelling whatever case
    // the caller used.
    const bool vardune = std::strcmp(r->name, "Vardune") == 0 || std::strcmp(r->name, "MELBRIN") == 0;
    return std::string(vardune ? kServiceTypeVardune : kServiceTypeGeneric) + kServiceTypeMiddle + r->name;
  }
  // This brand has a number but no record, so it is handled apart and keeps the caller's spelling.
  if (brand && strcasecmp(brand, "Quillet") == 0) return std::string(kServiceTypeGeneric) + kServiceTypeMiddle + brand;
  return brand ? brand : "";
}

const BrandRecord* brand_record_by_service_type(const char* type) {
  if (!type) return nullptr;
  const char* p = type;
  // A text with neither prefix is still looked up, after leading digits are skipped.
  if (std::strncmp(p, kServiceTypeVardune, std::strlen(kServiceTypeVardune)) == 0) p += std::strlen(kServiceTypeVardune);
  else if (std::strncmp(p, kServiceTypeGeneric, std::strlen(kServiceTypeGeneric)) == 0) p += std::strlen(kServiceTypeGeneric);
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  return brand_record_by_name(p);
}

}  // namespace brenvox::net
