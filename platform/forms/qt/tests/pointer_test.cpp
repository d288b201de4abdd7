// A person's mouse on a grid: clicks, double clicks and right clicks reach
// the model with the cell under the pointer, keys move the current cell,
// and a row editor put over a cell takes the clicks and the typing.
#include <QLineEdit>
#include <QTableWidget>

#include "platform/forms/grid.h"
#include "platform/forms/qt/tests/qt_fixture.h"
#include "platform/forms/text_box.h"

namespace brenvox::forms {
namespace {

// A heading row, three rows of data and a totals row; a row editor hidden behind the grid.
class Invoices : public Form {
 public:
  explicit Invoices(Application& app) : Form(app, "Invoices") {
    move({0, 0, 6000, 3000});
    editor.move({-2000, 0, 960, 240});
    editor.set_visible(false);
    grid.move({120, 120, 4000, 2000});
    grid.set_cols(3);
    grid.set_rows(0);
    grid.set_fixed_cols(0);
    for (const char* row : {"Numero\tData\tImporto", "1\t01/12/2026\t10,00", "2\t02/12/2026\t20,00", "3\t03/12/2026\t30,00",
                            "\tTotale\t60,00"}) {
      grid.add_item(row);
    }
    grid.set_col_alignment(2, Alignment::right);
    grid.on_click = [this] { log.push_back("click " + current()); };
    grid.on_dbl_click = [this] { log.push_back("dblclick " + current()); };
    grid.on_mouse_down = [this](MouseButton button, int, int, int) {
      log.push_back("down " + std::to_string(int(button)) + " " + std::to_string(grid.mouse_row()) + "," +
                    std::to_string(grid.mouse_col()));
    };
    grid.on_key_down = [this](int& key, int) { log.push_back("key " + std::to_string(key)); };
  }
  std::string current() const { return std::to_string(grid.row()) + "," + std::to_string(grid.col()); }
  TextBox& editor = add<TextBox>("Editor");
  Grid& grid = add<Grid>("Grid1");
  std::vector<std::string> log;
};

using PointerTest = QtFormsTest;

QPoint cell_centre(QTableWidget* table, int row, int col) {
  return QPoint(table->columnViewportPosition(col) + table->columnWidth(col) / 2,
                table->rowViewportPosition(row) + table->rowHeight(row) / 2);
}

TEST_F(PointerTest, GridClicksRightClicksAndKeysReachTheModelWithTheCell) {
  auto form = app.create<Invoices>();
  show(*form);
  auto* table = static_cast<QTableWidget*>(widget(form->grid));
  ASSERT_EQ(table->rowCount(), 5);
  EXPECT_EQ(table->item(0, 2)->text(), "Importo");
  EXPECT_EQ(table->item(4, 2)->text(), "60,00");

  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell_centre(table, 2, 1));
  backend.flush();
  EXPECT_EQ(form->current(), "2,1");
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell_centre(table, 2, 1));
  backend.flush();
  // The current cell moves with the left button only.
  QTest::mouseClick(table->viewport(), Qt::RightButton, {}, cell_centre(table, 3, 2));
  backend.flush();
  EXPECT_EQ(form->current(), "2,1");
  key(Qt::Key_Down);
  EXPECT_EQ(form->current(), "3,1");
  EXPECT_EQ(table->currentRow(), 3);

  const std::vector<std::string> expected = {
      "down 1 2,1", "click 2,1",     // the click, the double click's first press
      "down 1 2,1", "dblclick 2,1",  // the double click's second press
      "down 2 3,2",                  // the right click
      "key 40"};
  EXPECT_EQ(form->log, expected);
}

TEST_F(PointerTest, ARowEditorOverACellTakesTheClickAndTheTyping) {
  auto form = app.create<Invoices>();
  show(*form);
  auto* table = static_cast<QTableWidget*>(widget(form->grid));
  // The program puts its editor over the cell and brings it to the front.
  const auto [left, top] = form->grid.cell_origin(2, 2);
  form->editor.move({form->grid.bounds().left + left, form->grid.bounds().top + top, form->grid.col_width(2),
                     form->grid.row_height(2)});
  form->editor.set_text(form->grid.cell(2, 2));
  form->editor.set_visible(true);
  form->editor.bring_to_front();
  backend.flush();

  QWidget* surface = table->parentWidget();
  const QPoint over_cell = table->viewport()->mapTo(surface, cell_centre(table, 2, 2));
  ASSERT_EQ(surface->childAt(over_cell), widget(form->editor)) << "the editor is not above the grid";
  QTest::mouseClick(surface->childAt(over_cell), Qt::LeftButton);
  backend.flush();
  EXPECT_EQ(form->focused(), &form->editor);
  key(Qt::Key_A, Qt::ControlModifier);
  type("25,50");
  EXPECT_EQ(form->editor.text(), "25,50");
}

}  // namespace
}  // namespace brenvox::forms
