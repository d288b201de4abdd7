// The input field's design-time properties: the ones its property stream
// persists, with their defaults, and the one vocabulary of field kinds
// (`Tipo`). Plain data; the field model, the stream codec and the property
// page share it.
#pragma once

#include <cstdint>
#include <string>

namespace brenvox::fendrix {

// Kinds of value a field holds (`Tipo`). A field may hold any other number,
// which the rules treat as a field of no kind.
namespace kind {
inline constexpr int kNone = -1;  // text without display format
inline constexpr int kText = 0;
inline constexpr int kDate = 1;
inline constexpr int kNumber = 2;
inline constexpr int kFiscalCode = 3;
inline constexpr int kVatNumber = 4;
inline constexpr int kTimestamp = 5;
inline constexpr int kTimeHhmm = 6;
inline constexpr int kTimeHhmmss = 7;
}  // namespace kind

// The field's modes, held in `Stato`; a negative value is the code of the
// last check that failed in search mode.
namespace mode {
inline constexpr int kSearch = 0;
inline constexpr int kNormal = 1;
}  // namespace mode

// An OLE colour: 0x00BBGGRR, or 0x800000nn for system colour nn.
using OleColor = std::uint32_t;

struct FieldFont {
  std::uint16_t charset = 0;
  std::uint8_t attributes = 0;  // 0x02 italic, 0x04 underline, 0x08 strikeout
  std::uint16_t weight = 400;   // 700 bold
  std::uint32_t size = 82500;   // 1/10000 point
  std::string name = "MS Sans Serif";
  friend bool operator==(const FieldFont&, const FieldFont&) = default;
};

inline constexpr std::uint8_t kFontItalic = 0x02;
inline constexpr std::uint8_t kFontUnderline = 0x04;
inline constexpr std::uint8_t kFontStrikeout = 0x08;

// Texts are Windows-1252.
struct FieldProperties {
  std::string picture;       // Picture: the search-condition template
  std::int32_t tipo = kind::kText;
  std::int32_t lunghezza = 0;  // 0: the edit's own maximum
  std::int32_t decimali = 0;
  std::int16_t appearance = 1;
  bool obbligatorio = false;
  bool auto_complete = false;  // Auto
  bool maiuscolo = true;
  std::string range;
  std::int16_t perc_stat = 0;
  std::string codice;
  std::string decodifica;
  std::string nome;
  std::string default_text;  // Default
  std::string ordinamento;
  OleColor fore_color = 0x00000000;
  OleColor back_color = 0x000FFFFF;  // a pale yellow
  FieldFont font;
  friend bool operator==(const FieldProperties&, const FieldProperties&) = default;
};

}  // namespace brenvox::fendrix
