// The master-data forms' table (see master_form_table.h).
#include "app/forms/master_form_table.h"

#include <array>

#include "app/forms/meters_form.h"
#include "app/forms/parametri_form.h"
#include "app/forms/request_list_form.h"

namespace tavrel::forms {
// Generated at build time from definitions/*.form.
BRENVOX_SHIPPED_FORM_BYTES(kForm_strade)
BRENVOX_SHIPPED_FORM_BYTES(kForm_iva)
BRENVOX_SHIPPED_FORM_BYTES(kForm_comuni)
BRENVOX_SHIPPED_FORM_BYTES(kForm_voci)
BRENVOX_SHIPPED_FORM_BYTES(kForm_periodi)
BRENVOX_SHIPPED_FORM_BYTES(kForm_giri)
BRENVOX_SHIPPED_FORM_BYTES(kForm_banche)
BRENVOX_SHIPPED_FORM_BYTES(kForm_misuratori)
BRENVOX_SHIPPED_FORM_BYTES(kForm_rate)
BRENVOX_SHIPPED_FORM_BYTES(kForm_parametri)
BRENVOX_SHIPPED_FORM_BYTES(kForm_morosita)
BRENVOX_SHIPPED_FORM_BYTES(kForm_categorie)
BRENVOX_SHIPPED_FORM_BYTES(kForm_elabora)
BRENVOX_SHIPPED_FORM_BYTES(kForm_richieste)
BRENVOX_SHIPPED_FORM_BYTES(kForm_produttori)
BRENVOX_SHIPPED_FORM_BYTES(kForm_concau)
BRENVOX_SHIPPED_FORM_BYTES(kForm_nazioni)
BRENVOX_SHIPPED_FORM_BYTES(kForm_tipo)
BRENVOX_SHIPPED_FORM_BYTES(kForm_operatori)
BRENVOX_SHIPPED_FORM_BYTES(kForm_causali)
BRENVOX_SHIPPED_FORM_BYTES(kForm_eventi)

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
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = true,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = DeleteByCode{"Confermi cancellazione strada codice = ",
                                              "delete ana__str where stcodic = ", 0, false},
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = false,
               .header_detail = std::nullopt,
               .make = nullptr},
    MasterForm{.name = "Iva",
               .definition = TAVREL_DEFINITION(iva),
               .help_topic = 110,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = false,
               .next_code = std::nullopt,
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::on_unload,
               .delete_by_search = false,
               .header_detail = std::nullopt,
               .make = nullptr},
    MasterForm{.name = "Comuni",
               .definition = TAVREL_DEFINITION(comuni),
               .help_topic = 30,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = true,
               .next_code = NextCodeRule{1, true},
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = false,
               .header_detail = std::nullopt,
               .make = nullptr},
    MasterForm{.name = "Voci",
               .definition = TAVREL_DEFINITION(voci),
               .help_topic = 100,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = true,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = DeleteByCode{"Confermi cancellazione voce di bolletta  codice = ",
                                              "delete codvo where codice = ", 0, false},
               .lookup_mode_end = LookupModeEnd::on_deactivate,
               .delete_by_search = false,
               .header_detail = std::nullopt,
               .make = nullptr},
    MasterForm{.name = "Periodi",
               .definition = TAVREL_DEFINITION(periodi),
               .help_topic = 60,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = true,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = DeleteByCode{"Confermi cancellazione periodo codice = ",
                                              "delete perio where codice = ", 0, false},
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = false,
               .header_detail = std::nullopt,
               .make = nullptr},
    MasterForm{.name = "Giri",
               .definition = TAVREL_DEFINITION(giri),
               .help_topic = 40,
               .duplica = DuplicaVariant::kept_on_activate,
               .decodes_typed_codes = false,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = false,
               .header_detail = std::nullopt,
               .make = nullptr},
    MasterForm{.name = "Banche",
               .definition = TAVREL_DEFINITION(banche),
               .help_topic = 10,
               .duplica = DuplicaVariant::off_on_load,
               .decodes_typed_codes = false,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = false,
               .header_detail = std::nullopt,
               .make = nullptr},
    MasterForm{.name = "Misuratori",
               .definition = TAVREL_DEFINITION(misuratori),
               .help_topic = 20,
               .duplica = DuplicaVariant::template_states,  // its own toolbar states (meters_form.h)
               .decodes_typed_codes = true,
               .next_code = std::nullopt,
               .delete_by_code = DeleteByCode{"Confermi cancellazione misuratore matricola = ",
                                              "delete mov__con where cnidpro = ", 10, true},
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = false,
               .header_detail = std::nullopt,
               .make = make_meters_form},
    MasterForm{.name = "Rate",
               .definition = TAVREL_DEFINITION(rate),
               .help_topic = 70,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = true,
               .next_code = std::nullopt,
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = false,
               .header_detail = std::nullopt,
               .make = nullptr},
    MasterForm{.name = "Parametri",
               .definition = TAVREL_DEFINITION(parametri),
               .help_topic = 160,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = true,
               .next_code = std::nullopt,
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = false,
               .header_detail = std::nullopt,
               .make = make_parametri_form},
    MasterForm{.name = "Morosita",
               .definition = TAVREL_DEFINITION(morosita),
               .help_topic = 50,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = true,
               .next_code = std::nullopt,
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = true,
               .header_detail = HeaderDetail{30, "Mostra/nascondi dettagli interessi composti",
                                             "Avvia duplicazione definizione morosit\xE0", false},
               .make = nullptr},
    MasterForm{.name = "Categorie",
               .definition = TAVREL_DEFINITION(categorie),
               .help_topic = 20,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = true,
               .next_code = std::nullopt,
               .delete_by_code = DeleteByCode{"Confermi cancellazione categoria codice = ",
                                              "delete mov__cat where icatid = ", 43, true},
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = false,
               .header_detail = HeaderDetail{29, "Mostra/nascondi dettagli voci preventivi",
                                             "Avvia duplicazione categoria", true},
               .make = nullptr},
    MasterForm{.name = "Elabora",
               .definition = TAVREL_DEFINITION(elabora),
               .help_topic = 0,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = false,
               .next_code = std::nullopt,
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = true,
               .header_detail = std::nullopt,
               .make = make_search_only_request_list},
    MasterForm{.name = "Richieste",
               .definition = TAVREL_DEFINITION(richieste),
               .help_topic = 0,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = false,
               .next_code = std::nullopt,
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = true,
               .header_detail = std::nullopt,
               .make = make_writable_request_list},
    MasterForm{.name = "Produttori",
               .definition = TAVREL_DEFINITION(produttori),
               .help_topic = 40,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = false,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = false,
               .header_detail = std::nullopt,
               .make = nullptr},
    MasterForm{.name = "ConCau",
               .definition = TAVREL_DEFINITION(concau),
               .help_topic = 40,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = true,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = false,
               .header_detail = std::nullopt,
               .make = nullptr},
    MasterForm{.name = "Nazioni",
               .definition = TAVREL_DEFINITION(nazioni),
               .help_topic = 40,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = false,
               .next_code = std::nullopt,
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = false,
               .header_detail = std::nullopt,
               .make = nullptr},
    MasterForm{.name = "Tipo",
               .definition = TAVREL_DEFINITION(tipo),
               .help_topic = 40,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = false,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = false,
               .header_detail = std::nullopt,
               .make = nullptr},
    MasterForm{.name = "Operatori",
               .definition = TAVREL_DEFINITION(operatori),
               .help_topic = 40,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = false,
               .next_code = std::nullopt,
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = false,
               .header_detail = std::nullopt,
               .make = nullptr},
    MasterForm{.name = "Causali",
               .definition = TAVREL_DEFINITION(causali),
               .help_topic = 40,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = false,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = false,
               .header_detail = std::nullopt,
               .make = nullptr},
    MasterForm{.name = "Eventi",
               .definition = TAVREL_DEFINITION(eventi),
               .help_topic = 40,
               .duplica = DuplicaVariant::template_states,
               .decodes_typed_codes = false,
               .next_code = NextCodeRule{0, false},
               .delete_by_code = std::nullopt,
               .lookup_mode_end = LookupModeEnd::never,
               .delete_by_search = false,
               .header_detail = std::nullopt,
               .make = nullptr},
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
