// The toolbar's table and its generated pictures: each picture is a small
// tile with a letter or sign; only the numbers the items name are fixed.
#include "app/shell/main_toolbar.h"

#include <array>
#include <memory>

namespace tavrel::shell {

namespace {

using brenvox::forms::Rgb;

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

struct Tile {
  const char* mark;
  Rgb color;
};

// Pictures 1 to 30 of imlIcons.
constexpr std::array<Tile, 30> kTiles = {{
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

constexpr int kTileSize = 16;

std::shared_ptr<const brenvox::forms::Picture> tile_picture(const Tile& tile) {
  auto picture = std::make_shared<brenvox::forms::Picture>(kTileSize, kTileSize);
  brenvox::forms::Canvas& canvas = picture->drawing();
  canvas.fill_rect({0, 0, kTileSize, kTileSize}, tile.color);
  const Rgb frame = brenvox::forms::colors::kDarkGray;
  canvas.line(0, 0, kTileSize - 1, 0, frame);
  canvas.line(0, kTileSize - 1, kTileSize - 1, kTileSize - 1, frame);
  canvas.line(0, 0, 0, kTileSize - 1, frame);
  canvas.line(kTileSize - 1, 0, kTileSize - 1, kTileSize - 1, frame);
  canvas.text(4, 1, tile.mark, brenvox::forms::Font{"MS Sans Serif", 8.25f, true}, brenvox::forms::colors::kBlack);
  return picture;
}

}  // namespace

std::span<const MainToolbarItem> main_toolbar_items() { return kItems; }

void build_main_toolbar(brenvox::forms::Toolbar& bar, brenvox::forms::ImageList& images) {
  for (const Tile& tile : kTiles) images.add(tile_picture(tile));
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
