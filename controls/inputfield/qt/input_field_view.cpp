#include "controls/inputfield/qt/input_field_view.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <utility>

#include "controls/inputfield/input_field.h"
#include "platform/forms/qt/qt_input.h"
#include "platform/forms/qt/qt_text.h"
#include "platform/forms/qt/views/standard_views.h"

namespace brenvox::fendrix {

namespace {

// The field's edit is the text box's own view; this view adds the
// description label and sends typed characters through the model, which
// upper-cases and completes them.
class InputFieldView : public forms::ControlView {
 public:
  InputFieldView(InputField& field, std::unique_ptr<forms::ControlView> edit, forms::QtBackend& backend)
      : ControlView(field, edit->widget(), backend), field_(field), edit_(std::move(edit)),
        label_(new QLabel(edit_->widget())) {
    label_->setAutoFillBackground(true);
    widget()->setAcceptDrops(false);  // dropped text would pass by the field's rules too
    // The text box's view has passed the edit to the model already.
    QObject::connect(static_cast<QLineEdit*>(widget()), &QLineEdit::textEdited, this, [this] {
      field_.note_person_edit(std::exchange(text_before_edit_, field_.text()));
    });
  }

  bool handles_key(const QKeyEvent& event) const override {
    // Characters, erasing and the clipboard are the model's own work, so
    // pasted text meets the field's rules; the line edit keeps moving and
    // selecting.
    if (event.key() == Qt::Key_Delete || event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Insert) {
      return false;
    }
    return forms::typed_character(event) == 0 && edit_->handles_key(event);
  }

  // The middle button's paste of the desktop's selection would pass by the
  // field's rules.
  bool mouse(QMouseEvent& event) override {
    return event.button() == Qt::MiddleButton || edit_->mouse(event);
  }

 protected:
  void sync() override {
    edit_->sync_if_changed();
    text_before_edit_ = field_.text();
    // The edit's text in ForeColor on BackColor, and the label alike.
    QPalette palette = widget()->palette();
    const forms::Rgb back = field_.back_color();
    const forms::Rgb fore = field_.fore_color();
    palette.setColor(QPalette::Base, QColor(back.r, back.g, back.b));
    palette.setColor(QPalette::Window, QColor(back.r, back.g, back.b));
    palette.setColor(QPalette::Text, QColor(fore.r, fore.g, fore.b));
    palette.setColor(QPalette::WindowText, QColor(fore.r, fore.g, fore.b));
    widget()->setPalette(palette);
    label_->setPalette(palette);
    const int left = forms::twips_to_pixels(field_.decode_label_left());
    const int width = widget()->width();
    label_->setGeometry(left, 0, std::max(0, width - left), widget()->height());
    label_->setFont(widget()->font());
    label_->setText(forms::to_qstring(field_.decode_text()));
    label_->setVisible(left < width);
  }

 private:
  InputField& field_;
  std::unique_ptr<forms::ControlView> edit_;
  QLabel* label_;
  std::string text_before_edit_;
};

}  // namespace

void add_input_field_view(forms::ControlViews& views) {
  views.add(typeid(InputField), [](forms::Control& control, QWidget* parent, forms::QtBackend& backend) {
    auto edit = forms::make_text_box_view(control, parent, backend);
    return std::unique_ptr<forms::ControlView>(
        std::make_unique<InputFieldView>(static_cast<InputField&>(control), std::move(edit), backend));
  });
}

}  // namespace brenvox::fendrix
