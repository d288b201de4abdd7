// Replays a canvas's drawing operations with a QPainter, and turns the
// models' fonts, colours and alignments into Qt's.
#pragma once

#include <QFont>
#include <QPainter>

#include "platform/forms/canvas.h"
#include "platform/forms/control.h"

namespace brenvox::forms {

QFont to_qfont(const Font& font);
QColor to_qcolor(Rgb color);
// A text alignment across, with Qt's `vertical` one.
Qt::Alignment to_qt_alignment(Alignment across, Qt::Alignment vertical);
void paint_canvas(QPainter& painter, const Canvas& canvas, const std::vector<ColorSwap>& swaps = {});

}  // namespace brenvox::forms
