// The controls that show something and take no keys: labels (whose "&"
// mnemonic focuses the next control in tab order), frames, lines and
// rectangles, the status bar and picture boxes, which paint their canvas.
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "platform/forms/application.h"
#include "platform/forms/bars.h"
#include "platform/forms/form.h"
#include "platform/forms/menu.h"
#include "platform/forms/qt/canvas_painter.h"
#include "platform/forms/qt/qt_backend.h"
#include "platform/forms/qt/qt_input.h"
#include "platform/forms/qt/qt_text.h"
#include "platform/forms/qt/text_fit.h"
#include "platform/forms/qt/views/standard_views.h"

namespace brenvox::forms {

namespace {

// Labels are aligned at the top whatever their side. Left leaves the switch and shares the final
// return, which also catches a value outside the enumeration.
Qt::Alignment alignment_of(Alignment a) {
  switch (a) {
    case Alignment::right: return Qt::AlignRight | Qt::AlignTop;
    case Alignment::center: return Qt::AlignHCenter | Qt::AlignTop;
    case Alignment::left: break;
  }
  return Qt::AlignLeft | Qt::AlignTop;
}

// "&&" stands for one "&"; a single "&" marks the mnemonic.
bool has_mnemonic(const std::string& caption) {
  // In "A && &B" the first "&" sees its twin and the extra step passes over both, then the "&"
  // before B answers true. A lone "&" at the very end has no letter to mark and does not count.
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (i + 1 < caption.size() && caption[i + 1] != '&') return true;
    ++i;
  }
  return false;
}

// Keeps a QLabel in step with its model. The buddy is settled first, because both the text shown
// and the way it is measured depend on whether there is one.
class LabelView : public ControlView {
 public:
  LabelView(Label& label, QLabel* widget, QtBackend& backend)
      : ControlView(label, widget, backend), label_(label), text_(widget) {
    text_->setWordWrap(true);
  }

 protected:
  void sync() override {
    ControlView::sync();
    QWidget* buddy = nullptr;
    if (has_mnemonic(label_.caption())) {
      // The buddy stays null when no control follows in tab order, and the caption is then treated
      // like one without a mnemonic.
      if (Control* next = label_.form().next_in_tab_order(&label_, false)) buddy = backend_.widget_of(*next);
    }
    // Set even when null, so that a buddy from an earlier sync is dropped once the caption loses
    // its mnemonic.
    text_->setBuddy(buddy);
    // Without a buddy Qt would show the "&" itself.
    const std::string caption = buddy ? label_.caption() : without_mnemonic(label_.caption());
    text_->setText(to_qstring(caption));
    // Left to itself, QLabel guesses the format and would render a caption that looks like markup
    // as rich text.
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(alignment_of(label_.alignment()));
    text_->setFrameShape(label_.border() ? QFrame::Box : QFrame::NoFrame);
    // The back colour set below in the palette is filled in only while this is on, which is how a
    // transparent label lets its parent show through.
    text_->setAutoFillBackground(!label_.transparent());
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, to_qcolor(label_.fore_color()));
    palette.setColor(QPalette::Window, to_qcolor(label_.back_color()));
    text_->setPalette(palette);
    // The frame takes room on both sides: one 1 pixel wide leaves the text 2 pixels less in width
    // and in height.
    const int frame = label_.border() ? 2 * text_->frameWidth() : 0;
    // Comes after the text and frame are set, since it reads both. The flags repeat how the label
    // draws: wrapped, and with the "&" hidden only when a buddy makes it a mnemonic.
    text_->setFont(font_to_fit(text_->font(), text_->text(), text_->size() - QSize(frame, frame),
                               Qt::TextWordWrap | (buddy ? Qt::TextShowMnemonic : 0)));
  }

 private:
  Label& label_;
  QLabel* text_;
};

class FrameView : public ControlView {
 public:
  FrameView(Frame& frame, QGroupBox* box, QtBackend& backend) : ControlView(frame, box, backend), frame_(frame), box_(box) {}

 protected:
  void sync() override {
    ControlView::sync();
    box_->setTitle(to_qstring(frame_.caption()));
  }

 private:
  Frame& frame_;
  QGroupBox* box_;
};

class ShapeView : public ControlView {
 public:
  ShapeView(Shape& shape, QFrame* frame, QtBackend& backend) : ControlView(shape, frame, backend), shape_(shape) {
    frame->setFrameShape(QFrame::Box);
    // Presses and moves over the shape go to whatever lies beneath it, so a rectangle drawn around
    // other controls does not block them.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void sync() override {
    ControlView::sync();
    // A width of 2 in pure red gives "border: 2px solid #ff0000".
    widget()->setStyleSheet(QString("border: %1px solid %2")
                                .arg(shape_.border_width())
                                .arg(to_qcolor(shape_.fore_color()).name()));
  }

 private:
  Shape& shape_;
};

class StatusBarView : public ControlView {
 public:
  StatusBarView(StatusBar& bar, QLabel* text, QtBackend& backend) : ControlView(bar, text, backend), bar_(bar), text_(text) {}

 protected:
  void sync() override {
    ControlView::sync();
    QString text;
    // Panels count from 1, and the divider goes before each one but the first: "Ready" and "Page
    // 2" become "Ready  |  Page 2". No panels leave the text empty.
    for (int i = 1; i <= bar_.panel_count(); ++i) text += (i > 1 ? "  |  " : "") + to_qstring(bar_.panel(i));
    text_->setText(text);
  }

 private:
  StatusBar& bar_;
  QLabel* text_;
};

// A picture box: background colour, its picture, then its canvas.
class PictureWidget : public QWidget {
 public:
  PictureWidget(PictureBox& box, QWidget* parent) : QWidget(parent), box_(box) {}

 protected:
  // Later layers cover earlier ones, so the order matters: the canvas lies over the picture, and
  // the border comes last so that neither can hide it.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), to_qcolor(box_.back_color()));
    if (const auto& picture = box_.picture()) paint_canvas(painter, picture->drawing());
    paint_canvas(painter, box_.canvas());
    if (box_.border()) {
      painter.setPen(Qt::darkGray);
      // A one pixel pen draws a rectangle's right and bottom edges just past its size, so it is
      // shrunk by one to keep them inside the widget.
      painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
  }

 private:
  PictureBox& box_;
};

// Passes the pointer to the model in the widget's own pixels and repaints the PictureWidget after
// each sync.
class PictureView : public ControlView {
 public:
  PictureView(PictureBox& box, QWidget* widget, QtBackend& backend) : ControlView(box, widget, backend), box_(box) {}

  // Picture boxes work in pixels; a click is made on the release inside.
  bool mouse(QMouseEvent& event) override {
    Application& app = backend_.app();
    const QPoint at = event.position().toPoint();
    const MouseButton button = mouse_button(event);
    const int shift = shift_mask(event.modifiers());
    switch (event.type()) {
      case QEvent::MouseButtonPress: app.mouse_down(box_, button, shift, at.x(), at.y()); break;
      case QEvent::MouseMove: app.mouse_move(box_, button, shift, at.x(), at.y()); break;
      case QEvent::MouseButtonRelease:
        app.mouse_up(box_, button, shift, at.x(), at.y());
        // The model hears of the release before the click. A left press dragged out and let go
        // outside the box still ends in mouse_up but makes no click.
        if (button == MouseButton::left && widget()->rect().contains(at)) box_.person_click(at.x(), at.y());
        break;
      default: break;
    }
    backend_.after_input();
    return true;
  }

 protected:
  void sync() override {
    const QRect box(twips_to_pixels(box_.bounds().left), twips_to_pixels(box_.bounds().top),
                    twips_to_pixels(box_.bounds().width), twips_to_pixels(box_.bounds().height));
    // A docked box skips the base class's sync, so its visibility, enabled state and height are
    // set here; of the model's bounds only the height is used.
    if (box_.dock() == Dock::none) {
      ControlView::sync();
    } else {
      // A docked box takes the width its layout gives it.
      widget()->setVisible(box_.visible());
      widget()->setEnabled(box_.enabled());
      widget()->setFixedHeight(box.height());
    }
    // Qt cannot tell that the model's picture or canvas changed, so a repaint is asked for each
    // time.
    widget()->update();
  }

 private:
  PictureBox& box_;
};

}  // namespace

// The cast is unchecked here and in the functions below: the caller must pass a control of the
// matching type.
std::unique_ptr<ControlView> make_label_view(Control& control, QWidget* parent, QtBackend& backend) {
  return std::make_unique<LabelView>(static_cast<Label&>(control), new QLabel(parent), backend);
}

std::unique_ptr<ControlView> make_frame_view(Control& control, QWidget* parent, QtBackend& backend) {
  return std::make_unique<FrameView>(static_cast<Frame&>(control), new QGroupBox(parent), backend);
}

std::unique_ptr<ControlView> make_shape_view(Control& control, QWidget* parent, QtBackend& backend) {
  return std::make_unique<ShapeView>(static_cast<Shape&>(control), new QFrame(parent), backend);
}

std::unique_ptr<ControlView> make_status_bar_view(Control& control, QWidget* parent, QtBackend& backend) {
  return std::make_unique<StatusBarView>(static_cast<StatusBar&>(control), new QLabel(parent), backend);
}

// The widget paints from the same model that the view reports to, and both keep a reference, so
// the control must outlive them.
std::unique_ptr<ControlView> make_picture_view(Control& control, QWidget* parent, QtBackend& backend) {
  auto& box = static_cast<PictureBox&>(control);
  return std::make_unique<PictureView>(box, new PictureWidget(box, parent), backend);
}

}  // namespace brenvox::forms
