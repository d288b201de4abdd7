// A rich text box as a read-only QPlainTextEdit: lines wrap at the box's
// width and a person scrolls and selects them; a press of the mouse is the
// model's click.
#include <QMouseEvent>
#include <QPlainTextEdit>

#include "platform/forms/application.h"
#include "platform/forms/qt/canvas_painter.h"
#include "platform/forms/qt/qt_backend.h"
#include "platform/forms/qt/qt_text.h"
#include "platform/forms/qt/views/standard_views.h"
#include "platform/forms/rich_text_box.h"

namespace brenvox::forms {

namespace {

class RichTextBoxView : public ControlView {
 public:
  RichTextBoxView(RichTextBox& box, QPlainTextEdit* edit, QtBackend& backend)
      : ControlView(box, edit, backend), box_(box), edit_(edit) {
    edit_->setReadOnly(true);
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  }

  bool mouse(QMouseEvent& event) override {
    if (event.type() != QEvent::MouseButtonPress) return ControlView::mouse(event);
    const auto [x, y] = model_point(event.position().toPoint());
    backend_.app().click(control(), MouseButton::left, x, y);
    backend_.after_input();
    return false;
  }

 protected:
  void sync() override {
    ControlView::sync();
    const QString text = to_qstring(box_.text());
    if (edit_->toPlainText() != text) edit_->setPlainText(text);
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Text, to_qcolor(box_.fore_color()));
    edit_->setPalette(palette);
  }

 private:
  RichTextBox& box_;
  QPlainTextEdit* edit_;
};

}  // namespace

std::unique_ptr<ControlView> make_rich_text_box_view(Control& control, QWidget* parent, QtBackend& backend) {
  return std::make_unique<RichTextBoxView>(static_cast<RichTextBox&>(control), new QPlainTextEdit(parent), backend);
}

}  // namespace brenvox::forms
