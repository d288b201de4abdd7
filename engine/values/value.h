// ValueRecord: one typed value of the run time (a variable's contents, an
// argument or result, an operand, a literal in compiled code).
//
// A value whose data fits in the record (numbers, dates, booleans, short
// texts) is one small block taken from a per-thread free list, so making and
// copying one costs no heap allocation in steady state; larger data has a
// block of its own. Records are handled by pointer; the lifetime functions
// (copy, free, release, lists) are in engine/values/value_lifetime.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/wire/type_word.h"

namespace brenvox {

// Ownership flag: who may free the record.
enum ValueOwner : std::uint8_t {
  kValueOwned = 0,     // belongs to whoever holds it
  kValueConstant = 1,  // literal made by the lexer or compiler
  kValueLent = 2,      // argument lent out of the argument stack
};

constexpr std::size_t kValueInlineBytes = 24;

struct ValueRecord {
  TypeWord type;
  std::uint8_t null;   // nonzero: NULL (the data area still exists)
  std::uint8_t owner;  // ValueOwner
  std::uint8_t external;  // data lives in its own block
  std::uint8_t reserved;
  union {
    std::uint8_t bytes[kValueInlineBytes];
    std::uint8_t* block;
  } store;

  std::uint8_t* data() { return external ? store.block : store.bytes; }
  const std::uint8_t* data() const { return external ? store.block : store.bytes; }
  std::uint32_t length() const { return type_length(type); }
  unsigned storage() const { return type_storage(type); }
  bool is_null() const { return null != 0; }
  bool shared() const { return owner != kValueOwned; }
};

// Free records of this thread, linked through their first bytes; the
// reaper, once armed, frees them when the thread ends. Plain data in the
// initial-exec model: every value made or freed touches it, and the default
// model would call into the dynamic loader for each access. Builds that
// route allocation to malloc never use it.
struct ValueRecordCache {
  ValueRecord* head;
  std::size_t count;
  bool reaper_armed;
};
[[gnu::tls_model("initial-exec")]] extern thread_local constinit ValueRecordCache tls_value_cache;
constexpr std::size_t kValueCacheLimit = 4096;

// value_new (below) when the record cannot come inline from the cache.
ValueRecord* value_new_slow(TypeWord type);

// A new record of that type, not NULL, data zeroed, ownership 0. Raises
// -10112 "Out of memory" and returns null when memory runs out. Inline: a
// number result taken from the cache costs a few stores.
inline ValueRecord* value_new(TypeWord type) {
#ifdef BRENVOX_SYSTEM_MALLOC
  return value_new_slow(type);
#else
  ValueRecordCache& cache = tls_value_cache;
  ValueRecord* v = cache.head;
  if (!v || type_length(type) > kValueInlineBytes) return value_new_slow(type);
  cache.head = *reinterpret_cast<ValueRecord**>(v);
  --cache.count;
  v->type = type;
  v->null = 0;
  v->owner = kValueOwned;
  v->external = 0;
  v->reserved = 0;
  __builtin_memset(v->store.bytes, 0, kValueInlineBytes);
  return v;
#endif
}
// As value_new, marked NULL.
ValueRecord* value_new_null(TypeWord type);

// Typed constructors for literals and results.
ValueRecord* value_new_boolean(std::uint8_t truth);                 // 0..3
ValueRecord* value_new_signed(std::int32_t v, unsigned width = 4);  // 1, 2 or 4 bytes
ValueRecord* value_new_unsigned(std::uint32_t v, unsigned width = 4);
ValueRecord* value_new_float(double v, unsigned width = 8);         // 4 or 8 bytes

// The most bytes a counted text (VARCHAR, VARBIN) holds.
constexpr std::size_t kMaxCountedText = 65535;

// A counted VARCHAR (7) or VARBIN (3) value: length < 0 takes the length of
// the zero-terminated text; at most 65535 bytes; a missing text gives zero
// bytes; the record holds the count, the bytes and a terminating zero byte
// (storage length count + 3). VARCHAR stores trailing blanks as zero bytes.
ValueRecord* value_new_string(unsigned storage, const char* text, std::int64_t length);

// An empty LONGBIN (binary) or LONGCHAR value: a 64-byte long-value
// descriptor whose first word is 62 (big-endian).
ValueRecord* value_new_long(bool binary);

// Releases the storage of a record without dropping references (used by
// value_free, which drops them first).
void value_record_dispose(ValueRecord* v);

// Host-order integer and float access to the data of fixed-width values.
std::int64_t value_get_integer(const ValueRecord* v);  // SIGNED or UNSIGNED of 1, 2, 4
double value_get_float(const ValueRecord* v);          // FLOAT of 4 or 8

// Counted text of a VARCHAR or VARBIN value.
inline std::uint16_t counted_length(const std::uint8_t* data) {
  std::uint16_t n;
  __builtin_memcpy(&n, data, 2);
  return n;
}
inline void set_counted_length(std::uint8_t* data, std::uint16_t n) { __builtin_memcpy(data, &n, 2); }

}  // namespace brenvox
