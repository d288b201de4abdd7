/*
 * Answers the program's requests for message boxes, input boxes, file choices and clipboard text
 * with Qt's dialogs and clipboard. Each dialog blocks its caller until the person has answered,
 * and the result is then turned back into the program's terms. Text goes in through to_qstring()
 * and comes back through from_qstring(), except for file paths. Nothing is kept between calls.
 */
#include "platform/forms/qt/qt_services.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include "platform/forms/qt/clipboard_keeper.h"
#include "platform/forms/qt/password_echo.h"
#include "platform/forms/qt/qt_text.h"
#include "platform/forms/qt/window_boxes.h"

namespace brenvox::forms {

namespace {

// The system's own texts of the buttons, in Italian, with their mnemonics.
struct ButtonSpec {
  MsgAnswer answer;
  // UTF-8, as show() decodes it with fromUtf8(). The letter after "&" is the mnemonic: "I&gnora"
  // answers to Alt+G.
  const char* text;
  QMessageBox::ButtonRole role;
};

constexpr ButtonSpec kOk{MsgAnswer::ok, "OK", QMessageBox::AcceptRole};
constexpr ButtonSpec kCancel{MsgAnswer::cancel, "Annulla", QMessageBox::RejectRole};
constexpr ButtonSpec kAbort{MsgAnswer::abort, "&Interrompi", QMessageBox::RejectRole};
constexpr ButtonSpec kRetry{MsgAnswer::retry, "&Riprova", QMessageBox::AcceptRole};
constexpr ButtonSpec kIgnore{MsgAnswer::ignore, "I&gnora", QMessageBox::AcceptRole};
constexpr ButtonSpec kYes{MsgAnswer::yes, "&S\u00ec", QMessageBox::YesRole};
constexpr ButtonSpec kNo{MsgAnswer::no, "&No", QMessageBox::NoRole};

// The order matters: a request's default_button is an index into this list, so 2 on a
// Yes/No/Cancel box means Cancel.
std::vector<ButtonSpec> buttons_of(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::ok_cancel: return {kOk, kCancel};
    case MsgButtons::abort_retry_ignore: return {kAbort, kRetry, kIgnore};
    case MsgButtons::yes_no_cancel: return {kYes, kNo, kCancel};
    case MsgButtons::yes_no: return {kYes, kNo};
    case MsgButtons::retry_cancel: return {kRetry, kCancel};
    case MsgButtons::ok: break;
  }
  return {kOk};
}

QMessageBox::Icon icon_of(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::error: return QMessageBox::Critical;
    case MsgIcon::question: return QMessageBox::Question;
    case MsgIcon::warning: return QMessageBox::Warning;
    case MsgIcon::information: return QMessageBox::Information;
    case MsgIcon::none: break;
  }
  return QMessageBox::NoIcon;
}

// A box that waits for an answer offers the close box only: window
// managers would add minimize and maximize. It takes the keys once shown.
void keep_dialog_boxes_only(QDialog& dialog) {
  // This replaces all the window's flags, and setWindowFlags() hides a visible widget, so it must
  // run before the dialog is shown.
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  offer_close_box_only(dialog);
  // The zero timer fires inside the dialog's own exec() loop, when there is a window to activate.
  // With the dialog as its context the call is dropped if the dialog is destroyed first, so the
  // captured reference never dangles.
  QTimer::singleShot(0, &dialog, [&dialog] { dialog.activateWindow(); });
}

}  // namespace

MsgAnswer QtMessageBoxes::show(const MessageBoxRequest& request) {
  QMessageBox box(icon_of(request.icon), to_qstring(request.title), to_qstring(request.text), QMessageBox::NoButton,
                  QApplication::activeWindow());
  keep_dialog_boxes_only(box);
  // specs and buttons stay parallel: index i names the same button in both, which the loops below
  // rely on to set the Esc button and to find the answer.
  const auto specs = buttons_of(request.buttons);
  std::vector<QPushButton*> buttons;
  for (const ButtonSpec& spec : specs) buttons.push_back(box.addButton(QString::fromUtf8(spec.text), spec.role));
  // An index past the end falls back to the first button: 2 on a Yes/No box selects Yes. A
  // negative one turns huge in the conversion and falls back too.
  const std::size_t preferred = std::size_t(request.default_button) < specs.size() ? std::size_t(request.default_button) : 0;
  box.setDefaultButton(buttons[preferred]);
  // Esc and the close box answer Cancel where there is one, OK on an OK box;
  // a Yes/No box needs an answer.
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (specs[i].answer == MsgAnswer::cancel || specs.size() == 1) box.setEscapeButton(buttons[i]);
  }
  box.exec();
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (box.clickedButton() == buttons[i]) return specs[i].answer;
  }
  // Reached when the box closed without any of its buttons being clicked.
  return default_answer(request);
}

std::string QtInputBoxes::ask(const InputBoxRequest& request) {
  QInputDialog dialog(QApplication::activeWindow());
  keep_dialog_boxes_only(dialog);
  dialog.setWindowTitle(to_qstring(request.title));
  dialog.setLabelText(to_qstring(request.prompt));
  dialog.setTextEchoMode(request.hide_typing ? QLineEdit::Password : QLineEdit::Normal);
  // Hidden typing shows as the forms' password fields show it.
  if (request.hide_typing) set_password_character_within(dialog, '*');
  dialog.setTextValue(to_qstring(request.default_text));
  dialog.setOkButtonText(QStringLiteral("OK"));
  dialog.setCancelButtonText(QStringLiteral("Annulla"));
  // Cancelling gives an empty string, so the caller cannot tell it from an empty text confirmed
  // with OK.
  return dialog.exec() == QDialog::Accepted ? from_qstring(dialog.textValue()) : std::string();
}

std::optional<std::string> QtFileDialogs::open_file(const FileDialogRequest& request) {
  QString path = QFileDialog::getOpenFileName(nullptr, to_qstring(request.title),
                                              QString::fromStdString(request.initial_folder));
  if (path.isEmpty()) return std::nullopt;
  // Going through from_qstring() would turn each character without a Windows-1252 code into "?",
  // and the path would no longer name the file.
  return path.toStdString();  // file names stay in the file system's own encoding
}

void QtFileDialogs::printer_setup() {
  // The desktop's printer choice; the programs neither set nor read it.
  QPrinter printer;
  QPrintDialog dialog(&printer, QApplication::activeWindow());
  dialog.exec();
}

std::optional<std::string> QtClipboard::get_text() {
  QString text = QApplication::clipboard()->text();
  // A null string means the clipboard offers no text; an empty string that is not null is returned
  // as an empty text.
  if (text.isNull()) return std::nullopt;
  return from_qstring(text);
}

bool QtClipboard::set_text(std::string_view text) { return put_text_on_clipboard(to_qstring(text)); }

bool QtClipboard::clear() {
  QApplication::clipboard()->clear();
  // QClipboard::clear() reports no result, so there is no failure to pass on.
  return true;
}

}  // namespace brenvox::forms
