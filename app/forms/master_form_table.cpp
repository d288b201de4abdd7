// The master-data forms' table (see master_form_table.h).
#include "app/forms/master_form_table.h"

#include <array>

#include "app/forms/request_list_form.h"

#define TAVREL_SHIPPED_FORM(name)             \
  extern const unsigned char kForm_##name[];  \
  extern const std::size_t kForm_##name##_size;

namespace tavrel::forms {
TAVREL_SHIPPED_FORM(strade)
TAVREL_SHIPPED_FORM(iva)
TAVREL_SHIPPED_FORM(comuni)
TAVREL_SHIPPED_FORM(voci)
TAVREL_SHIPPED_FORM(periodi)
TAVREL_SHIPPED_FORM(giri)
TAVREL_SHIPPED_FORM(banche)
TAVREL_SHIPPED_FORM(elabora)
TAVREL_SHIPPED_FORM(richieste)
TAVREL_SHIPPED_FORM(produttori)
TAVREL_SHIPPED_FORM(concau)
TAVREL_SHIPPED_FORM(nazioni)
TAVREL_SHIPPED_FORM(tipo)
TAVREL_SHIPPED_FORM(operatori)
TAVREL_SHIPPED_FORM(causali)
TAVREL_SHIPPED_FORM(eventi)
}  // namespace tavrel::forms

#undef TAVREL_SHIPPED_FORM

namespace tavrel::forms {

namespace {

constexpr brenvox::forms::ShippedForm shipped(std::string_view file, const unsigned char* bytes, std::size_t size) {
  return {file, bytes, size};
}

#define TAVREL_DEFINITION(name) shipped(#name ".form", kForm_##name, kForm_##name##_size)

// Every member is given, so that each row reads as the whole table line.
const std::array kForms = {
    MasterForm{.name = "Strade",
               .definition = TAVREL_DEFINITION(strade),
               .help_topic = 80,
               .menu_clears = true,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = true,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = DeleteByCode{"Confermi cancellazione strada codice = ",
                                              "delete ana__str where stcodic = ", 0},
               .lookup_mode_end = LookupModeEnd::never},
    MasterForm{.name = "Iva",
               .definition = TAVREL_DEFINITION(iva),
               .help_topic = 110,
               .menu_clears = true,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = false,
               .next_code = std::nullopt,
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::on_unload},
    MasterForm{.name = "Comuni",
               .definition = TAVREL_DEFINITION(comuni),
               .help_topic = 30,
               .menu_clears = true,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = true,
               .next_code = NextCodeRule{1, true},
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never},
    MasterForm{.name = "Voci",
               .definition = TAVREL_DEFINITION(voci),
               .help_topic = 100,
               .menu_clears = true,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = true,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = DeleteByCode{"Confermi cancellazione voce di bolletta  codice = ",
                                              "delete codvo where codice = ", 0},
               .lookup_mode_end = LookupModeEnd::on_deactivate},
    MasterForm{.name = "Periodi",
               .definition = TAVREL_DEFINITION(periodi),
               .help_topic = 60,
               .menu_clears = true,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = true,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = DeleteByCode{"Confermi cancellazione periodo codice = ",
                                              "delete perio where codice = ", 0},
               .lookup_mode_end = LookupModeEnd::never},
    MasterForm{.name = "Giri",
               .definition = TAVREL_DEFINITION(giri),
               .help_topic = 40,
               .menu_clears = true,
               .duplica = DuplicaVariant::kept_on_activate,
               .decodes_typed_codes = false,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never},
    MasterForm{.name = "Banche",
               .definition = TAVREL_DEFINITION(banche),
               .help_topic = 10,
               .menu_clears = true,
               .duplica = DuplicaVariant::off_on_load,
               .decodes_typed_codes = false,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never},
    MasterForm{.name = "Elabora",
               .definition = TAVREL_DEFINITION(elabora),
               .help_topic = 0,
               .menu_clears = true,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = false,
               .next_code = std::nullopt,
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never,
               .maker = make_search_only_request_list},
    MasterForm{.name = "Richieste",
               .definition = TAVREL_DEFINITION(richieste),
               .help_topic = 0,
               .menu_clears = true,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = false,
               .next_code = std::nullopt,
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never,
               .maker = make_writable_request_list},
    MasterForm{.name = "Produttori",
               .definition = TAVREL_DEFINITION(produttori),
               .help_topic = 40,
               .menu_clears = true,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = false,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never},
    MasterForm{.name = "ConCau",
               .definition = TAVREL_DEFINITION(concau),
               .help_topic = 40,
               .menu_clears = true,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = true,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never},
    // The menu opens these code tables as new records too, so that a code typed
    // on the opened form is inserted by Salva rather than updating no row.
    MasterForm{.name = "Nazioni",
               .definition = TAVREL_DEFINITION(nazioni),
               .help_topic = 40,
               .menu_clears = true,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = false,
               .next_code = std::nullopt,
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never},
    MasterForm{.name = "Tipo",
               .definition = TAVREL_DEFINITION(tipo),
               .help_topic = 40,
               .menu_clears = true,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = false,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never},
    MasterForm{.name = "Operatori",
               .definition = TAVREL_DEFINITION(operatori),
               .help_topic = 40,
               .menu_clears = true,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = false,
               .next_code = std::nullopt,
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never},
    MasterForm{.name = "Causali",
               .definition = TAVREL_DEFINITION(causali),
               .help_topic = 40,
               .menu_clears = true,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = false,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never},
    MasterForm{.name = "Eventi",
               .definition = TAVREL_DEFINITION(eventi),
               .help_topic = 40,
               .menu_clears = true,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = false,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never},
};

#undef TAVREL_DEFINITION

}  // namespace

std::span<const MasterForm> master_forms() { return kForms; }

const MasterForm* find_master_form(std::string_view name) {
  for (const MasterForm& form : kForms) {
    if (form.name == name) return &form;
  }
  return nullptr;
}

}  // namespace tavrel::forms
