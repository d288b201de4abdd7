// Replays a canvas's drawing operations with a QPainter.
#pragma once

#include <QFont>
#include <QPainter>

#include "platform/forms/canvas.h"

namespace brenvox::forms {

QFont to_qfont(const Font& font);
QColor to_qcolor(Rgb color);
void paint_canvas(QPainter& painter, const Canvas& canvas, const std::vector<ColorSwap>& swaps = {});

}  // namespace brenvox::forms
