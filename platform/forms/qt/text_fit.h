// Texts that fit their box: the models' boxes are sized in twips for the
// system's font, and the desktop's fonts are often wider, so a caption that
// would be clipped is drawn a little smaller instead.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>

namespace brenvox::forms {

// The font, made smaller in half points (down to three quarters of its
// size) until the text fits the box; `flags` are Qt's text flags (word
// wrap, mnemonics). A text that never fits keeps the smallest size.
QFont font_to_fit(const QFont& font, const QString& text, QSize box, int flags);

}  // namespace brenvox::forms
