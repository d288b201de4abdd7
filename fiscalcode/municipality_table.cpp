/*
 * Loads the comma-separated table file whole, cuts it into line views, and either searches them
 * directly for a name or copies their fields into a MunicipalityList. The views point into the
 * loaded text, so that text must outlive them; list rows own their strings. In the list a search
 * stores a row index, and Column reads from that row until the next search.
 */
#include "fiscalcode/municipality_table.h"

#include <fstream>
#include <iterator>

#include "fiscalcode/ansi_text.h"
#include "fiscalcode/field.h"

namespace brenvox::nerbal {

namespace {

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AnsiUpper(static_cast<unsigned char>(a[i])) != AnsiUpper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<std::string_view> TableLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // A line is stored only when its LF is found, so the tail is dropped: "A\r\nB" yields just "A",
  // and text without an LF yields no lines.
  for (std::size_t lf; (lf = text.find('\n', start)) != std::string_view::npos; start = lf + 1) {
    std::string_view line = text.substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

std::string LookupCadastralCode(const std::string& table_path, std::string_view name) {
  auto text = read_file(table_path);
  if (!text) return {};
  for (std::string_view line : TableLines(*text)) {
    if (Field(line, ',', 1) == name) return std::string(Field(line, ',', 2));
  }
  return {};
}

bool MunicipalityList::select(std::string_view text, int column) {
  // Cleared before the search, so a failed one cannot leave Column answering from an earlier
  // match.
  selected_.reset();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const std::string& value = column == 0 ? rows_[i].name : rows_[i].code;
    if (equal_nocase(value, text)) {
      selected_ = i;
      return true;
    }
  }
  return false;
}

bool MunicipalityList::SelectByName(std::string_view text) { return select(text, 0); }
bool MunicipalityList::SelectByCode(std::string_view text) { return select(text, 1); }

std::string MunicipalityList::Column(int column) const {
  if (!selected_) return {};
  // The index stays valid while rows are added, because Add appends and the class has no way to
  // remove a row.
  const MunicipalityRow& row = rows_[*selected_];
  switch (column) {
    case 0: return row.name;
    case 1: return row.code;
    case 2: return row.province;
    default: return {};
  }
}

bool ReadMunicipalityRows(const std::string& table_path, MunicipalityList& list,
                          const std::function<void(int progress)>& on_progress) {
  auto text = read_file(table_path);
  if (!text) return false;
  int counter = 0;
  int progress = 0;
  for (std::string_view line : TableLines(*text)) {
    list.Add({std::string(trim_blanks(Field(line, ',', 1))), std::string(trim_blanks(Field(line, ',', 2))),
              std::string(trim_blanks(Field(line, ',', 3)))});
    // The test comes before the increment, so row 407 is the first to see 406. It resets the
    // counter to 0 and is then counted itself, which puts the next step 406 rows later, at row
    // 813.
    if (counter == 406) {
      progress += 5;
      if (on_progress) on_progress(progress);
      counter = 0;
    }
    ++counter;
  }
  return true;
}

std::string PlaceFromCode(MunicipalityList& list, std::string_view code, MessageBoxes& boxes) {
  // The search also moves the list's selection: to the found row, or to none when the code is
  // unknown.
  if (list.SelectByCode(code)) return list.Column(0);
  boxes.show({"Codice Catastale non censito", "Codice fiscale", MsgIcon::error, MsgButtons::ok, 0});
  return {};
}

}  // namespace brenvox::nerbal
