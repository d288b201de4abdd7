// Text at the Qt edge: the models hold Windows-1252 bytes, Qt holds Unicode.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace brenvox::forms {

QString to_qstring(std::string_view cp1252);
// Characters with no Windows-1252 code become "?".
std::string from_qstring(const QString& text);
// The Windows-1252 code of one character, -1 when it has none.
int cp1252_code(char32_t character);

}  // namespace brenvox::forms
