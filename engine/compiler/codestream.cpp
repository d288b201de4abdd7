/*
 * Builds and walks streams of byte tokens. An append that needs room goes through
 * codestream_reserve, which grows the buffer, writes the kind byte and notes it in last; its
 * caller then fills in the payload. The last field lets a line marker replace the one just before
 * it and keeps an end token from being doubled. Values are turned from their storage form into a
 * token kind here, with a prefix token in front for null. codestream_detach and
 * codestream_copy_out end a stream before handing it on, and codestream_statement depends on that
 * end token, since it takes no length.
 */
#include "engine/compiler/codestream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/compiler/keywords.h"
#include "engine/compiler/lexunit.h"
#include "engine/compiler/literal.h"
#include "engine/wire/token_text.h"

namespace brenvox {

namespace {

void put_u16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Ensures room for n more bytes, growing as the run time expects: an empty
// buffer by at least 16 bytes, a filled one by at least 24.
bool grow(CodeStreamBuffer& b, std::uint32_t n) {
  if (n > UINT32_MAX - b.length) return false;
  if (b.length + n <= b.capacity) return true;
  // With an empty buffer and n = 3 the shortfall is 3 and the capacity becomes 16. At length 15, 3
  // more bytes lack 2, so 24 are added and the capacity becomes 40.
  std::uint32_t shortfall = b.length + n - b.capacity;
  std::uint32_t more = std::max(shortfall, b.data == nullptr ? 16u : 24u);
  if (more > UINT32_MAX - b.capacity) return false;
  auto* data = static_cast<std::uint8_t*>(std::realloc(b.data, b.capacity + more));
  if (data == nullptr) return false;
  b.data = data;
  b.capacity += more;
  return true;
}

int append_bytes(CodeStreamBuffer& b, std::uint8_t kind, const void* payload, std::uint32_t n) {
  std::uint8_t* p = codestream_reserve(b, kind, n);
  if (p == nullptr) return 0;
  if (n > 0) std::memcpy(p + 1, payload, n);
  return 1;
}

// Tokens with a 16-bit length and bytes (text also gets a zero byte).
int append_counted(CodeStreamBuffer& b, std::uint8_t kind, const std::uint8_t* bytes,
                   std::uint32_t n) {
  bool text = kind == 22;
  // The length field counts neither itself nor the zero byte: 5 bytes of text reserve 8 payload
  // bytes, and 5 is stored.
  std::uint8_t* p = codestream_reserve(b, kind, 2 + n + (text ? 1 : 0));
  if (p == nullptr) return 0;
  put_u16(p + 1, n);
  if (n > 0) std::memcpy(p + 3, bytes, n);
  if (text) p[3 + n] = 0;
  return 1;
}

int append_decimal(CodeStreamBuffer& b, std::uint8_t kind, std::uint32_t n, unsigned scale,
                   const std::uint8_t* bytes) {
  // Four bytes come before the value: its 16-bit length, the scale and a zero. A null value keeps
  // its length and gets n zero bytes, so the token has the same size either way.
  std::uint8_t* p = codestream_reserve(b, kind, 4 + n);
  if (p == nullptr) return 0;
  put_u16(p + 1, n);
  p[3] = static_cast<std::uint8_t>(scale);
  p[4] = 0;
  if (bytes != nullptr)
    std::memcpy(p + 5, bytes, n);
  else
    std::memset(p + 5, 0, n);
  return 1;
}

// Token kind of a fixed-size storage form, 0 when it has none.
std::uint8_t fixed_kind(unsigned storage, std::uint32_t length) {
  switch (storage) {
    case 8: return 17;
    case 9: return 16;
    case 10: return 18;
    case 11: return 11;
    case 12: return length == 1 ? 30 : length == 2 ? 31 : length == 4 ? 32 : 0;
    case 13: return length == 1 ? 29 : length == 2 ? 12 : length == 4 ? 13 : 0;
    case 14:
      return length == 4 ? 14 : length == 8 ? 15 : length == 10 ? 33 : length == 12 ? 34 : 0;
    default: return 0;
  }
}

}  // namespace

void codestream_init(CodeStreamBuffer& b) { b = CodeStreamBuffer{}; }

void codestream_free(CodeStreamBuffer& b) {
  std::free(b.data);
  b = CodeStreamBuffer{};
}

// The last kind is unknown after this, so a line marker added next is appended and not merged, and
// codestream_detach adds an end token whatever the bytes end with.
void codestream_wrap(CodeStreamBuffer& b, std::uint8_t* data, std::uint32_t n) {
  b.data = data;
  b.capacity = n;
  b.length = n;
  b.last = -1;
}

std::uint8_t* codestream_reserve(CodeStreamBuffer& b, std::uint8_t kind, std::uint32_t payload) {
  // UINT32_MAX is refused because 1 + payload would wrap to 0. The pointer returned holds only
  // until the next append, which may move the data.
  if (payload == UINT32_MAX || !grow(b, 1 + payload)) return nullptr;
  std::uint8_t* p = b.data + b.length;
  p[0] = kind;
  b.last = kind;
  b.length += 1 + payload;
  return p;
}

int codestream_append_kind(CodeStreamBuffer& b, std::uint8_t kind) {
  if (kind == tok::kEnd && b.last == tok::kEnd) return 1;
  return codestream_reserve(b, kind, 0) != nullptr;
}

int codestream_append_line(CodeStreamBuffer& b, std::uint16_t line) {
  if (b.last == tok::kLine) {
    // The line number is the last two bytes of the stream, so the marker is overwritten in place.
    put_u16(b.data + b.length - 2, line);
    return 1;
  }
  std::uint8_t p[2];
  put_u16(p, line);
  return append_bytes(b, tok::kLine, p, 2);
}

int codestream_append_name(CodeStreamBuffer& b, std::uint8_t kind, const char* text) {
  std::uint32_t n = static_cast<std::uint32_t>(std::strlen(text));
  // The zero byte is stored too: it marks where the name ends, as no length is written.
  return append_bytes(b, kind, text, n + 1);
}

int codestream_append_text(CodeStreamBuffer& b, const char* text) {
  return codestream_append_name(b, tok::kName, text);
}

int codestream_append_keyword(CodeStreamBuffer& b, std::uint8_t sub) {
  return append_bytes(b, tok::kSecondary, &sub, 1);
}

int codestream_append(CodeStreamBuffer& b, const LexerToken& token) {
  switch (token.kind) {
    case tok::kNone: return 1;
    case tok::kLine: return codestream_append_line(b, token.line);
    case tok::kName:
    case tok::kObjectName:
    case tok::kColumnName: return codestream_append_name(b, token.kind, token.text);
    case tok::kSecondary: return codestream_append_keyword(b, token.sub);
    case tok::kLiteral: return codestream_append_value(b, token.value);
    default: return codestream_append_kind(b, token.kind);
  }
}

int codestream_append_value(CodeStreamBuffer& b, const ValueRecord* v) {
  if (v == nullptr) return 1;
  LiteralView lv = literal_view(v);
  // The word packs storage in bits 0 to 4, scale in bits 5 to 11 and length above them: 0x400D
  // gives storage 13, scale 0 and length 4, which fixed_kind maps to kind 13 with four bytes.
  unsigned storage = lv.type_word & 0x1F;
  unsigned scale = (lv.type_word >> 5) & 0x7F;
  std::uint32_t length = lv.type_word >> 12;
  const std::uint8_t* d = lv.is_null ? nullptr : lv.data;
  if (lv.is_null && !codestream_append_kind(b, tok::kNullPrefix)) return 0;
  auto counted = [&](std::uint8_t kind, const std::uint8_t* bytes, std::uint32_t n) {
    return d == nullptr ? append_counted(b, kind, nullptr, 0) : append_counted(b, kind, bytes, n);
  };
  switch (storage) {
    // The 16-bit length field limits these forms to 0xFFFF bytes; what is longer is cut.
    case 2: return counted(23, d, std::min<std::uint32_t>(length, 0xFFFF));
    case 3: return counted(23, d ? d + 2 : nullptr, d ? read_u16(d) : 0);
    case 4:
      if (d == nullptr) return counted(22, nullptr, 0);
      return codestream_append_text(b, reinterpret_cast<const char*>(d));
    case 5: {
      // length is only the upper bound here; the text ends at its first zero byte.
      std::uint32_t n = d ? static_cast<std::uint32_t>(strnlen(reinterpret_cast<const char*>(d), length)) : 0;
      return counted(22, d, std::min<std::uint32_t>(n, 0xFFFF));
    }
    case 6: return counted(22, d, std::min<std::uint32_t>(length, 0xFFFF));
    case 7: return counted(22, d ? d + 2 : nullptr, d ? read_u16(d) : 0);
    case 15:
    case 16:
      if (length > 0xFFFF) return 1;
      return append_decimal(b, storage == 15 ? 21 : 20, length, scale, d);
    case 19: return counted(25, d, std::min<std::uint32_t>(length, 0xFFFF));
    case 20: return counted(24, d, std::min<std::uint32_t>(length, 0xFFFF));
    default: break;
  }
  std::uint8_t kind = fixed_kind(storage, length);
  if (kind == 0) return 1;
  std::uint8_t* p = codestream_reserve(b, kind, length);
  if (p == nullptr) return 0;
  if (d != nullptr)
    std::memcpy(p + 1, d, length);
  else
    std::memset(p + 1, 0, length);
  return 1;
}

std::uint8_t* codestream_detach(CodeStreamBuffer& b, std::uint32_t* length) {
  if (b.last != tok::kEnd && !codestream_append_kind(b, tok::kEnd)) {
    codestream_free(b);
    return nullptr;
  }
  std::uint8_t* data = b.data;
  if (b.capacity != b.length) {
    // A failed shrink leaves the old block valid, so it is handed over with its spare room.
    auto* shrunk = static_cast<std::uint8_t*>(std::realloc(data, b.length));
    if (shrunk != nullptr) data = shrunk;
  }
  if (length != nullptr) *length = b.length;
  b = CodeStreamBuffer{};
  return data;
}

std::uint8_t* codestream_copy_out(CodeStreamBuffer& b, std::uint32_t* length) {
  // The end token stays in the buffer, so a second copy adds none.
  if (b.last != tok::kEnd && !codestream_append_kind(b, tok::kEnd)) return nullptr;
  auto* copy = static_cast<std::uint8_t*>(std::malloc(b.length));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, b.data, b.length);
  if (length != nullptr) *length = b.length;
  return copy;
}

std::uint32_t codestream_token_size(const std::uint8_t* p) {
  // A stream built here is well formed: the size rule needs no bound.
  return static_cast<std::uint32_t>(wire::token_size(p, SIZE_MAX));
}

std::span<const std::uint8_t> codestream_statement(const std::uint8_t* start) {
  const std::uint8_t* p = start;
  while (p[0] != tok::kEnd) p += codestream_token_size(p);
  // p stands on the end token, which is a single byte, so + 1 takes it in.
  return {start, static_cast<std::size_t>(p + 1 - start)};
}

const std::uint8_t* codestream_skip_lines(const std::uint8_t* p, std::uint16_t* line) {
  while (p[0] == tok::kLine) {
    *line = read_u16(p + 1);
    p += 3;
  }
  return p;
}

const std::uint8_t* codestream_next_token(const std::uint8_t* p, std::uint16_t* line) {
  if (p[0] == tok::kEnd) return p;
  // Starting on a marker, the step ends on the token after the run, not one further.
  if (line != nullptr && p[0] == tok::kLine) return codestream_skip_lines(p, line);
  p += codestream_token_size(p);
  return line != nullptr ? codestream_skip_lines(p, line) : p;
}

}  // namespace brenvox
