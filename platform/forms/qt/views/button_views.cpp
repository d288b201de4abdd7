// Command buttons, check boxes and option buttons as Qt's buttons: the
// widget draws its focus mark (and a command button its default frame),
// presses on Space and on its "&" mnemonic, and every click it makes, by
// mouse or keyboard, takes the model's path of a click, which sets the value.
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "platform/forms/application.h"
#include "platform/forms/choice_buttons.h"
#include "platform/forms/qt/qt_backend.h"
#include "platform/forms/qt/qt_input.h"
#include "platform/forms/qt/qt_text.h"
#include "platform/forms/qt/text_fit.h"
#include "platform/forms/qt/views/standard_views.h"

namespace brenvox::forms {

namespace {

// Room the button's bevel and focus mark take around the caption, pixels.
constexpr int kBevel = 6;

// What every button shares: a click of the widget is the model's click.
class PressableView : public ControlView {
 public:
  PressableView(Control& control, QAbstractButton* button, QtBackend& backend)
      : ControlView(control, button, backend), button_(button) {
    QObject::connect(button_, &QAbstractButton::clicked, this, [this] {
      backend_.app().click(this->control());
      backend_.after_input();
    });
  }

  bool handles_key(const QKeyEvent& event) const override {
    return event.key() == Qt::Key_Space && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  }

  bool mouse(QMouseEvent& event) override {
    if (event.type() == QEvent::MouseMove) return ControlView::mouse(event);
    return false;  // the button presses itself and reports a click
  }

 protected:
  void show_caption(const std::string& caption, int indicator) {
    const QString text = to_qstring(caption);
    button_->setText(text);
    const QSize room = button_->size() - QSize(2 * kBevel + indicator, 2 * kBevel);
    button_->setFont(font_to_fit(button_->font(), text, room, Qt::TextShowMnemonic));
  }
  QAbstractButton* button_;
};

class CommandButtonView : public PressableView {
 public:
  CommandButtonView(CommandButton& button, QPushButton* push, QtBackend& backend)
      : PressableView(button, push, backend), model_(button), push_(push) {
    push_->setAutoDefault(false);
  }

 protected:
  void sync() override {
    ControlView::sync();
    push_->setDefault(model_.is_default());
    show_caption(model_.caption(), 0);
  }

 private:
  CommandButton& model_;
  QPushButton* push_;
};

// Check boxes and option buttons: the tick follows the model's value.
class ChoiceView : public PressableView {
 public:
  ChoiceView(ChoiceButton& model, QAbstractButton* button, QtBackend& backend)
      : PressableView(model, button, backend), model_(model) {
    button->setCheckable(true);
    // The model clears the other options of a container itself.
    button->setAutoExclusive(false);
  }

 protected:
  void sync() override {
    ControlView::sync();
    const QSignalBlocker block(button_);
    button_->setChecked(model_.value());
    const int indicator = button_->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    show_caption(model_.caption(), indicator);
  }

 private:
  ChoiceButton& model_;
};

}  // namespace

std::unique_ptr<ControlView> make_button_view(Control& control, QWidget* parent, QtBackend& backend) {
  return std::make_unique<CommandButtonView>(static_cast<CommandButton&>(control), new QPushButton(parent), backend);
}

std::unique_ptr<ControlView> make_check_box_view(Control& control, QWidget* parent, QtBackend& backend) {
  return std::make_unique<ChoiceView>(static_cast<CheckBox&>(control), new QCheckBox(parent), backend);
}

std::unique_ptr<ControlView> make_option_button_view(Control& control, QWidget* parent, QtBackend& backend) {
  return std::make_unique<ChoiceView>(static_cast<OptionButton&>(control), new QRadioButton(parent), backend);
}

}  // namespace brenvox::forms
