// The protocol family table.
#include "engine/net/protocol_numbers.h"

#include <strings.h>

#include <cstring>

#include "engine/base/error_codes.h"

namespace brenvox::net {
namespace {

// Maps protocol names to family numbers, and family numbers to the error category of a status
// word. Lookups scan small constant tables and the first match wins. Several names may share a
// number, so canonical_protocol_name goes through the number to reduce aliases to one spelling.
struct FamilyName {
  const char* name;
  std::int32_t number;
};

// Checked in this order, ignoring case, after the exact pass below.
constexpr FamilyName kFamilyNames[] = {
    {"ipc", kProtocolIpc},   {"adsp", kProtocolAdsp}, {"adsptool", kProtocolAdsp}, {"tcp", kProtocolTcp},
    {"tcpip", kProtocolTcp}, {"mactcp", kProtocolTcp}, {"ppc", kProtocolPpc},        {"local", kProtocolPpc},
    {"mem", kProtocolMem},   {"internal", kProtocolMem}, {"ipx", kProtocolIpx},     {"dlp", kProtocolDlp},
    {"na", kProtocolNa},     {"adm", kProtocolAdm},
};
constexpr FamilyName kExactNames[] = {{"adsp", kProtocolAdsp}, {"tcp", kProtocolTcp}, {"ppc", kProtocolPpc}};

struct Category {
  std::int32_t number;
  ErrorCode category;
};
// Ipc and adm share a category, so a status word does not always tell the family. Families without
// a row, such as kProtocolOther, get category 0.
constexpr Category kCategories[] = {
    {kProtocolMem, err::kCategoryInternal},        {kProtocolAdsp, err::kCategoryAdsp},
    {kProtocolTcp, err::kCategoryTcp},             {kProtocolPpc, err::kCategoryProgramLinking},
    {kProtocolIpc, err::kCategorySharedMemory},    {kProtocolIpx, err::kCategoryIpx},
    {kProtocolDlp, err::kCategoryDynamicLinking},  {kProtocolAdm, err::kCategorySharedMemory},
};

}  // namespace

// "TCPIP" fails the exact pass, then matches "tcpip" and gives 2. Null and unknown names give
// kProtocolOther.
std::int32_t protocol_number(const char* name) {
  if (!name) return kProtocolOther;
  for (const FamilyName& f : kExactNames)
    if (std::strcmp(name, f.name) == 0) return f.number;
  for (const FamilyName& f : kFamilyNames)
    if (strcasecmp(name, f.name) == 0) return f.number;
  return kProtocolOther;
}

// "Internal" becomes "mem" and "mactcp" becomes "tcp", while "IPC" keeps its capitals. Null gives
// an empty string.
std::string canonical_protocol_name(const char* name) {
  switch (protocol_number(name)) {
    case kProtocolMem: return "mem";
    case kProtocolAdsp: return "adsp";
    case kProtocolTcp: return "tcp";
    case kProtocolPpc: return "ppc";
    default: return name ? name : "";
  }
}

// Zero must stay zero in every family, because callers test the whole word for success.
StatusWord protocol_error_word(std::int32_t protocol, ErrorCode status) {
  if (status == 0) return 0;
  for (const Category& c : kCategories)
    if (c.number == protocol) return wire::make_status_word(c.category, status);
  return wire::make_status_word(0, status);
}

}  // namespace brenvox::net
