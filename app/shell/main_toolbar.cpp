// The toolbar's table and its pictures (app/forms/toolbar_pictures.h); only
// the numbers the items and the windows name are fixed.
#include "app/shell/main_toolbar.h"

#include <array>

#include "app/forms/toolbar_pictures.h"

namespace tavrel::shell {

namespace {

// Texts are Windows-1252, as in every model.
constexpr MainToolbarItem kItems[] = {
    {"New", 1, "Svuota tutti i campi della maschera - nuovo record"},
    {"Salva", 3, "Salva il recod nel database"},
    {},
    {},
    {"Print", 22, "Ulteriori scelte,attivit\xE0,stampe e richieste relative alla finestra attiva"},
    {},
    {},
    {"Cut", 5, "Cancella il record selezionato "},
    {},
    {},
    {"Left", 19, "Mostra / Nascondi Dettagli "},
    {"Center", 20, "Mostra / Nascondi Dettagli"},
    {"Right", 21, "Mostra / Nascondi Dettagli"},
    {},
    {"More", 12, "Mostra / Nascondi Dettagli"},
    {},
    {"Note", 11, "Mostra / Nascondi Dettagli"},
    {"Interventi", 14, "Mostra / Nascondi Dettagli"},
    {"Misuratori", 15, "Mostra / Nascondi Dettagli"},
    {},
    {"Ricerca", 10, "Avvia la ricerca nel database"},
    {}, {}, {}, {}, {}, {}, {}, {}, {},  // 22 to 30: a wide gap
    {"Scelta", 13, "Cambia l'area di lavoro corrente"},
    {},
    {"Param", 18, "Stampe parametriche"},
    {},
    {},
    {"Duplica", 6, "Duplica il record corrente"},
};
static_assert(std::size(kItems) == 36);

// Pictures 1 to 30 of imlIcons.
using master_data::Sketch;
constexpr std::array<Sketch, 30> kPictures = {
    Sketch::new_page,      // 1 new record
    Sketch::folder,        // 2
    Sketch::disk,          // 3 save
    Sketch::printer,       // 4 a window's print
    Sketch::cross,         // 5 delete
    Sketch::two_pages,     // 6 duplicate
    Sketch::none,          // 7
    Sketch::none,          // 8
    Sketch::none,          // 9
    Sketch::magnifier,     // 10 search
    Sketch::note,          // 11 notes
    Sketch::plus,          // 12 more details
    Sketch::database,      // 13 change of work area
    Sketch::hammer,        // 14 interventions
    Sketch::meter,         // 15 meters
    Sketch::none,          // 16
    Sketch::none,          // 17
    Sketch::chart_page,    // 18 parametric prints
    Sketch::grid_left,     // 19 details left
    Sketch::grid_center,   // 20 details centre
    Sketch::grid_right,    // 21 details right
    Sketch::choices,       // 22 further actions
    Sketch::none,          // 23
    Sketch::envelope,      // 24 a request sent by mail
    Sketch::none,          // 25
    Sketch::run,           // 26 start a run
    Sketch::none,          // 27
    Sketch::none,          // 28
    Sketch::grid_plus,     // 29 details of added bill items
    Sketch::grid_percent,  // 30 details of interest tiers
};

}  // namespace

std::span<const MainToolbarItem> main_toolbar_items() { return kItems; }

void build_main_toolbar(brenvox::forms::Toolbar& bar, brenvox::forms::ImageList& images) {
  master_data::add_toolbar_pictures(images, kPictures);
  for (const MainToolbarItem& item : kItems) {
    brenvox::forms::ToolButton button;
    button.key = std::string(item.key);
    button.image = item.image;
    button.tooltip = std::string(item.tooltip);
    button.separator = item.key.empty();
    bar.add_button(std::move(button));
  }
  bar.set_image_list(&images);
}

bool disabled_at_load(int item) { return (item >= 1 && item <= 30) || item == 33 || item == 36; }

}  // namespace tavrel::shell
