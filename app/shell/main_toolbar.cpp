// The toolbar's table and its generated pictures (app/forms/toolbar_tiles.h);
// only the numbers the items name are fixed.
#include "app/shell/main_toolbar.h"

#include <array>

#include "app/forms/toolbar_tiles.h"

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
constexpr std::array<forms::ToolbarTile, 30> kTiles = {{
    {"N", {255, 255, 255}},  // 1 new record
    {"A", {255, 255, 224}},  // 2
    {"S", {160, 200, 255}},  // 3 save
    {"P", {224, 224, 224}},  // 4
    {"X", {255, 160, 160}},  // 5 delete
    {"D", {200, 240, 200}},  // 6 duplicate
    {"C", {224, 224, 224}},  // 7
    {"V", {224, 224, 224}},  // 8
    {"T", {224, 224, 224}},  // 9
    {"?", {255, 240, 160}},  // 10 search
    {"n", {255, 255, 200}},  // 11 notes
    {"+", {220, 220, 255}},  // 12 more details
    {"@", {200, 255, 255}},  // 13 change of work area
    {"I", {240, 220, 200}},  // 14 interventions
    {"M", {200, 230, 255}},  // 15 meters
    {"E", {224, 224, 224}},  // 16
    {"F", {224, 224, 224}},  // 17
    {"#", {240, 210, 255}},  // 18 parametric prints
    {"<", {220, 240, 220}},  // 19 details left
    {"|", {220, 240, 220}},  // 20 details centre
    {">", {220, 240, 220}},  // 21 details right
    {"*", {255, 220, 180}},  // 22 further actions
    {"G", {224, 224, 224}},  // 23
    {"H", {224, 224, 224}},  // 24
    {"J", {224, 224, 224}},  // 25
    {"K", {224, 224, 224}},  // 26
    {"L", {224, 224, 224}},  // 27
    {"O", {224, 224, 224}},  // 28
    {"v", {220, 240, 220}},  // 29 details of added bill items
    {"%", {220, 240, 220}},  // 30 details of interest tiers
}};

}  // namespace

std::span<const MainToolbarItem> main_toolbar_items() { return kItems; }

void build_main_toolbar(brenvox::forms::Toolbar& bar, brenvox::forms::ImageList& images) {
  forms::add_toolbar_tiles(images, kTiles);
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
