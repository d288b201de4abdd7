// The toolbars' generated pictures (see toolbar_tiles.h).
#include "app/forms/toolbar_tiles.h"

namespace tavrel::forms {

namespace {

// Builds one framed, lettered tile per entry and appends it to an image list, with a new picture
// for each tile.
constexpr int kTileSize = 16;

}  // namespace

std::shared_ptr<const brenvox::forms::Picture> toolbar_tile_picture(const ToolbarTile& tile) {
  auto picture = std::make_shared<brenvox::forms::Picture>(kTileSize, kTileSize);
  brenvox::forms::Canvas& canvas = picture->drawing();
  // The background covers the whole square, edges included, so it has to precede the frame and the
  // mark. The frame runs along pixels 0 and 15, the last being kTileSize - 1.
  canvas.fill_rect({0, 0, kTileSize, kTileSize}, tile.color);
  const brenvox::forms::Rgb frame = brenvox::forms::colors::kDarkGray;
  canvas.line(0, 0, kTileSize - 1, 0, frame);
  canvas.line(0, kTileSize - 1, kTileSize - 1, kTileSize - 1, frame);
  canvas.line(0, 0, 0, kTileSize - 1, frame);
  canvas.line(kTileSize - 1, 0, kTileSize - 1, kTileSize - 1, frame);
  canvas.text(4, 1, tile.mark, brenvox::forms::Font{"MS Sans Serif", 8.25f, true}, brenvox::forms::colors::kBlack);
  return picture;
}

void add_toolbar_tiles(brenvox::forms::ImageList& images, std::span<const ToolbarTile> tiles) {
  for (const ToolbarTile& tile : tiles) images.add(toolbar_tile_picture(tile));
}

}  // namespace tavrel::forms
