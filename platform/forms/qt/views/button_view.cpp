// A command button as a QPushButton: the widget draws its focus mark and
// its default frame, clicks on Space and on its "&" mnemonic, and every
// click it makes, by mouse or keyboard, takes the model's path of a click.
#include <QKeyEvent>
#include <QPushButton>

#include "platform/forms/application.h"
#include "platform/forms/qt/qt_backend.h"
#include "platform/forms/qt/qt_input.h"
#include "platform/forms/qt/qt_text.h"
#include "platform/forms/qt/text_fit.h"
#include "platform/forms/qt/views/standard_views.h"

namespace brenvox::forms {

namespace {

// Room the button's bevel and focus mark take around the caption, pixels.
constexpr int kBevel = 6;

class ButtonView : public ControlView {
 public:
  ButtonView(CommandButton& button, QPushButton* push, QtBackend& backend)
      : ControlView(button, push, backend), button_(button), push_(push) {
    push_->setAutoDefault(false);
    QObject::connect(push_, &QPushButton::clicked, this, [this] {
      backend_.app().click(button_);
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
  void sync() override {
    ControlView::sync();
    const QString caption = to_qstring(button_.caption());
    push_->setText(caption);
    push_->setDefault(button_.is_default());
    const QSize room = push_->size() - QSize(2 * kBevel, 2 * kBevel);
    push_->setFont(font_to_fit(push_->font(), caption, room, Qt::TextShowMnemonic));
  }

 private:
  CommandButton& button_;
  QPushButton* push_;
};

}  // namespace

std::unique_ptr<ControlView> make_button_view(Control& control, QWidget* parent, QtBackend& backend) {
  return std::make_unique<ButtonView>(static_cast<CommandButton&>(control), new QPushButton(parent), backend);
}

}  // namespace brenvox::forms
