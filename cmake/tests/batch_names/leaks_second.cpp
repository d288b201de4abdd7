// Counts the characters of a number's decimal text, sign included.
#define _FILE_OFFSET_BITS 64
#include <cstdio>
#include <string>
namespace shop {
int step(int STEP) { return int(to_string(STEP).size()); }
}  // namespace shop
