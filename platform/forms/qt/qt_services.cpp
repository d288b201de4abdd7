#include "platform/forms/qt/qt_services.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "platform/forms/qt/qt_text.h"

namespace brenvox::forms {

namespace {

struct ButtonSpec {
  MsgAnswer answer;
  QMessageBox::StandardButton button;
};

std::vector<ButtonSpec> buttons_of(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::ok_cancel: return {{MsgAnswer::ok, QMessageBox::Ok}, {MsgAnswer::cancel, QMessageBox::Cancel}};
    case MsgButtons::abort_retry_ignore:
      return {{MsgAnswer::abort, QMessageBox::Abort}, {MsgAnswer::retry, QMessageBox::Retry},
              {MsgAnswer::ignore, QMessageBox::Ignore}};
    case MsgButtons::yes_no_cancel:
      return {{MsgAnswer::yes, QMessageBox::Yes}, {MsgAnswer::no, QMessageBox::No},
              {MsgAnswer::cancel, QMessageBox::Cancel}};
    case MsgButtons::yes_no: return {{MsgAnswer::yes, QMessageBox::Yes}, {MsgAnswer::no, QMessageBox::No}};
    case MsgButtons::retry_cancel:
      return {{MsgAnswer::retry, QMessageBox::Retry}, {MsgAnswer::cancel, QMessageBox::Cancel}};
    case MsgButtons::ok: break;
  }
  return {{MsgAnswer::ok, QMessageBox::Ok}};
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

}  // namespace

MsgAnswer QtMessageBoxes::show(const MessageBoxRequest& request) {
  QMessageBox box(icon_of(request.icon), to_qstring(request.title), to_qstring(request.text));
  const auto specs = buttons_of(request.buttons);
  for (const ButtonSpec& spec : specs) box.addButton(spec.button);
  const ButtonSpec& preferred = std::size_t(request.default_button) < specs.size()
                                    ? specs[std::size_t(request.default_button)]
                                    : specs[0];
  box.setDefaultButton(preferred.button);
  // Esc and the close box answer Cancel where there is one, OK on an OK box.
  for (const ButtonSpec& spec : specs) {
    if (spec.answer == MsgAnswer::cancel || specs.size() == 1) box.setEscapeButton(spec.button);
  }
  const auto chosen = QMessageBox::StandardButton(box.exec());
  for (const ButtonSpec& spec : specs) {
    if (spec.button == chosen) return spec.answer;
  }
  return default_answer(request);
}

std::string QtInputBoxes::ask(const InputBoxRequest& request) {
  bool ok = false;
  QString text = QInputDialog::getText(nullptr, to_qstring(request.title), to_qstring(request.prompt),
                                       request.hide_typing ? QLineEdit::Password : QLineEdit::Normal,
                                       to_qstring(request.default_text), &ok);
  return ok ? from_qstring(text) : std::string();
}

std::optional<std::string> QtFileDialogs::open_file(const FileDialogRequest& request) {
  QString path = QFileDialog::getOpenFileName(nullptr, to_qstring(request.title),
                                              QString::fromStdString(request.initial_folder));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();  // file names stay in the file system's own encoding
}

std::optional<std::string> QtClipboard::get_text() {
  QString text = QApplication::clipboard()->text();
  if (text.isNull()) return std::nullopt;
  return from_qstring(text);
}

bool QtClipboard::set_text(std::string_view text) {
  QApplication::clipboard()->setText(to_qstring(text));
  return true;
}

bool QtClipboard::clear() {
  QApplication::clipboard()->clear();
  return true;
}

}  // namespace brenvox::forms
