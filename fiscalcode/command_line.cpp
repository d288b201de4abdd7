#include "fiscalcode/command_line.h"

#include <string>

#include "fiscalcode/ansi_text.h"
#include "fiscalcode/calendar_date.h"
#include "fiscalcode/field.h"
#include "fiscalcode/municipality_table.h"
#include "fiscalcode/rules.h"

namespace brenvox::nerbal {

namespace {

constexpr const char* kTitle = "Codice fiscale";

void complain(MessageBoxes& boxes, const char* text, MsgIcon icon = MsgIcon::error) {
  boxes.show({text, kTitle, icon, MsgButtons::ok, 0});
}

}  // namespace

bool CommandLineCode(std::string_view command_line, TableFiles& files, Clipboard& clipboard,
                     MessageBoxes& boxes) {
  // Fields are taken as they stand: a blank after a comma is part of the field.
  std::string surname = UCase(Field(command_line, ',', 1));
  std::string given_name = UCase(Field(command_line, ',', 2));
  std::string_view date_text = Field(command_line, ',', 3);
  std::string sex = UCase(Field(command_line, ',', 4));
  // Spelled as the table spells names, so that FORLÌ finds FORLI'.
  std::string place = TableSpelling(Field(command_line, ',', 5));
  if (place == "SAN REMO") place = "SANREMO";
  std::string display = UCase(Field(command_line, ',', 6));

  std::string table = files.TablePath();
  if (!TableFiles::FileExists(table)) {
    complain(boxes, "Non esiste l'archivio dati!", MsgIcon::warning);
    return true;
  }
  std::string place_code = LookupCadastralCode(table, place);

  auto date = ReadDayFirstDate(date_text);
  if (sex != "F" && sex != "M") {
    complain(boxes, "Il sesso \xE8 errato.");
    return true;
  }
  if (!date) {
    complain(boxes, "La data non \xE8 in formato valido.");
    return true;
  }
  if (place_code.empty()) {
    complain(boxes, "La citt\xE0 non \xE8 compresa nell'elenco o non \xE8 corretta.");
    return true;
  }
  if (surname.empty() || given_name.empty() || date_text.empty() || sex.empty() || place.empty()) {
    complain(boxes, "Manca almeno un dato fondamentale");
    return true;
  }

  std::string code = BuildFiscalCode(surname, given_name, ShortDate(*date), sex, place_code);
  if (!clipboard.set_text(code)) {
    // The caller will find no code: the person can still copy it from here.
    boxes.show({"Impossibile copiare il codice fiscale negli appunti: " + code, kTitle, MsgIcon::error,
                MsgButtons::ok, 0});
    return false;
  }
  if (!display.empty()) boxes.show({code, "Codice Fiscale", MsgIcon::information, MsgButtons::ok, 0});
  return true;
}

}  // namespace brenvox::nerbal
