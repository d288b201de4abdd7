// The forms' password character on Qt's line edits (see password_echo.h).
#include "platform/forms/qt/password_echo.h"

#include <QLineEdit>
#include <string>

#include "platform/forms/qt/qt_text.h"

namespace brenvox::forms {

namespace {

// The style sheet that makes a line edit draw `shown` for each character.
QString password_style(char shown) {
  const QString unicode = to_qstring(std::string(1, shown));
  const int code = unicode.isEmpty() ? 0 : unicode[0].unicode();
  return QStringLiteral("QLineEdit { lineedit-password-character: %1 }").arg(code);
}

}  // namespace

void set_password_character(QLineEdit& edit, char shown) {
  const auto echo = shown ? QLineEdit::Password : QLineEdit::Normal;
  const QString style = shown ? password_style(shown) : QString();
  if (edit.styleSheet() != style) edit.setStyleSheet(style);
  if (edit.echoMode() != echo) edit.setEchoMode(echo);
}

void set_password_character_within(QWidget& dialog, char shown) { dialog.setStyleSheet(password_style(shown)); }

}  // namespace brenvox::forms
