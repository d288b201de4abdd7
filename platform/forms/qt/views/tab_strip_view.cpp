// Tabbed pages as a QTabBar above a framed page area that holds the pages'
// controls; the bar changes pages with the mouse, Ctrl+Tab and its "&"
// mnemonics, and the model shows the chosen page's controls.
#include <QFrame>
#include <QMouseEvent>
#include <QTabBar>

#include "platform/forms/application.h"
#include "platform/forms/qt/qt_backend.h"
#include "platform/forms/qt/qt_text.h"
#include "platform/forms/qt/views/standard_views.h"
#include "platform/forms/tab_strip.h"

namespace brenvox::forms {

namespace {

class TabStripView : public ControlView {
 public:
  TabStripView(TabStrip& strip, QWidget* holder, QtBackend& backend)
      : ControlView(strip, holder, backend), strip_(strip), bar_(new QTabBar(holder)), page_(new QFrame(holder)) {
    page_->setFrameShape(QFrame::StyledPanel);
    // The page overlaps the bar by one row (see sync), so it has to lie beneath it.
    page_->lower();
    // QTabBar reports -1 when no tab is left, which is no choice to pass on. An index the model
    // already has is dropped too.
    QObject::connect(bar_, &QTabBar::currentChanged, this, [this](int tab) {
      if (tab == strip_.current() || tab < 0) return;
      strip_.set_current(tab);
      backend_.after_input();
    });
  }

  // A press raises no click here: the strip's Click comes from set_current, when the page really
  // changes.
  bool mouse(QMouseEvent& event) override {
    if (event.type() == QEvent::MouseMove) return ControlView::mouse(event);
    return false;
  }

 protected:
  void sync() override {
    ControlView::sync();
    // Adding or removing tabs can change the bar's current index, and the handler above would take
    // that for a person's choice.
    const QSignalBlocker block(bar_);
    for (int tab = 0; tab < strip_.tab_count(); ++tab) {
      const QString caption = to_qstring(strip_.caption(tab));
      if (tab < bar_->count()) {
        bar_->setTabText(tab, caption);
      } else {
        bar_->addTab(caption);
      }
    }
    while (bar_->count() > strip_.tab_count()) bar_->removeTab(bar_->count() - 1);
    bar_->setCurrentIndex(strip_.current());
    const int bar_height = bar_->sizeHint().height();
    bar_->setGeometry(0, 0, widget()->width(), bar_height);
    // One pixel up, so that the frame meets the tabs: with a bar 30 high in a holder of 200, the
    // page starts at 29, is 171 high and ends at 200.
    page_->setGeometry(0, bar_height - 1, widget()->width(), widget()->height() - bar_height + 1);
  }

 private:
  TabStrip& strip_;
  QTabBar* bar_;
  QFrame* page_;
};

}  // namespace

std::unique_ptr<ControlView> make_tab_strip_view(Control& control, QWidget* parent, QtBackend& backend) {
  return std::make_unique<TabStripView>(static_cast<TabStrip&>(control), new QWidget(parent), backend);
}

}  // namespace brenvox::forms
