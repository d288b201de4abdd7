// The tool bar of buttons, with the pictures of its image list, and the
// scroll bar: each widget reports what a person did with it (a button
// chosen, a new position) to the model.
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <QScrollBar>
#include <QToolBar>

#include "platform/forms/application.h"
#include "platform/forms/bars.h"
#include "platform/forms/qt/canvas_painter.h"
#include "platform/forms/qt/qt_backend.h"
#include "platform/forms/qt/qt_text.h"
#include "platform/forms/qt/views/standard_views.h"

namespace brenvox::forms {

namespace {

// A button's picture; off, it is grey and faint, whatever its colours.
QIcon bar_icon_of(const Picture& picture) {
  QImage image(std::max(1, picture.width()), std::max(1, picture.height()), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    paint_canvas(painter, picture.drawing());
  }
  QImage faint = image;
  for (int y = 0; y < faint.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(faint.scanLine(y));
    for (int x = 0; x < faint.width(); ++x) {
      const int grey = 128 + qGray(row[x]) / 2;
      row[x] = qRgba(grey, grey, grey, qAlpha(row[x]) * 2 / 5);
    }
  }
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
  icon.addPixmap(QPixmap::fromImage(faint), QIcon::Disabled);
  return icon;
}

QIcon blank_icon(QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  return QIcon(pixmap);
}

class ToolbarView : public ControlView {
 public:
  ToolbarView(Toolbar& bar, QToolBar* tools, QtBackend& backend) : ControlView(bar, tools, backend), bar_(bar), tools_(tools) {
  }

 protected:
  void sync() override {
    ControlView::sync();
    tools_->clear();
    for (int i = 1; i <= bar_.count(); ++i) {
      const ToolButton& b = bar_.button(i);
      if (b.separator) {
        tools_->addSeparator();
        continue;
      }
      // A button shows its picture, its caption when it has none, and is
      // blank without either: its key names it for the program only.
      QAction* action = tools_->addAction(to_qstring(b.caption));
      action->setObjectName(to_qstring(b.key));
      const ImageList* images = bar_.image_list();
      const auto picture = images ? images->image(b.image) : nullptr;
      if (picture) {
        action->setIcon(bar_icon_of(*picture));
      } else if (b.caption.empty()) {
        action->setIcon(blank_icon(tools_->iconSize()));
      }
      action->setToolTip(to_qstring(b.tooltip));
      action->setEnabled(b.enabled);
      action->setVisible(b.visible);
      QObject::connect(action, &QAction::triggered, this, [this, i] {
        bar_.click_button(i);
        backend_.after_input();
      });
    }
  }

 private:
  Toolbar& bar_;
  QToolBar* tools_;
};

class ScrollBarView : public ControlView {
 public:
  ScrollBarView(ScrollBar& bar, QScrollBar* slider, QtBackend& backend)
      : ControlView(bar, slider, backend), bar_(bar), slider_(slider) {
    QObject::connect(slider_, &QScrollBar::valueChanged, this, [this](int value) {
      if (value == bar_.value()) return;
      bar_.set_value(value);
      if (bar_.on_scroll) bar_.on_scroll();
      backend_.after_input();
    });
  }

  bool mouse(QMouseEvent&) override { return false; }  // the bar moves itself

 protected:
  void sync() override {
    ControlView::sync();
    const QSignalBlocker block(slider_);
    slider_->setRange(bar_.min(), bar_.max());
    slider_->setSingleStep(bar_.small_change());
    slider_->setPageStep(bar_.large_change());
    slider_->setValue(bar_.value());
  }

 private:
  ScrollBar& bar_;
  QScrollBar* slider_;
};

}  // namespace

std::unique_ptr<ControlView> make_toolbar_view(Control& control, QWidget* parent, QtBackend& backend) {
  return std::make_unique<ToolbarView>(static_cast<Toolbar&>(control), new QToolBar(parent), backend);
}

std::unique_ptr<ControlView> make_scroll_bar_view(Control& control, QWidget* parent, QtBackend& backend) {
  return std::make_unique<ScrollBarView>(static_cast<ScrollBar&>(control), new QScrollBar(Qt::Vertical, parent),
                                         backend);
}

}  // namespace brenvox::forms
