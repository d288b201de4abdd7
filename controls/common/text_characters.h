// Character-level edits and counts on form texts: overwriting every
// occurrence of one text by another (a "," by a "." in a formatted number)
// and counting digits (the password rules).
#pragma once

#include <string>
#include <string_view>

namespace brenvox::controls {

// A copy of text in which, while old_text occurs, its first occurrence is
// overwritten by new_text (as many characters as new_text has, never past
// the end of the copy). It always ends: when an overwrite brings back a text
// already seen (new_text holds old_text, or overwrites nothing), the copy is
// returned as it stands. An empty old_text changes nothing.
std::string replace_chars(std::string_view text, std::string_view new_text, std::string_view old_text);

// How many characters of text are one of 0 to 9.
int count_digits(std::string_view text);

}  // namespace brenvox::controls
