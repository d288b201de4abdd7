// The master-data forms' table (see master_form_table.h).
#include "app/forms/master_form_table.h"

#include <array>

#include "app/forms/meters_form.h"
#include "app/forms/parametri_form.h"
#include "app/forms/request_list_form.h"

namespace tavrel::master_data {

namespace {

// Each row gives only what departs from the template (the defaults of
// MasterForm); the definition is the shipped form of the row's name.
const std::array kForms = {
    MasterForm{.name = "Strade",
               .help_topic = 80,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = DeleteByCode{"Confermi cancellazione strada codice = ",
                                              "delete ana__str where stcodic = ", 0, false}},
    MasterForm{.name = "Iva",
               .help_topic = 110,
               .decodes_typed_codes = false,
               .lookup_mode_end = LookupModeEnd::on_unload},
    MasterForm{.name = "Comuni", .help_topic = 30, .next_code = NextCodeRule{1, true}},
    MasterForm{.name = "Voci",
               .help_topic = 100,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = DeleteByCode{"Confermi cancellazione voce di bolletta  codice = ",
                                              "delete codvo where codice = ", 0, false},
               .lookup_mode_end = LookupModeEnd::on_deactivate},
    MasterForm{.name = "Periodi",
               .help_topic = 60,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = DeleteByCode{"Confermi cancellazione periodo codice = ",
                                              "delete perio where codice = ", 0, false}},
    MasterForm{.name = "Giri",
               .help_topic = 40,
               .duplica = DuplicaVariant::kept_on_activate,
               .decodes_typed_codes = false,
               .next_code = NextCodeRule{0, false}},
    MasterForm{.name = "Banche",
               .help_topic = 10,
               .duplica = DuplicaVariant::off_on_load,
               .decodes_typed_codes = false,
               .next_code = NextCodeRule{0, false}},
    // Its toolbar states are its own (meters_form.h).
    MasterForm{.name = "Misuratori",
               .help_topic = 20,
               .delete_by_code = DeleteByCode{"Confermi cancellazione misuratore matricola = ",
                                              "delete mov__con where cnidpro = ", 10, true},
               .make = make_meters_form},
    MasterForm{.name = "Rate", .help_topic = 70},
    MasterForm{.name = "Parametri", .help_topic = 160, .make = make_parametri_form},
    MasterForm{.name = "Morosita",
               .help_topic = 50,
               .delete_by_search = true,
               .header_detail = HeaderDetail{30, "Mostra/nascondi dettagli interessi composti",
                                             "Avvia duplicazione definizione morosit\xE0", false}},
    MasterForm{.name = "Categorie",
               .help_topic = 20,
               .delete_by_code = DeleteByCode{"Confermi cancellazione categoria codice = ",
                                              "delete mov__cat where icatid = ", 43, true},
               .header_detail = HeaderDetail{29, "Mostra/nascondi dettagli voci preventivi",
                                             "Avvia duplicazione categoria", true}},
    MasterForm{.name = "Elabora",
               .decodes_typed_codes = false,
               .delete_by_search = true,
               .make = make_search_only_request_list},
    MasterForm{.name = "Richieste",
               .decodes_typed_codes = false,
               .delete_by_search = true,
               .make = make_writable_request_list},
    MasterForm{.name = "Produttori", .help_topic = 40, .decodes_typed_codes = false, .next_code = NextCodeRule{0, false}},
    MasterForm{.name = "ConCau", .help_topic = 40, .next_code = NextCodeRule{0, false}},
    MasterForm{.name = "Nazioni", .help_topic = 40, .decodes_typed_codes = false},
    MasterForm{.name = "Tipo", .help_topic = 40, .decodes_typed_codes = false, .next_code = NextCodeRule{0, false}},
    MasterForm{.name = "Operatori", .help_topic = 40, .decodes_typed_codes = false},
    MasterForm{.name = "Causali", .help_topic = 40, .decodes_typed_codes = false, .next_code = NextCodeRule{0, false}},
    MasterForm{.name = "Eventi", .help_topic = 40, .decodes_typed_codes = false, .next_code = NextCodeRule{0, false}},
};

}  // namespace

// The span views the table itself, in its row order, and copies nothing. The rows live in a
// constant array at namespace scope, so a pointer or reference to one stays good until the program
// ends. The forms rely on that: MasterDataForm keeps a reference to its row instead of a copy, and
// a row built on the stack would leave that reference dangling.
std::span<const MasterForm> master_forms() { return kForms; }

// The name is the table's key, because other members repeat: Misuratori and Categorie both have
// help topic 20, and Giri shares 40 with several rows. For "Iva" the scan passes Strade, matches
// the second row and returns its address, which may be kept as long as the program runs. The
// caller owns nothing and must not delete it.
const MasterForm* find_master_form(std::string_view name) {
  // The loop variable has to be a reference. With a copy, the address returned below would point
  // at a local that is gone once the function returns. Rows are tried in table order, so if two
  // rows ever had the same name the later one could not be found here.
  for (const MasterForm& form : kForms) {
    // The comparison takes the whole name and its case: "Tipo" finds its row, while "tipo" and
    // "Tip" do not. A row's name must therefore be spelled exactly as callers ask for it.
    if (form.name == name) return &form;
  }
  // An unknown name is an ordinary result and raises no error, so callers test the pointer before
  // they read the row.
  return nullptr;
}

}  // namespace tavrel::master_data
