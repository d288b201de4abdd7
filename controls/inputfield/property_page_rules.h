// The rules of the field's property page, apart from any toolkit: what the
// page's controls hold, which are enabled for a kind, what choosing a kind
// pre-fills, and the bounds that Apply checks before it writes the field.
// The Qt dialog (qt/property_page.h) shows these values and calls these rules.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "controls/inputfield/input_field.h"

namespace brenvox::fendrix {

// The page's controls by their identifiers.
enum class PageControl {
  nome = 215, tipo = 202, maiuscolo = 210, lunghezza = 203, decimali = 204, obbligatorio = 208,
  picture = 205, range = 209, ordinamento = 206, auto_complete = 217, default_text = 216,
  perc_stat = 211, codice = 213, decodifica = 214
};

// The kind list's items, index = `Tipo`.
const std::vector<std::string>& kind_names();

// What the page's controls hold; numbers are the texts of their edits.
struct PageValues {
  std::string nome;
  int tipo = -1;  // no item chosen
  bool maiuscolo = false;
  std::string lunghezza;
  std::string decimali;
  bool obbligatorio = false;
  std::string picture;
  std::string range;
  std::string ordinamento;
  bool auto_complete = false;
  std::string default_text;
  std::string perc_stat;
  std::string codice;
  std::string decodifica;
};

PageValues page_values_of(const InputField& field);

bool maiuscolo_enabled(int tipo);
bool decimali_enabled(int tipo);

// Choosing a kind: decimals 0 unless a number, the length a date or time
// needs, upper case for text.
void choose_kind(PageValues& values, int tipo);

struct PageRefusal {
  PageControl control;
  std::string message;
};

// The first value outside its bounds, nothing when all are inside.
std::optional<PageRefusal> check_page(const PageValues& values);
// Writes every value to the field's property of the same name; refuses, and
// writes nothing, when a value is outside its bounds.
std::optional<PageRefusal> apply_page(const PageValues& values, InputField& field);

}  // namespace brenvox::fendrix
