// The table of municipalities and foreign states: rows "NAME,CODE,PROV",
// one a line, each ended by CR LF. Names and codes are not unique; every
// lookup takes the first matching row.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/msgbox/message_box.h"

namespace brenvox::nerbal {

// The lines of a table text, without their CR LF; whatever follows the
// last line break (the NUL that ends the stored table) is no line.
std::vector<std::string_view> TableLines(std::string_view text);

// The code of the first row of the table file whose name equals name
// exactly (letter case counts); empty when there is none or the file
// cannot be read.
std::string LookupCadastralCode(const std::string& table_path, std::string_view name);

struct MunicipalityRow {
  std::string name;
  std::string code;
  std::string province;
};

// The generation form's list of the table: rows in table order, at most one
// selected. Column 0 is the name, 1 the code, 2 the province.
class MunicipalityList {
 public:
  void Add(MunicipalityRow row) { rows_.push_back(std::move(row)); }
  std::size_t size() const { return rows_.size(); }
  const MunicipalityRow& row(std::size_t i) const { return rows_[i]; }

  // Select the first row whose name (or code) equals text, letter case
  // ignored; no match leaves no row selected.
  bool SelectByName(std::string_view text);
  bool SelectByCode(std::string_view text);
  std::optional<std::size_t> selected() const { return selected_; }
  // The column's text in the selected row; empty with no selection.
  std::string Column(int column) const;

 private:
  bool select(std::string_view text, int column);
  std::vector<MunicipalityRow> rows_;
  std::optional<std::size_t> selected_;
};

// Adds every row of the table file to the list (three fields, blanks around
// a field dropped). on_progress gets 5, 10, ... after rows 407, 813, ...,
// one step for every 406 rows. False when the file cannot be read.
bool ReadMunicipalityRows(const std::string& table_path, MunicipalityList& list,
                          const std::function<void(int progress)>& on_progress = {});

// The name of the first row with that code; when there is none, the message
// "Codice Catastale non censito" and an empty name.
std::string PlaceFromCode(MunicipalityList& list, std::string_view code, MessageBoxes& boxes);

}  // namespace brenvox::nerbal
