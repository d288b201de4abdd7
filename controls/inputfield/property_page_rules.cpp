/*
 * Holds the logic behind the property page: reading a field into page values, adjusting them when
 * a kind is chosen, checking them and writing them back. Numbers travel as text until whole_number
 * parses them, once in check_page and again in apply_page. The check comes before the first
 * setter, so a refused page leaves the field as it was.
 */
#include "controls/inputfield/property_page_rules.h"

#include <charconv>

namespace brenvox::fendrix {

namespace {

struct Bounds {
  PageControl control;
  int low;
  int high;
};

// Both limits are inclusive.
constexpr Bounds kLunghezza{PageControl::lunghezza, 1, 300};
constexpr Bounds kDecimali{PageControl::decimali, 0, 7};
constexpr Bounds kPercStat{PageControl::perc_stat, 0, 101};
constexpr std::size_t kOrdinamentoLength = 1;

// Lengths that a kind's canonical text always has.
int length_of_kind(int tipo) {
  switch (tipo) {
    case kind::kDate: return 8;
    case kind::kTimestamp: return 12;
    case kind::kTimeHhmm: return 4;
    case kind::kTimeHhmmss: return 6;
    default: return 0;
  }
}

// A whole number with blanks around it, as an edit holds it.
std::optional<int> whole_number(const std::string& text) {
  std::size_t from = text.find_first_not_of(' ');
  std::size_t to = text.find_last_not_of(' ');
  if (from == std::string::npos) return std::nullopt;
  int value = 0;
  const char* end = text.data() + to + 1;
  // Parsing must end exactly at the last non-blank character: " 12 " gives 12, while "12a", "1 2"
  // and "+5" give nothing. A number too large for int also gives nothing.
  auto [at, error] = std::from_chars(text.data() + from, end, value);
  if (error != std::errc() || at != end) return std::nullopt;
  return value;
}

// Empty or unparsable text gets the first message; a whole number outside the limits, such as
// "301" for `lunghezza`, gets the one that names them.
std::optional<PageRefusal> check_number(const std::string& text, Bounds bounds) {
  const auto value = whole_number(text);
  if (!value) return PageRefusal{bounds.control, "Immettere un numero intero."};
  if (*value < bounds.low || *value > bounds.high) {
    return PageRefusal{bounds.control, "Immettere un numero intero compreso tra " + std::to_string(bounds.low) +
                                           " e " + std::to_string(bounds.high) + "."};
  }
  return std::nullopt;
}

}  // namespace

const std::vector<std::string>& kind_names() {
  static const std::vector<std::string> names = {"Alfanumerico", "Data",      "Numerico",        "Codice Fiscale",
                                                 "Partita Iva",  "TimeStamp", "Time ( hhmm)", "Time ( hhmmss )"};
  return names;
}

PageValues page_values_of(const InputField& f) {
  // Filled by position, so the order must follow the members of PageValues. Two neighbouring
  // strings swapped here would still compile.
  return {f.nome(), f.tipo(), f.maiuscolo(), std::to_string(f.lunghezza()), std::to_string(f.decimali()),
          f.obbligatorio(), f.picture(), f.range(), f.ordinamento(), f.auto_complete(), f.default_text(),
          std::to_string(f.perc_stat()), f.codice(), f.decodifica()};
}

bool maiuscolo_enabled(int tipo) { return tipo == kind::kText; }
bool decimali_enabled(int tipo) { return tipo == kind::kNumber; }

void choose_kind(PageValues& values, int tipo) {
  values.tipo = tipo;
  if (tipo != kind::kNumber) values.decimali = "0";
  // A length of 0 means that the kind fixes none, and the present one stays. Going from date to
  // text keeps "8".
  if (int length = length_of_kind(tipo)) values.lunghezza = std::to_string(length);
  if (tipo == kind::kText) values.maiuscolo = true;
}

std::optional<PageRefusal> check_page(const PageValues& v) {
  // Stops at the first refusal, so the person sees one message at a time, in this order.
  if (auto refusal = check_number(v.lunghezza, kLunghezza)) return refusal;
  if (auto refusal = check_number(v.decimali, kDecimali)) return refusal;
  if (v.ordinamento.size() > kOrdinamentoLength) {
    return PageRefusal{PageControl::ordinamento, "Immettere al massimo 1 caratteri."};
  }
  if (auto refusal = check_number(v.perc_stat, kPercStat)) return refusal;
  return std::nullopt;
}

std::optional<PageRefusal> apply_page(const PageValues& v, InputField& field) {
  // Besides keeping a bad page from being half written, this makes the `*whole_number`
  // dereferences below valid, since the same texts have just parsed.
  if (auto refusal = check_page(v)) return refusal;
  field.set_nome(v.nome);
  // With no kind chosen, `tipo` is -1 and the field keeps its kind.
  if (v.tipo >= 0) field.set_tipo(v.tipo);
  field.set_maiuscolo(v.maiuscolo);
  field.set_lunghezza(*whole_number(v.lunghezza));
  field.set_decimali(*whole_number(v.decimali));
  field.set_obbligatorio(v.obbligatorio);
  field.set_picture(v.picture);
  field.set_range(v.range);
  field.set_ordinamento(v.ordinamento);
  field.set_auto_complete(v.auto_complete);
  field.set_default_text(v.default_text);
  field.set_perc_stat(*whole_number(v.perc_stat));
  field.set_codice(v.codice);
  field.set_decodifica(v.decodifica);
  return std::nullopt;
}

}  // namespace brenvox::fendrix
