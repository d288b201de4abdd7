// A person's mouse on a grid: clicks, double clicks and right clicks reach
// the model with the cell under the pointer, keys move the current cell,
// and a row editor put over a cell takes the clicks and the typing. Check
// boxes, option buttons, tabbed pages and tool bar pictures.
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

#include "platform/forms/bars.h"
#include "platform/forms/choice_buttons.h"
#include "platform/forms/tab_strip.h"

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
  // The heading is the grid's row 0 to the program.
  QHeaderView* heading = table->horizontalHeader();
  QTest::mouseClick(heading->viewport(), Qt::LeftButton, {},
                    QPoint(heading->sectionViewportPosition(2) + 5, heading->height() / 2));
  backend.flush();
  EXPECT_EQ(form->current(), "2,2") << "a heading is never the current row, its column is";
  key(Qt::Key_Down);
  EXPECT_EQ(form->current(), "3,2");
  EXPECT_EQ(table->currentRow(), 3);

  const std::vector<std::string> expected = {
      "down 1 2,1", "click 2,1",     // the click, the double click's first press
      "down 1 2,1", "dblclick 2,1",  // the double click's second press
      "down 2 3,2",                  // the right click
      "down 1 0,2", "click 2,2",     // the heading's click
      "key 40"};
  EXPECT_EQ(form->log, expected);
}

TEST_F(PointerTest, APersonsScrollRaisesScrollAndTheProgramsFillingDoesNot) {
  auto form = app.create<Invoices>();
  int scrolls = 0;
  form->grid.on_scroll = [&scrolls] { ++scrolls; };
  show(*form);
  for (int i = 0; i < 40; ++i) form->grid.add_item("9\t04/12/2026\t1,00");
  form->grid.set_row(form->grid.rows() - 1);
  backend.flush();
  EXPECT_EQ(scrolls, 0) << "the program's own changes are no scroll";
  // The new current row is brought into view under the heading, which
  // stays in view.
  auto* table = static_cast<QTableWidget*>(widget(form->grid));
  const QRect last = table->visualItemRect(table->item(form->grid.rows() - 1, 0));
  EXPECT_TRUE(table->viewport()->rect().contains(last)) << "the current row is out of view";
  EXPECT_TRUE(table->horizontalHeader()->isVisible());
  EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "Importo");
  EXPECT_TRUE(table->isRowHidden(0)) << "the heading is shown twice";
  QScrollBar* bar = table->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->minimum());
  backend.flush();
  EXPECT_EQ(scrolls, 1);
}

// Row editors are laid out over the columns scrolled into view: a sideways
// scroll tells the grid which column stands at its left edge before Scroll.
TEST_F(PointerTest, ASidewaysScrollTellsTheGridWhichColumnsAreInView) {
  auto form = app.create<Invoices>();
  for (int c = 0; c < 3; ++c) form->grid.set_col_width(c, 1800);
  std::vector<bool> seen;
  form->grid.on_scroll = [&] {
    seen.clear();
    for (int c = 0; c < 3; ++c) seen.push_back(form->grid.col_is_visible(c));
  };
  show(*form);
  // 4000 twips wide: the third column starts at 3600, inside the grid.
  EXPECT_EQ(form->grid.left_col(), 0);
  EXPECT_TRUE(form->grid.col_is_visible(0));
  EXPECT_TRUE(form->grid.col_is_visible(2));
  auto* table = static_cast<QTableWidget*>(widget(form->grid));
  QScrollBar* bar = table->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "three wide columns fit the grid: nothing to scroll";
  bar->setValue(bar->maximum());
  backend.flush();
  EXPECT_EQ(form->grid.left_col(), bar->maximum());
  EXPECT_EQ(table->columnViewportPosition(form->grid.left_col()), 0) << "the left column is cut, the editors are not";
  EXPECT_EQ(seen, (std::vector<bool>{false, form->grid.left_col() <= 1, true}));
  bar->setValue(0);
  backend.flush();
  EXPECT_EQ(seen, (std::vector<bool>{true, true, true}));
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

// A sheet of two pages: options and a check box on the first, a field on
// the second; a tool bar whose button shows a picture of its image list.
class Sheet : public Form {
 public:
  explicit Sheet(Application& app) : Form(app, "Sheet") {
    move({0, 0, 6000, 4000});
    tools.move({0, 0, 6000, 450});
    auto red = std::make_shared<Picture>(16, 16);
    red->drawing().fill_rect({0, 0, 16, 16}, Rgb{255, 0, 0});
    images.add(red);
    tools.set_image_list(&images);
    ToolButton save, off, captioned, blank;
    save.key = "Salva";
    save.image = 1;
    save.tooltip = "Salva la scheda";
    off.key = "Stampa";
    off.image = 1;
    off.enabled = false;
    captioned.key = "Vuoto";
    captioned.caption = "Altro";
    blank.key = "Vuoto2";
    for (const ToolButton& button : {save, off, captioned, blank}) tools.add_button(button);
    pages.move({120, 600, 5000, 3000});
    pages.add_tab("&Connessione");
    pages.add_tab("&Messaggi");
    keep.set_caption("&Ricorda");
    keep.move({240, 600, 2000, 300});
    local.set_caption("Locale");
    local.move({240, 1000, 2000, 300});
    remote.set_caption("Remoto");
    remote.move({240, 1400, 2000, 300});
    text.move({240, 600, 2000, 300});
    for (Control* c : std::initializer_list<Control*>{&keep, &local, &remote}) pages.place(*c, 0);
    pages.place(text, 1);
  }
  ImageList images;
  Toolbar& tools = add<Toolbar>("Toolbar1");
  TabStrip& pages = add<TabStrip>("SSTab1");
  CheckBox& keep = add<CheckBox>("Check1");
  OptionButton& local = add<OptionButton>("Option1", 0);
  OptionButton& remote = add<OptionButton>("Option1", 1);
  TextBox& text = add<TextBox>("Text1");
};

TEST_F(PointerTest, ChoicesPagesAndToolPicturesFollowThePerson) {
  auto form = app.create<Sheet>();
  show(*form);
  // On the mark: a button answers clicks on its mark and its caption only.
  const QPoint mark(6, widget(form->local)->height() / 2);
  QTest::mouseClick(widget(form->local), Qt::LeftButton, {}, mark);
  QTest::mouseClick(widget(form->remote), Qt::LeftButton, {}, mark);
  backend.flush();
  EXPECT_FALSE(form->local.value());
  EXPECT_TRUE(form->remote.value());
  EXPECT_FALSE(static_cast<QRadioButton*>(widget(form->local))->isChecked());
  // Space ticks the focused check box.
  form->keep.set_focus();
  backend.flush();
  key(Qt::Key_Space);
  EXPECT_TRUE(form->keep.value());
  EXPECT_TRUE(static_cast<QCheckBox*>(widget(form->keep))->isChecked());

  auto* tabs = widget(form->pages)->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  backend.flush();
  EXPECT_EQ(form->pages.current(), 1);
  EXPECT_FALSE(widget(form->keep)->isVisible());
  EXPECT_TRUE(widget(form->text)->isVisible());

  // Pictures, greyed when off; a caption where there is no picture, and
  // neither the key nor a tooltip made of it where there is no caption.
  auto* tools = static_cast<QToolBar*>(widget(form->tools));
  ASSERT_EQ(tools->actions().size(), 4);
  const QImage icon = tools->actions()[0]->icon().pixmap(16, 16).toImage();
  EXPECT_EQ(icon.pixelColor(8, 8), QColor(255, 0, 0));
  const QColor off = tools->actions()[1]->icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage().pixelColor(8, 8);
  EXPECT_EQ(off.red(), off.green()) << "an off button's picture is grey";
  EXPECT_LT(off.alpha(), 160) << "and faint";
  auto* captioned = static_cast<QToolButton*>(tools->widgetForAction(tools->actions()[2]));
  EXPECT_TRUE(captioned->icon().isNull());
  EXPECT_EQ(captioned->text(), "Altro");
  auto* blank = static_cast<QToolButton*>(tools->widgetForAction(tools->actions()[3]));
  EXPECT_EQ(blank->text(), "");
  EXPECT_EQ(blank->toolTip(), "");
}

}  // namespace
}  // namespace brenvox::forms
