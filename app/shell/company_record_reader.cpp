// The company row's select and the logo statements, blank for blank as the
// main window sends them.
#include "app/shell/company_record_reader.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "controls/common/dal_literals.h"
#include "controls/common/form_value.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::shell {

using brenvox::controls::FormValue;

// The values are matched to the record's fields by position, not by name: AziCd is column 1 and
// cod06 column 50. A column added, removed or moved here needs the same change in the list of
// read_company_record, or every later field takes its neighbour's value.
const char* const kCompanySelect =
    "Select AziCd,AziRs,AziIn,azicp,azict,azipv,azitf,azipi,azicf,azicciia,azitribu,azir2,azifx,azime,"
    "azper,azic0,azic1,azic2,azic3,azic4,azis1,azis2,azis3,azira,azbol,azban,azall,"
    "azdep,azdpz,azpec,azfom,azcapsoc,azcaufat,azcaunot,azcauper,cod01,cod02,cod03,alfa01,alfa02,alfa03,alfa04,ggdop,"
    "ggdod,ggdrp,ggdrd,cod04,cod05,FlagA01,cod06 from ana__azi for extract;";

namespace {

// The engine delivers numbers as their DAL text, with "." for the point.
double as_double(const FormValue& value) {
  // Text is read by its leading number; other kinds go through to_number, and a value that is no
  // number gives 0.
  if (value.kind() == brenvox::controls::ValueKind::Text) return brenvox::controls::leading_number(value.as_text());
  return brenvox::controls::to_number(value).value_or(0);
}

std::int16_t as_int16(const FormValue& value) {
  // Rounded first and range-checked after, so that 32767 is kept while 32768 gives 0 instead of
  // wrapping to a negative number in the cast.
  const auto whole = brenvox::controls::round_to_long(as_double(value));
  if (!whole || *whole < INT16_MIN || *whole > INT16_MAX) return 0;
  return std::int16_t(*whole);
}

std::string as_text(const FormValue& value) { return brenvox::controls::display_text(value); }

// The engine delivers a date as its eight digits DDMMYYYY.
FormValue as_date(const FormValue& value) {
  if (value.kind() == brenvox::controls::ValueKind::Date) return value;
  // A value that is neither a date nor text has nothing to parse and becomes the zero date.
  if (value.kind() != brenvox::controls::ValueKind::Text) return FormValue::date_serial(0);
  const std::string& text = value.as_text();
  // "05032024" is cut into day 5, month 3 and year 2024. The digit test also keeps std::stoi from
  // throwing on other text.
  if (text.size() == 8 && text.find_first_not_of("0123456789") == std::string::npos) {
    brenvox::controls::DateParts parts;
    parts.day = std::stoi(text.substr(0, 2));
    parts.month = std::stoi(text.substr(2, 2));
    parts.year = std::stoi(text.substr(4));
    if (auto date = FormValue::date(parts)) return *date;
  }
  // Reached by text of another shape and by eight digits that make no date; what cannot be read
  // here either becomes the zero date.
  return brenvox::controls::date_from_display_text(text).value_or(FormValue::date_serial(0));
}

// Reads column after column of row 1 into the fields, in the select's order.
class RowReader {
 public:
  explicit RowReader(brenvox::corvinde::QueryControl& control) : control_(control) {}
  // The counter is raised before use, because the columns count from 1. Each call moves on by one
  // column, whatever the value was.
  FormValue next() { return control_.Dati(1, ++column_); }
  // The field's type picks the overload and with it the conversion, so changing a type in
  // CompanyFields changes how its column is read.
  void operator()(double& field) { field = as_double(next()); }
  void operator()(std::int16_t& field) { field = as_int16(next()); }
  void operator()(std::string& field) { field = as_text(next()); }
  void operator()(FormValue& field) { field = as_date(next()); }
  // The fold over the comma operator runs from left to right, which keeps the fields in step with
  // the columns.
  template <class... Fields>
  void read(Fields&... fields) {
    ((*this)(fields), ...);
  }

 private:
  brenvox::corvinde::QueryControl& control_;
  std::int32_t column_ = 0;
};

}  // namespace

// The results of Send and Exec are not looked at: after a failure the reader still goes through
// all the columns, and the conversions supply the blank values.
void read_company_record(brenvox::corvinde::QueryControl& control, records::CompanyFields& r) {
  control.TestoDal = kCompanySelect;
  control.Send();
  control.Exec();
  RowReader reader(control);
  reader.read(r.AziCd, r.AziRs, r.AziIn, r.azicp, r.azict, r.azipv, r.azitf, r.azipi, r.azicf, r.azicciia,
              r.azitribu, r.azir2, r.azifx, r.azime, r.azper, r.azic0, r.azic1, r.azic2, r.azic3, r.azic4,
              r.azis1, r.azis2, r.azis3, r.azira, r.azbol, r.azban, r.azall, r.azdep, r.azdpz, r.azpec, r.azfom,
              r.azcapsoc, r.azcaufat, r.azcaunot, r.azcauper, r.cod01, r.cod02, r.cod03, r.alfa01, r.alfa02,
              r.alfa03, r.alfa04, r.ggdop, r.ggdod, r.ggdrp, r.ggdrd, r.cod04, r.cod05, r.FlagA01, r.cod06);
}

void write_company_logos(brenvox::corvinde::QueryControl& control, const ProgramSite& site) {
  for (const std::string column : {"logo", "logofa"}) {
    const std::string path = program_path(site, "\\Report\\" + column + ".jpg");
    std::error_code ignored;  // a folder that cannot be made fails the statement, which is discarded
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // The statements work only in this order: the variable is declared, the select's row is
    // fetched, the column is copied into the variable and $map writes it to the file. The last one
    // drops the variable, so that the second logo can declare the same name again. The path passes
    // through text_inside_literal because it stands between single quotes.
    const std::string statements[] = {
        "declare longbin immagine;",
        "Select " + column + " from ana__azi for extract;",
        "fetch of $cursor;",
        "immagine=$cursor->" + column + ";",
        "$map('" + brenvox::controls::text_inside_literal(path, '\'') + "',immagine);",
        "undeclare immagine;",
    };
    for (const std::string& statement : statements) {
      control.TestoDal = statement;
      control.Send();
      control.Execute();
    }
  }
}

}  // namespace tavrel::shell
