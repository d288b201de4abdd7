// A session's error record: the code of the last error with its second code,
// line, location ("program"@origin) and the two argument texts that fill the
// "%s" places of the code's message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brenvox {

constexpr std::int16_t kOriginClient = 1;
constexpr std::int16_t kOriginNetwork = 2;
constexpr std::int16_t kOriginServer = 3;

constexpr std::size_t kErrorTextBytes = 64;
constexpr std::size_t kErrorDetailHead = 40;

struct ErrorRecord {
  char location[kErrorTextBytes] = {};
  std::int16_t origin = kOriginClient;  // origin of the errors a running program raises
  std::int16_t line = 0;
  std::int16_t code = 0;
  std::int16_t code2 = 0;
  char text1[kErrorTextBytes] = {};
  char text2[kErrorTextBytes] = {};
  std::int16_t final_error = 0;  // the code with which the last program ended
  // Optional detail block that replaces the short texts: a 40-byte head whose
  // 16-bit values at bytes 34, 36 and 38 are the offsets (from byte 40) of
  // argument text 1, argument text 2 and a complete message, then the texts.
  std::vector<std::uint8_t> detail;
};

// Records an error. Allocation failures of the optimizer, the dictionary and
// the communications are recorded as -10112 with the raised code as second
// code. program names the program unit at fault ("" for none).
void record_error(ErrorRecord& rec, int code, int code2, int line, int origin, const char* text1,
                  const char* text2, const char* program);
// Records a code alone (no texts, line 0, origin client); returns code.
int set_error_code(ErrorRecord& rec, int code, const char* program);
// Installs a detail block (empty to drop it), shrunk to its used size.
void set_error_detail(ErrorRecord& rec, std::vector<std::uint8_t> block);

// The argument texts: the detail block's when there is one, else the record's.
const char* error_text1(const ErrorRecord& rec);
const char* error_text2(const ErrorRecord& rec);
// The detail block's complete message, or "".
const char* error_detail_message(const ErrorRecord& rec);

}  // namespace brenvox
