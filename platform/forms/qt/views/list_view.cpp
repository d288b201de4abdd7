// A list box as a QListWidget. The widget moves the selection with the
// arrows, Page Up and Down, Home and End, finds items by their first
// letters and ticks with Space; each move reaches the model, which raises
// Click as the system's lists do. Mouse clicks take the model's path.
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>

#include "platform/forms/application.h"
#include "platform/forms/list_box.h"
#include "platform/forms/qt/qt_backend.h"
#include "platform/forms/qt/qt_input.h"
#include "platform/forms/qt/qt_text.h"
#include "platform/forms/qt/views/standard_views.h"

namespace brenvox::forms {

namespace {

class ListView : public ControlView {
 public:
  ListView(ListBox& list, QListWidget* widget, QtBackend& backend)
      : ControlView(list, widget, backend), list_(list), items_(widget) {
    items_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    items_->viewport()->setMouseTracking(true);
    QObject::connect(items_, &QListWidget::currentRowChanged, this, [this](int row) {
      if (row == list_.list_index()) return;
      list_.set_list_index(row);
      backend_.after_input();
    });
    QObject::connect(items_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int top) {
      if (top != list_.top_index()) list_.set_top_index(top);
    });
    QObject::connect(items_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
      const int row = items_->row(item);
      if ((item->checkState() == Qt::Checked) == list_.checked(row)) return;
      list_.person_tick(row);
      backend_.after_input();
    });
  }

  QWidget* mouse_surface() const override { return items_->viewport(); }

  bool handles_key(const QKeyEvent& event) const override {
    // Ctrl and Alt keys stay the program's (a copy of its own, a mnemonic).
    return !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  }

  bool mouse(QMouseEvent& event) override {
    Application& app = backend_.app();
    const int row = items_->indexAt(event.position().toPoint()).row();
    const int y = row < 0 ? -1 : (row - list_.top_index()) * kListItemHeight + 1;
    const MouseButton button = mouse_button(event);
    switch (event.type()) {
      case QEvent::MouseButtonPress: app.click(list_, button, 0, y); break;
      case QEvent::MouseButtonDblClick: app.second_click(list_, 0, y); break;
      case QEvent::MouseMove: app.mouse_move(list_, button, shift_mask(event.modifiers()), 0, y); break;
      default: break;
    }
    backend_.after_input();
    return event.type() != QEvent::MouseMove;
  }

 protected:
  void sync() override {
    ControlView::sync();
    const QSignalBlocker block(items_);
    const QSignalBlocker block_bar(items_->verticalScrollBar());
    if (!shown_revision_ || *shown_revision_ != list_.items_revision()) {
      shown_revision_ = list_.items_revision();
      items_->clear();
      for (int i = 0; i < list_.list_count(); ++i) items_->addItem(to_qstring(list_.list(i)));
    }
    for (int i = 0; i < list_.list_count(); ++i) {
      QListWidgetItem* item = items_->item(i);
      if (list_.check_style()) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(list_.checked(i) ? Qt::Checked : Qt::Unchecked);
      }
    }
    items_->setCurrentRow(list_.list_index());
    items_->verticalScrollBar()->setValue(list_.top_index());
  }

 private:
  ListBox& list_;
  QListWidget* items_;
  std::optional<std::uint64_t> shown_revision_;
};

}  // namespace

std::unique_ptr<ControlView> make_list_view(Control& control, QWidget* parent, QtBackend& backend) {
  return std::make_unique<ListView>(static_cast<ListBox&>(control), new QListWidget(parent), backend);
}

}  // namespace brenvox::forms
