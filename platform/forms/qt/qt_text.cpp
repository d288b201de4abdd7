/*
 * Converts the models' Windows-1252 bytes to Qt's Unicode strings by way of UTF-8, and back one
 * code point at a time.
 */
#include "platform/forms/qt/qt_text.h"

#include <QList>

#include "platform/msgbox/terminal_text.h"

namespace brenvox::forms {

namespace {

// Unicode of the Windows-1252 codes 0x80..0x9F (0 where the code is unused).
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

QString to_qstring(std::string_view cp1252) {
  const std::string utf8 = cp1252_to_utf8(cp1252);
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

int cp1252_code(char32_t character) {
  // These codes are the same in both sets; the rest are searched in the table, where 0x20AC at
  // index 0 gives 0x80 + 0 = 0x80.
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return int(character);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] != 0 && kHighControls[i] == character) return 0x80 + i;
  }
  return -1;
}

std::string from_qstring(const QString& text) {
  std::string out;
  // Whole code points, so a surrogate pair becomes one "?" and not two.
  for (char32_t c : text.toUcs4()) {
    const int code = cp1252_code(c);
    out += code < 0 ? '?' : char(code);
  }
  return out;
}

}  // namespace brenvox::forms
