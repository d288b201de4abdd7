/*
 * Replays a canvas's recorded drawing operations on a Qt painter, in order, so later ones cover
 * earlier ones. Fonts, colours and alignments are converted to their Qt forms by the small
 * functions here. Nested pictures are painted by recursion, each with the colour swaps stored in
 * its own operation.
 */
#include "platform/forms/qt/canvas_painter.h"

#include "platform/forms/qt/qt_text.h"

namespace brenvox::forms {

QFont to_qfont(const Font& font) {
  // The system's dialog font has no file on Linux; the desktop's sans serif stands in.
  const bool sans = font.name == "MS Sans Serif" || font.name == "Arial";
  QFont q(sans ? QStringLiteral("Sans Serif") : to_qstring(font.name));
  // Qt accepts only point sizes above zero, so other sizes become 1.
  q.setPointSizeF(font.size > 0 ? font.size : 1);
  q.setBold(font.bold);
  return q;
}

QColor to_qcolor(Rgb color) { return QColor(color.r, color.g, color.b); }

Qt::Alignment to_qt_alignment(Alignment across, Qt::Alignment vertical) {
  switch (across) {
    case Alignment::right: return Qt::AlignRight | vertical;
    case Alignment::center: return Qt::AlignHCenter | vertical;
    case Alignment::left: break;
  }
  return Qt::AlignLeft | vertical;
}

namespace {
Rgb swapped(Rgb color, const std::vector<ColorSwap>& swaps) {
  for (const ColorSwap& s : swaps) {
    // The first matching swap wins and its result is not looked up again, so a pair of swaps can
    // exchange two colours.
    if (s.from == color) return s.to;
  }
  return color;
}
}  // namespace

void paint_canvas(QPainter& painter, const Canvas& canvas, const std::vector<ColorSwap>& swaps) {
  for (const DrawOp& op : canvas.ops()) {
    const QColor color = to_qcolor(swapped(op.color, swaps));
    switch (op.kind) {
      case DrawOp::Kind::fill_rect:
        painter.fillRect(QRect(op.rect.left, op.rect.top, op.rect.width, op.rect.height), color);
        break;
      case DrawOp::Kind::line:
        painter.setPen(color);
        painter.drawLine(op.rect.left, op.rect.top, op.rect.right(), op.rect.bottom());
        break;
      case DrawOp::Kind::text: {
        painter.setPen(color);
        const QFont font = to_qfont(op.font);
        painter.setFont(font);
        // drawText takes the baseline, so the ascent is added to the top of the rectangle.
        painter.drawText(QPoint(op.rect.left, op.rect.top + QFontMetrics(font).ascent()), to_qstring(op.text));
        break;
      }
      case DrawOp::Kind::picture: {
        if (!op.picture) break;
        painter.save();
        painter.setClipRect(QRect(op.rect.left, op.rect.top, op.source.width, op.source.height));
        // Set after the clip, which is in the outer coordinates. With rect.left 100 and
        // source.left 32 the shift is 68, so the picture's column 32 lands at 100.
        painter.translate(op.rect.left - op.source.left, op.rect.top - op.source.top);
        paint_canvas(painter, op.picture->drawing(), op.swaps);
        painter.restore();
        break;
      }
      case DrawOp::Kind::invert_rect:
        painter.save();
        // Difference with white turns each channel c into 255 - c, so 200 becomes 55 and a second
        // inversion restores it. The mode must not outlast this operation, hence the save and
        // restore.
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.fillRect(QRect(op.rect.left, op.rect.top, op.rect.width, op.rect.height), Qt::white);
        painter.restore();
        break;
    }
  }
}

}  // namespace brenvox::forms
