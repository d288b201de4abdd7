/*
 * Looks up the store's own error codes in a fixed table and fills a file name into the text found,
 * using only the caller's buffer, so it needs neither an open store nor allocated memory.
 */
#include "engine/envstore/env_texts.h"

#include <cstring>

namespace brenvox {

namespace {
struct BuiltinText {
  std::int16_t code;
  const char* text;
};
// Searched from the top by code. A text may hold one "%s" for the file name, since only the first
// is replaced.
const BuiltinText kTexts[] = {
    {0, "OK"},
    {-12860, "Insufficient memory to maintain environment directory"},
    {-12900, "Environment item with the given slot not found"},
    {-12859, "Environment already initialised"},
    {-12858, "The environment has not been initialised yet"},
    {-12857, "No more slots avaliable for environment items"},
    {-12795, "Cannot create the new environment file: '%s'"},
    {-12794, "Cannot open the environment file"},
    {-12793, "Cannot read the environment file: '%s'"},
    {-12787, "Cannot lock the environment file: '%s'"},
    {-12673, "Environment file: '%s', is corrupted"},
    {-12672, "Cannot write the environment file: '%s'"},
    {-12671, "Seek failed on the environment file: '%s'"},
    {-12670, "Unrecognizable environment file: '%s', delete the file"},
    {-12560, "Unable to determine the environment file path"},
};
}  // namespace

const char* env_builtin_text(std::int16_t code) {
  for (const BuiltinText& t : kTexts)
    if (t.code == code) return t.text;
  // Null tells the caller that the code is not built in and has to be read from the store.
  return nullptr;
}

void env_format_text(const char* text, const char* file, char* buf, std::size_t size) {
  if (size == 0) return;
  std::size_t n = 0;
  auto put = [&](const char* s, std::size_t len) {
    // Stopping at n + 1 < size keeps one byte for the terminator: with size 7, "Cannot open" is
    // cut to "Cannot".
    for (std::size_t i = 0; i < len && n + 1 < size; ++i) buf[n++] = s[i];
  };
  const char* at = std::strstr(text, "%s");
  if (at) {
    put(text, static_cast<std::size_t>(at - text));
    put(file, std::strlen(file));
    put(at + 2, std::strlen(at + 2));
  } else {
    put(text, std::strlen(text));
  }
  buf[n] = '\0';
}

}  // namespace brenvox
