// A grid as a QTableWidget: the model's first fixed row is the table's
// heading, which stays in view while the rows scroll, and the other fixed
// rows and columns are drawn as headings. Clicks, double clicks, right clicks
// and the pointer reach the model with the cell under the pointer; a
// person's scroll raises the model's Scroll; the arrows and paging keys
// move the current cell in the widget and the model.
// The widget edits nothing itself: the programs put row editors over it.
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <algorithm>
#include <tuple>

#include "platform/forms/application.h"
#include "platform/forms/grid.h"
#include "platform/forms/qt/canvas_painter.h"
#include "platform/forms/qt/qt_backend.h"
#include "platform/forms/qt/qt_input.h"
#include "platform/forms/qt/qt_text.h"
#include "platform/forms/qt/text_fit.h"
#include "platform/forms/qt/views/standard_views.h"

namespace brenvox::forms {

namespace {

// The room a cell's text leaves to the cell's edges and grid line, in pixels.
constexpr int kCellMargin = 6;

bool moves_current_cell(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: return false;
  }
}

class GridView : public ControlView {
 public:
  GridView(Grid& grid, QTableWidget* table, QtBackend& backend)
      : ControlView(grid, table, backend), grid_(grid), table_(table) {
    table_->verticalHeader()->hide();
    QHeaderView* heading = table_->horizontalHeader();
    heading->setSectionsClickable(true);
    heading->setHighlightSections(false);
    // A click on the heading is a click on the model's row 0.
    QObject::connect(heading, &QHeaderView::sectionPressed, this, [this](int col) {
      const auto [x, y] = grid_.cell_origin(0, col);
      backend_.app().click(grid_, MouseButton::left, x, y);
      backend_.after_input();
    });
    QObject::connect(heading, &QHeaderView::sectionDoubleClicked, this, [this](int col) {
      const auto [x, y] = grid_.cell_origin(0, col);
      backend_.app().second_click(grid_, x, y);
      backend_.after_input();
    });
    table_->verticalHeader()->setMinimumSectionSize(1);
    table_->horizontalHeader()->setMinimumSectionSize(1);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->viewport()->setMouseTracking(true);
    QObject::connect(table_, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
      if (row < grid_.fixed_rows() || col < grid_.fixed_cols()) return;
      if (row == grid_.row() && col == grid_.col()) return;
      grid_.set_row(row);
      grid_.set_col(col);
      backend_.after_input();
    });
    QObject::connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int col) {
      // The bar scrolls whole columns, and its value is the column at the
      // left edge, which starts there also at the end of the bar (the
      // table would rather end on its last column), as the row editors over
      // the columns expect.
      table_->horizontalHeader()->setOffsetToSectionPosition(col);
      table_->viewport()->update();
      grid_.set_left_col(std::max(col, 0));
    });
    for (QScrollBar* bar : {table_->horizontalScrollBar(), table_->verticalScrollBar()}) {
      QObject::connect(bar, &QScrollBar::valueChanged, this, [this] {
        // A sync that resizes the table moves the bars too: no person scrolled.
        if (syncing_) return;
        grid_.scrolled();
        backend_.after_input();
      });
    }
  }

  QWidget* mouse_surface() const override { return table_->viewport(); }

  bool handles_key(const QKeyEvent& event) const override {
    return moves_current_cell(event.key()) && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  }

  bool mouse(QMouseEvent& event) override {
    Application& app = backend_.app();
    const auto [x, y] = model_point(event.position().toPoint());
    const MouseButton button = mouse_button(event);
    const int shift = shift_mask(event.modifiers());
    switch (event.type()) {
      case QEvent::MouseButtonPress: app.click(grid_, button, x, y); break;
      case QEvent::MouseButtonDblClick: app.second_click(grid_, x, y); break;
      case QEvent::MouseMove: app.mouse_move(grid_, button, shift, x, y); break;
      default: break;
    }
    backend_.after_input();
    return event.type() != QEvent::MouseMove;
  }

 protected:
  // The model's point of the cell under the pointer: its corner in the
  // model's unscrolled layout plus the offset inside it.
  std::pair<int, int> model_point(QPoint at) const override {
    const int row = table_->rowAt(at.y());
    const int col = table_->columnAt(at.x());
    if (row < 0 || col < 0) return {-1, -1};
    const auto [left, top] = grid_.cell_origin(row, col);
    return {left + pixels_to_twips(at.x() - table_->columnViewportPosition(col)),
            top + pixels_to_twips(at.y() - table_->rowViewportPosition(row))};
  }

  void sync() override {
    ControlView::sync();
    const QSignalBlocker block(table_);
    syncing_ = true;
    table_->setRowCount(grid_.rows());
    table_->setColumnCount(grid_.cols());
    const QBrush heading = table_->palette().button();
    for (int r = 0; r < grid_.rows(); ++r) {
      for (int c = 0; c < grid_.cols(); ++c) {
        QTableWidgetItem* item = table_->item(r, c);
        if (!item) table_->setItem(r, c, item = new QTableWidgetItem);
        const QString text = to_qstring(grid_.cell(r, c));
        if (item->text() != text) item->setText(text);
        item->setTextAlignment(to_qt_alignment(grid_.col_alignment(c), Qt::AlignVCenter));
        if (r < grid_.fixed_rows() || c < grid_.fixed_cols()) {
          item->setBackground(heading);
          item->setFlags(Qt::ItemIsEnabled);
        }
      }
    }
    for (int c = 0; c < grid_.cols(); ++c) table_->setColumnWidth(c, twips_to_pixels(grid_.col_width(c)));
    for (int r = 0; r < grid_.rows(); ++r) table_->setRowHeight(r, twips_to_pixels(grid_.row_height(r)));
    for (int r = 0; r < grid_.rows(); ++r) {
      for (int c = 0; c < grid_.cols(); ++c) fit_text(table_->item(r, c), c, r);
    }
    sync_heading();
    if (grid_.rows() > grid_.fixed_rows() && grid_.cols() > grid_.fixed_cols()) {
      table_->setCurrentCell(grid_.row(), grid_.col());
      // Rows filled again (a save reloads them) or a new current row: the
      // current row is brought into view; a person's own scroll stays.
      const std::tuple shown{grid_.rows(), grid_.row(), grid_.col()};
      if (shown != last_shown_) {
        last_shown_ = shown;
        if (QTableWidgetItem* current = table_->item(grid_.row(), grid_.col())) table_->scrollToItem(current);
      }
    }
    syncing_ = false;
  }

 private:
  // Row 0 of a grid with fixed rows is shown in the heading instead.
  void sync_heading() {
    QHeaderView* heading = table_->horizontalHeader();
    const bool headed = grid_.fixed_rows() > 0 && grid_.rows() > 0;
    heading->setVisible(headed);
    for (int r = 0; r < grid_.rows(); ++r) table_->setRowHidden(r, headed && r == 0);
    if (!headed) return;
    QStringList titles;
    for (int c = 0; c < grid_.cols(); ++c) titles << to_qstring(grid_.cell(0, c));
    table_->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < grid_.cols(); ++c) {
      if (QTableWidgetItem* title = table_->horizontalHeaderItem(c)) {
        title->setTextAlignment(to_qt_alignment(grid_.col_alignment(c), Qt::AlignVCenter));
      }
    }
    heading->setFixedHeight(twips_to_pixels(grid_.row_height(0)));
    for (int c = 0; c < grid_.cols(); ++c) fit_text(table_->horizontalHeaderItem(c), c, 0);
  }

  // The columns are as wide as the program's row editors over them, sized
  // for the system's font: a text that would be cut there (a due date, an
  // item's name) is drawn a little smaller instead.
  void fit_text(QTableWidgetItem* item, int col, int row) {
    if (!item) return;
    const QFont font = table_->font();
    const QSize box(table_->columnWidth(col) - kCellMargin, twips_to_pixels(grid_.row_height(row)));
    const QFont fitted = item->text().isEmpty() ? font : font_to_fit(font, item->text(), box, Qt::TextSingleLine);
    if (item->font() != fitted) item->setFont(fitted);
  }

  Grid& grid_;
  QTableWidget* table_;
  bool syncing_ = false;
  std::tuple<int, int, int> last_shown_{-1, -1, -1};
};

}  // namespace

std::unique_ptr<ControlView> make_grid_view(Control& control, QWidget* parent, QtBackend& backend) {
  return std::make_unique<GridView>(static_cast<Grid&>(control), new QTableWidget(parent), backend);
}

}  // namespace brenvox::forms
