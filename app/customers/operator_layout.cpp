// The operator's layout of the customer form (see operator_layout.h).
#include "app/customers/operator_layout.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/records/checked_statement.h"
#include "app/records/data_form.h"
#include "controls/common/dal_literals.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::customers {

namespace {

using brenvox::fendrix::InputField;
using brenvox::corvinde::QueryControl;

// Reads without asking before several rows come back.
constexpr std::int16_t kQuiet = 1;

// Position i in both layout texts means entry i of this list. Loading, rebuilding and saving all
// go through it, so a change of order here would give letters already in memory to other fields.
std::vector<const InputField*> layout_fields(const records::DataForm& form) {
  std::vector<const InputField*> fields(form.Fendrix1().begin(), form.Fendrix1().end());
  fields.insert(fields.end(), form.Fendrix2().begin(), form.Fendrix2().end());
  return fields;
}

// The last character of Ordinamento counts, so "1A" gives A; an empty one gives a blank, which
// keeps one letter per field.
char sort_letter(const InputField& field) { return field.ordinamento().empty() ? ' ' : field.ordinamento().back(); }
// A Default that starts with "-" gives N, any other, also an empty one, gives S.
char print_letter(const InputField& field) { return field.default_text().starts_with('-') ? 'N' : 'S'; }

struct LayoutTexts {
  std::string sort;
  std::string print;
};

// Both texts from the fields' Ordinamento and Default as they stand.
LayoutTexts design_layout(const records::DataForm& form) {
  LayoutTexts texts;
  for (const InputField* field : layout_fields(form)) {
    texts.sort += sort_letter(*field);
    texts.print += print_letter(*field);
  }
  return texts;
}

// A position past the end gives a character that differs from the letters, so a field missing from
// a shorter kept text counts as changed.
char letter_at(const std::string& text, std::size_t position) {
  return position < text.size() ? text[position] : '\0';
}

class LayoutTable {
 public:
  LayoutTable(QueryControl& control, std::int16_t operator_code)
      : control_(control), operator_code_(std::to_string(operator_code)) {}

  // Whether the operator has any row at all.
  bool has_rows() {
    control_.TestoDal = "select ordsta from ord__ute where codiceop = " + operator_code_ + " for extract;";
    control_.Send();
    return control_.ExecR() > 0;
  }
  // The ordsta of the binding's row; nothing unless exactly one row holds it.
  std::optional<std::string> read(const std::string& nome) {
    control_.TestoDal = "select ordsta from ord__ute where codiceop = " + operator_code_ + " and nomeca ='" +
                        literal(nome) + "' for extract;";
    control_.Send();
    // An empty result means no single row; a row whose ordsta is empty still returns a text,
    // though an empty one.
    if (control_.ExecR() != 1) return std::nullopt;
    return brenvox::controls::display_text(control_.Dati(0, 1));
  }
  void write(const std::string& nome, const std::string& ordsta) {
    // The read comes first and decides between update and insert. It tests for the row, not for
    // its content, so a row with an empty ordsta is updated.
    const std::string statement =
        read(nome) ? "update ord__ute set ordsta ='" + literal(ordsta) + "' where codiceop ==" + operator_code_ +
                         " and nomeca=='" + literal(nome) + "';"
                   : "insert ord__ute (codiceop,nomeca,ordsta) values (" + operator_code_ + ",'" + literal(nome) +
                         "','" + literal(ordsta) + "');";
    records::run_checked(control_, statement);
  }

 private:
  static std::string literal(const std::string& text) { return brenvox::controls::text_inside_literal(text, '\''); }

  QueryControl& control_;
  const std::string operator_code_;
};

// Sets the control's Tipo for the reads and back to interactive after them.
class QuietReads {
 public:
  explicit QuietReads(QueryControl& control) : control_(control) { control_.Tipo = kQuiet; }
  // Sets interactive whatever Tipo was before, on each way out of the block. Copying is ruled out
  // because a copy's end would reset Tipo while the reads still go on.
  ~QuietReads() { control_.Tipo = brenvox::corvinde::tipo::kInteractive; }
  QuietReads(const QuietReads&) = delete;
  QuietReads& operator=(const QuietReads&) = delete;

 private:
  QueryControl& control_;
};

}  // namespace

void load_operator_layout(records::DataForm& form) {
  records::ModuleState& state = form.state();
  // A sort text that is not empty means the layout is already in memory, and the table is not read
  // again.
  if (!state.CustomerSortString.empty()) return;
  LayoutTexts texts = design_layout(form);
  if (state.Corvinde1 != nullptr) {
    QuietReads quiet(*state.Corvinde1);
    LayoutTable table(*state.Corvinde1, state.OperatorCode);
    if (table.has_rows()) {
      // One row is enough to drop the whole design layout: from here on, a field without a row
      // gets blanks or N, not its design letters.
      texts = {};
      const std::size_t masters = form.Fendrix1().size();
      const std::vector<const InputField*> fields = layout_fields(form);
      for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::optional<std::string> ordsta = table.read(fields[i]->nome());
        const bool found = ordsta && !ordsta->empty();
        // The first character is the sort letter and the last the print letter: "AN" gives A and
        // N, while a lone "A" serves as both.
        texts.sort += found ? ordsta->front() : ' ';
        // Without letters from the table, a Fendrix1 field gets N and a Fendrix2 field a blank.
        texts.print += found ? ordsta->back() : (i < masters ? 'N' : ' ');
      }
    }
  }
  state.CustomerSortString = std::move(texts.sort);
  state.CustomerPrintFlags = std::move(texts.print);
}

void save_operator_layout(records::DataForm& form) {
  records::ModuleState& state = form.state();
  // Takes the old texts out of the state for the comparison; the rebuilt ones replace them even
  // when nothing is written or there is no control.
  const LayoutTexts kept{std::exchange(state.CustomerSortString, {}), std::exchange(state.CustomerPrintFlags, {})};
  const LayoutTexts rebuilt = design_layout(form);
  state.CustomerSortString = rebuilt.sort;
  state.CustomerPrintFlags = rebuilt.print;
  if ((rebuilt.sort == kept.sort && rebuilt.print == kept.print) || state.Corvinde1 == nullptr) return;

  // A shared row takes the letters of the last field that has its binding.
  const std::vector<const InputField*> fields = layout_fields(form);
  std::map<std::string, std::size_t> row_owner;
  // Later fields overwrite earlier ones: if fields 2 and 7 share a binding, 7 owns the row and 2
  // is skipped below, so the row is written at most once.
  for (std::size_t i = 0; i < fields.size(); ++i) row_owner[fields[i]->nome()] = i;

  // Covers the writes as well, since each write begins with a read.
  QuietReads quiet(*state.Corvinde1);
  LayoutTable table(*state.Corvinde1, state.OperatorCode);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string& nome = fields[i]->nome();
    if (row_owner[nome] != i) continue;
    if (letter_at(kept.sort, i) == rebuilt.sort[i] && letter_at(kept.print, i) == rebuilt.print[i]) continue;
    // Sort letter first, print letter second, the order in which load_operator_layout takes them
    // apart.
    table.write(nome, std::string{rebuilt.sort[i], rebuilt.print[i]});
  }
}

}  // namespace tavrel::customers
