// Code streams: the byte-token form of a statement's own tokens (one kind
// byte, then a little-endian payload whose size the kind gives), built in a
// growable buffer. The run time walks them and their token text is sent to
// dataservers, so the bytes are fixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace brenvox {

struct LexerToken;
struct ValueRecord;

struct CodeStreamBuffer {
  std::uint8_t* data = nullptr;  // owned; null while empty
  std::uint32_t capacity = 0;
  std::uint32_t length = 0;
  int last = -1;  // kind byte of the last token, -1 while none
};

// Buffer operations return 1, or 0 when memory runs out (buffer unchanged).
void codestream_init(CodeStreamBuffer& b);
void codestream_free(CodeStreamBuffer& b);
inline std::uint32_t codestream_length(const CodeStreamBuffer& b) { return b.length; }
// Continues a stream held in malloc'ed memory of n bytes (taken over).
void codestream_wrap(CodeStreamBuffer& b, std::uint8_t* data, std::uint32_t n);
// Room for one token; writes its kind byte and returns where it is, or null.
std::uint8_t* codestream_reserve(CodeStreamBuffer& b, std::uint8_t kind,
                                 std::uint32_t payload);
int codestream_append(CodeStreamBuffer& b, const LexerToken& token);
int codestream_append_value(CodeStreamBuffer& b, const ValueRecord* v);
int codestream_append_kind(CodeStreamBuffer& b, std::uint8_t kind);
int codestream_append_line(CodeStreamBuffer& b, std::uint16_t line);
int codestream_append_text(CodeStreamBuffer& b, const char* text);
int codestream_append_name(CodeStreamBuffer& b, std::uint8_t kind, const char* text);
int codestream_append_keyword(CodeStreamBuffer& b, std::uint8_t sub);

// Ends the stream with an end token and hands its bytes over (malloc'ed, the
// caller owns them); the buffer becomes empty. Null when memory runs out
// (the data is then freed).
std::uint8_t* codestream_detach(CodeStreamBuffer& b, std::uint32_t* length = nullptr);
// Ends the stream and returns a separate copy; the buffer keeps its data.
std::uint8_t* codestream_copy_out(CodeStreamBuffer& b, std::uint32_t* length = nullptr);

// Size of the token at p (kind byte included).
std::uint32_t codestream_token_size(const std::uint8_t* p);
// The statement's tokens from start to its end token, that included.
std::span<const std::uint8_t> codestream_statement(const std::uint8_t* start);
// Position of the following token; an end token stays where it is. With a
// place for the line, line markers that follow are consumed and stored.
const std::uint8_t* codestream_next_token(const std::uint8_t* p, std::uint16_t* line = nullptr);
// At a line marker, consumes the run of line markers and stores the last line.
const std::uint8_t* codestream_skip_lines(const std::uint8_t* p, std::uint16_t* line);

inline std::uint16_t read_u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace brenvox
