// The brands of dataservers: a static list of names and numbers, and four
// records with a description and capability letters. Names compare without
// regard to case unless said otherwise.
#pragma once

#include <cstdint>
#include <string>

namespace brenvox::net {

struct BrandRecord {
  const char* name;
  const char* description;
  const char* brparms;
  const char* dbparms;
  const char* tbparms;
  const char* structure;
  const char* txns;
  const char* types;
  const char* stmts;
  const char* queries;
  const char* aggfcns;
};

enum BrandNumber : std::int32_t {
  kBrandNone = 0,
  kBrandVardune = 1,
  kBrandMelbrin = 2,
  kBrandQuorvant = 3,
  kBrandQuillet = 4,
  kBrandTolvast = 5,
  kBrandRemote = 6,
  kBrandHttp = 7,
};

const BrandRecord* brand_record_by_name(const char* name);
const BrandRecord* brand_record_by_description(const char* text);
// The number of a brand name; kBrandNone when no brand has it.
std::int32_t brand_number(const char* name);
// The service type under which a brand's server publishes itself.
std::string brand_service_type(const char* brand);
const BrandRecord* brand_record_by_service_type(const char* type);

}  // namespace brenvox::net
