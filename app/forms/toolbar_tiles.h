// The generated pictures of the program's toolbars: each is a small framed
// tile with a letter or sign on a colour, so that a toolbar needs no image
// files and every picture number still looks different.
#pragma once

#include <memory>
#include <span>

#include "platform/forms/canvas.h"
#include "platform/forms/image_list.h"

namespace tavrel::forms {

struct ToolbarTile {
  const char* mark;
  brenvox::forms::Rgb color;
};

std::shared_ptr<const brenvox::forms::Picture> toolbar_tile_picture(const ToolbarTile& tile);

// Adds one picture per tile, in order, so that tile i takes number i + 1.
void add_toolbar_tiles(brenvox::forms::ImageList& images, std::span<const ToolbarTile> tiles);

}  // namespace tavrel::forms
