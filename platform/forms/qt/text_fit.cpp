/*
 * Measures a text with a font's metrics and, when it overflows its box, retries smaller sizes
 * until one fits.
 */
#include "platform/forms/qt/text_fit.h"

#include <QFontMetrics>

namespace brenvox::forms {

namespace {
constexpr double kSmallestShare = 0.75;
constexpr double kStep = 0.5;

bool fits(const QFont& font, const QString& text, QSize box, int flags) {
  // The tall rectangle lets wrapped lines run on downwards, so the height is judged afterwards.
  const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, box.width(), 100000), flags, text);
  return needed.width() <= box.width() && needed.height() <= box.height();
}
}  // namespace

QFont font_to_fit(const QFont& font, const QString& text, QSize box, int flags) {
  if (text.isEmpty() || box.isEmpty() || fits(font, text, box, flags)) return font;
  QFont smaller = font;
  const double smallest = font.pointSizeF() * kSmallestShare;
  // A 10 point font tries 9.5, 9, 8.5, 8 and 7.5.
  for (double size = font.pointSizeF() - kStep; size >= smallest; size -= kStep) {
    smaller.setPointSizeF(size);
    if (fits(smaller, text, box, flags)) return smaller;
  }
  return smaller;
}

}  // namespace brenvox::forms
