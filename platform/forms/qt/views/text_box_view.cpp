// A text box as a QLineEdit, which edits by itself: the clipboard, undo,
// selection by keys and mouse, and its standard context menu. The program's
// key filters run first; every edit the widget makes reaches the model at
// once, and the model's own changes come back to the widget.
#include <QContextMenuEvent>
#include <algorithm>
#include <QLineEdit>
#include <QMouseEvent>

#include "platform/forms/application.h"
#include "platform/forms/qt/password_echo.h"
#include "platform/forms/qt/qt_backend.h"
#include "platform/forms/qt/qt_text.h"
#include "platform/forms/qt/views/standard_views.h"
#include "platform/forms/text_box.h"

namespace brenvox::forms {

namespace {

// A line edit's own length when the model sets none.
constexpr int kNoLimit = 32767;

class TextBoxView : public ControlView {
 public:
  TextBoxView(TextBox& box, QLineEdit* edit, QtBackend& backend)
      : ControlView(box, edit, backend), box_(box), edit_(edit) {
    QObject::connect(edit_, &QLineEdit::textEdited, this, [this] {
      const auto [start, length] = widget_selection();
      box_.edited_by_person(from_qstring(edit_->text()), start, length);
      backend_.after_input();
    });
    auto selection_moved = [this] {
      const auto [start, length] = widget_selection();
      if (start == box_.sel_start() && length == box_.sel_length()) return;
      box_.set_sel_start(start);
      box_.set_sel_length(length);
    };
    QObject::connect(edit_, &QLineEdit::selectionChanged, this, selection_moved);
    QObject::connect(edit_, &QLineEdit::cursorPositionChanged, this, selection_moved);
    edit_->installEventFilter(this);
  }

  bool handles_key(const QKeyEvent&) const override { return true; }

  bool mouse(QMouseEvent& event) override {
    if (event.type() == QEvent::MouseMove) return ControlView::mouse(event);
    const auto [x, y] = model_point(event.position().toPoint());
    if (event.type() == QEvent::MouseButtonPress) {
      if (event.button() == Qt::RightButton) note_right_press();
      backend_.app().click(control(), mouse_button_of(event), x, y);
      backend_.after_input();
      // A field that kept the focus (its text was refused) keeps the caret too.
      if (event.button() == Qt::LeftButton && control().form().focused() != &control()) return true;
    } else if (event.type() == QEvent::MouseButtonDblClick && event.button() == Qt::LeftButton) {
      backend_.app().second_click(control(), x, y);
      backend_.after_input();
    }
    return false;  // the line edit places its caret and selects
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The program's own menu for that click stands in for the standard one.
    return event->type() == QEvent::ContextMenu && !standard_context_menu_wanted();
  }

  void sync() override {
    ControlView::sync();
    const QSignalBlocker block(edit_);
    const QString text = to_qstring(box_.text());
    // The limit holds typing back but never cuts text set by code, as the
    // system's edits do (a field shows a display text longer than its limit).
    // Each of these setters would reset the undo history when called alike.
    const int limit = box_.max_length() > 0 ? std::max(box_.max_length(), int(text.size())) : kNoLimit;
    if (edit_->maxLength() != limit) edit_->setMaxLength(limit);
    // Text set by code starts a fresh undo history, as the system's edits do.
    if (edit_->text() != text) edit_->setText(text);
    if (edit_->isReadOnly() != box_.locked()) edit_->setReadOnly(box_.locked());
    set_password_character(*edit_, box_.password_char());
    if (widget_selection() != std::pair{box_.sel_start(), box_.sel_length()}) {
      if (box_.sel_length() > 0) {
        edit_->setSelection(box_.sel_start(), box_.sel_length());
      } else {
        edit_->setCursorPosition(box_.sel_start());
      }
    }
  }

 private:
  static MouseButton mouse_button_of(const QMouseEvent& event) {
    return event.button() == Qt::RightButton ? MouseButton::right : MouseButton::left;
  }

  std::pair<int, int> widget_selection() const {
    if (!edit_->hasSelectedText()) return {edit_->cursorPosition(), 0};
    return {edit_->selectionStart(), int(edit_->selectionLength())};
  }

  TextBox& box_;
  QLineEdit* edit_;
};

}  // namespace

std::unique_ptr<ControlView> make_text_box_view(Control& control, QWidget* parent, QtBackend& backend) {
  return std::make_unique<TextBoxView>(static_cast<TextBox&>(control), new QLineEdit(parent), backend);
}

}  // namespace brenvox::forms
