/*
 * Translates types through one table, where the position of a code is its type number, and results
 * through two switches. Both directions share the table, so its order matters: an entry put in the
 * middle would renumber all that follow.
 */
#include "engine/api/xdb/type_codes.h"

#include "brenvox/xdb.h"

namespace brenvox {

namespace {

// The array bound counts the terminator, so a literal that is not four characters long does not
// compile.
constexpr std::uint32_t code(const char (&c)[5]) { return XDB_TYPE_CODE(c[0], c[1], c[2], c[3]); }

// By DAL type number.
constexpr std::uint32_t kCodes[] = {
    code("none"), code("bool"), code("shor"), code("long"), code("sing"), code("doub"),
    code("date"), code("time"), code("tims"), code("TEXT"), code("deci"), code("mone"),
    code("vcha"), code("vbin"), code("lcha"), code("lbin"), code("crsr"), code("objn"),
    code("gene"), code("int1"), code("wrd1"), code("wrd2"), code("wrd4"), code("rl10"),
    code("rl12"), code("bina"), code("cstr"), code("unic"),
};
constexpr std::uint32_t kDiscard = code("disc");
constexpr std::uint16_t kSkipItem = 65535;
constexpr std::uint16_t kAnyType = 64;

}  // namespace

std::uint16_t xdb_type_number(std::uint32_t type_code) {
  if (type_code == kDiscard) return kSkipItem;
  if (type_code == 0) return kAnyType;
  for (std::uint16_t n = 0; n < sizeof kCodes / sizeof kCodes[0]; ++n)
    if (kCodes[n] == type_code) return n;
  return kAnyType;
}

// The 28 entries end at 27, so 64 falls outside and gives 0.
std::uint32_t xdb_type_code(std::uint16_t number) {
  if (number == kSkipItem) return kDiscard;
  return number < sizeof kCodes / sizeof kCodes[0] ? kCodes[number] : 0;
}

std::int16_t xdb_result_a(std::int16_t worker_result) {
  switch (worker_result) {
    case 0: case -2: return XDB_OK;
    case 1: case -7: return XDB_NO_SESSION;
    case -8: return XDB_BEYOND_SESSIONS;
    case -3: return XDB_WRONG_TYPE;
    case -5: return XDB_NO_ITEM;
    case -6: return XDB_RUNNING;
    default: return XDB_ERROR;  // -1, -4, -9, -10
  }
}

// Here 0 and -2 stay apart, as a waiting item and an ended program, where map A joins them; -7 and
// -8 are joined instead.
std::int16_t xdb_result_b(std::int16_t worker_result) {
  switch (worker_result) {
    case 1: return XDB_NULL_ITEM;
    case 0: return XDB_ITEM;
    case -2: return XDB_OK;
    case -3: return XDB_WRONG_TYPE;
    case -5: return XDB_NO_ITEM;
    case -6: return XDB_RUNNING;
    case -7: case -8: return XDB_NO_SESSION;
    default: return XDB_ERROR;  // -1, -4
  }
}

}  // namespace brenvox
