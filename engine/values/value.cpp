/*
 * Creates, fills, reads and disposes of value records. A new record comes from the thread's free
 * list or else from the engine heap, and data longer than the inline area gets a zeroed block of
 * its own. Disposal frees that block and puts the record back on the list, from which the inline
 * value_new also takes. The typed constructors build on value_new, pass on its null result when
 * memory runs out, and copy their data in host byte order.
 */
#include "engine/values/value.h"

#include <cstdlib>
#include <cstring>

#include "engine/memory/memory.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/text_util.h"

namespace brenvox {

#ifndef BRENVOX_SYSTEM_MALLOC
[[gnu::tls_model("initial-exec")]] thread_local constinit ValueRecordCache tls_value_cache{nullptr, 0, false};
#endif

namespace {

#ifndef BRENVOX_SYSTEM_MALLOC
// Frees the thread's cached records when the thread ends. Touching it
// registers that, which record_free does before it caches the first record.
struct CacheReaper {
  ~CacheReaper() {
    while (ValueRecord* r = tls_value_cache.head) {
      tls_value_cache.head = *reinterpret_cast<ValueRecord**>(r);
      engine_free(r);
    }
    tls_value_cache.count = 0;
  }
};
thread_local CacheReaper tls_reaper;
#endif

// A cached record still holds the list link and old field values, so the caller must set every
// field.
ValueRecord* record_alloc() {
#ifndef BRENVOX_SYSTEM_MALLOC
  if (ValueRecord* r = tls_value_cache.head) {
    tls_value_cache.head = *reinterpret_cast<ValueRecord**>(r);
    --tls_value_cache.count;
    return r;
  }
#endif
  return static_cast<ValueRecord*>(engine_alloc(sizeof(ValueRecord)));
}

void record_free(ValueRecord* r) {
#ifndef BRENVOX_SYSTEM_MALLOC
  if (tls_value_cache.count < kValueCacheLimit) {
    // The flag limits the access to tls_reaper to once per thread; that first access is what gets
    // its destructor run at thread end.
    if (!tls_value_cache.reaper_armed) {
      [[maybe_unused]] CacheReaper& touch = tls_reaper;
      tls_value_cache.reaper_armed = true;
    }
    *reinterpret_cast<ValueRecord**>(r) = tls_value_cache.head;
    tls_value_cache.head = r;
    ++tls_value_cache.count;
    return;
  }
#endif
  engine_free(r);
}

}  // namespace

// Runs when the free list is empty or the data is longer than the inline area, so short types
// arrive here too and still get inline storage.
ValueRecord* value_new_slow(TypeWord type) {
  ValueRecord* v = record_alloc();
  if (!v) {
    value_raise(err::kOutOfMemory);
    return nullptr;
  }
  v->type = type;
  v->null = 0;
  v->owner = kValueOwned;
  v->reserved = 0;
  const std::uint32_t length = type_length(type);
  if (length <= kValueInlineBytes) {
    v->external = 0;
    std::memset(v->store.bytes, 0, kValueInlineBytes);
    return v;
  }
  v->external = 1;
  v->store.block = static_cast<std::uint8_t*>(engine_calloc(1, length));
  if (!v->store.block) {
    // Only the record goes back; there is no block to free.
    record_free(v);
    value_raise(err::kOutOfMemory);
    return nullptr;
  }
  return v;
}

ValueRecord* value_new_null(TypeWord type) {
  ValueRecord* v = value_new(type);
  if (v) v->null = 1;
  return v;
}

// Frees the block first, because after record_free the record belongs to the list or the heap and
// its fields may be overwritten. Neither the owner flag nor other holders are looked at here.
void value_record_dispose(ValueRecord* v) {
  if (v->external) engine_free(v->store.block);
  record_free(v);
}

ValueRecord* value_new_boolean(std::uint8_t truth) {
  ValueRecord* v = value_new(type_word_of(SC_BOOLEAN, 1));
  if (v) v->data()[0] = truth;
  return v;
}

ValueRecord* value_new_signed(std::int32_t x, unsigned width) {
  ValueRecord* v = value_new(type_word_of(SC_SIGNED, width));
  if (!v) return nullptr;
  // Narrowing keeps the low bytes, so 300 at width 1 becomes 44; widths other than 1 and 2 copy
  // all 4 bytes.
  if (width == 1) {
    const std::int8_t n = static_cast<std::int8_t>(x);
    std::memcpy(v->data(), &n, 1);
  } else if (width == 2) {
    const std::int16_t n = static_cast<std::int16_t>(x);
    std::memcpy(v->data(), &n, 2);
  } else {
    std::memcpy(v->data(), &x, 4);
  }
  return v;
}

ValueRecord* value_new_unsigned(std::uint32_t x, unsigned width) {
  ValueRecord* v = value_new(type_word_of(SC_UNSIGNED, width));
  if (!v) return nullptr;
  if (width == 1) {
    const std::uint8_t n = static_cast<std::uint8_t>(x);
    std::memcpy(v->data(), &n, 1);
  } else if (width == 2) {
    const std::uint16_t n = static_cast<std::uint16_t>(x);
    std::memcpy(v->data(), &n, 2);
  } else {
    std::memcpy(v->data(), &x, 4);
  }
  return v;
}

ValueRecord* value_new_float(double x, unsigned width) {
  ValueRecord* v = value_new(type_word_of(SC_FLOAT, width));
  if (!v) return nullptr;
  if (width == 4) {
    const float f = static_cast<float>(x);
    std::memcpy(v->data(), &f, 4);
  } else {
    std::memcpy(v->data(), &x, 8);
  }
  return v;
}

ValueRecord* value_new_string(unsigned storage, const char* text, std::int64_t length) {
  if (length < 0) length = text ? static_cast<std::int64_t>(std::strlen(text)) : 0;
  // Longer text is cut to the limit without an error.
  if (length > static_cast<std::int64_t>(kMaxCountedText)) length = kMaxCountedText;
  const std::uint16_t count = static_cast<std::uint16_t>(length);
  // The 3 extra bytes are the 2-byte count and the closing zero. 21 bytes of text thus make 24 and
  // still fit inline, while 22 need a block.
  ValueRecord* v = value_new(type_word_of(storage, count + 3u));
  if (!v) return nullptr;
  std::uint8_t* d = v->data();
  set_counted_length(d, count);
  if (text) std::memcpy(d + 2, text, count);
  d[2 + count] = 0;
  // The count keeps the trimmed blanks: "ab" with two blanks stores count 4, then a, b and two
  // zero bytes.
  if (storage == SC_VARCHAR) text_trim_blanks(count, d + 2);
  return v;
}

ValueRecord* value_new_long(bool binary) {
  ValueRecord* v = value_new(type_word_of(binary ? SC_LONGBIN : SC_LONGCHAR, 64));
  if (v) v->data()[1] = 62;
  return v;
}

// The storage class decides how the top bit extends: the byte 0xFF is -1 when SIGNED and 255
// otherwise. Lengths other than 1 and 2 read 4 bytes, and the NULL flag is not consulted.
std::int64_t value_get_integer(const ValueRecord* v) {
  const std::uint8_t* d = v->data();
  const bool is_signed = v->storage() == SC_SIGNED;
  switch (v->length()) {
    case 1: return is_signed ? static_cast<std::int8_t>(d[0]) : d[0];
    case 2: {
      std::uint16_t u;
      std::memcpy(&u, d, 2);
      return is_signed ? static_cast<std::int16_t>(u) : u;
    }
    default: {
      std::uint32_t u;
      std::memcpy(&u, d, 4);
      // The cast to 64 bits is needed: without it both branches would share the unsigned 32-bit
      // type and -1 would come back as 4294967295.
      return is_signed ? static_cast<std::int32_t>(u) : static_cast<std::int64_t>(u);
    }
  }
}

double value_get_float(const ValueRecord* v) {
  if (v->length() == 4) {
    float f;
    std::memcpy(&f, v->data(), 4);
    return f;
  }
  double x;
  std::memcpy(&x, v->data(), 8);
  return x;
}

}  // namespace brenvox
