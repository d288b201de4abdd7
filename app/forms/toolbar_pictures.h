// The pictures of the program's toolbars, drawn as small sketches on a
// transparent 16 x 16 square so that the program needs no image files: a
// page for a new record, a disk for saving, a magnifier for the search, and
// so on. The toolbar greys them itself when a button is off.
#pragma once

#include <span>

#include "platform/forms/image_list.h"

namespace tavrel::master_data {

enum class Sketch {
  none,  // a number no window shows: an empty picture keeps the numbering
  new_page,
  folder,
  disk,
  printer,
  cross,
  two_pages,
  magnifier,
  note,
  plus,
  database,
  hammer,
  meter,
  chart_page,
  grid_left,
  grid_center,
  grid_right,
  grid_plus,
  grid_percent,
  choices,
  envelope,
  run,
  signed_page,
  exchange_page,
  closed_page,
  euro_page,
  minus_page,
  banknote,
  card,
  meter_question,
  meter_swap,
  plus_page,
  percent_page,
  fiscal_card,
  invoice,
  eye,
};

// Adds one picture per sketch, in order, so that sketch i takes number i + 1.
void add_toolbar_pictures(brenvox::forms::ImageList& images, std::span<const Sketch> sketches);

}  // namespace tavrel::master_data
