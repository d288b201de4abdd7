// Every master-data form shipped in definitions/ has its row in the form
// table and the other way round; every column it binds (each master field's
// and detail editor's Nome, each lookup's Codice and Decodifica columns) is
// a column of the work area's schema, a made-up column being caught; and
// its layout keeps the rules a person relies on: the master fields are one
// array that Tab visits whole, and every caption fits its control.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/database/schema_scripts.h"
#include "app/forms/master_form_table.h"
#include "app/forms/shipped_forms.h"
#include "app/forms/testing/definition_schema.h"
#include "app/records/data_form.h"
#include "controls/inputfield/input_field.h"
#include "platform/forms/application.h"
#include "platform/forms/canvas.h"
#include "platform/forms/choice_buttons.h"
#include "platform/forms/headless/driver.h"

namespace tavrel::master_data {
namespace {

namespace ui = brenvox::forms;

// Twips per pixel, and what a check box or an option button draws left of
// its caption.
constexpr int kTwipsPerPixel = 15;
constexpr int kChoiceMarkTwips = 20 * kTwipsPerPixel;

class Definitions : public ::testing::Test {
 protected:
  Definitions() { driver.attach(app); }

  ui::FormDefinition read(const ui::ShippedForm& form) const {
    const std::string_view text(reinterpret_cast<const char*>(form.bytes), form.size - 1);
    return ui::FormDefinition::parse(text, std::string(form.file_name), kinds);
  }
  std::shared_ptr<ui::Form> build(const ui::NamedShippedForm& shipped) {
    const auto definition = read(shipped.form);
    auto form = app.create<ui::Form>(definition.name());
    definition.build(*form);
    return form;
  }

  brenvox::fendrix::FieldSharedState shared;
  ui::ControlKindRegistry kinds = records::data_form_kinds(shared);
  ui::HeadlessDriver driver{ui::local_time(2026, 12, 16, 10, 0, 0), "/nonexistent"};
  ui::Application app{driver.services(), "Tavrel"};
};

// A shown control's caption wider than the room the control gives it, in
// the headless program's even-width letters; a label wraps onto as many
// lines as its height holds.
std::vector<std::string> cut_captions(const ui::Form& form) {
  const ui::FixedTextMetrics metrics;
  std::vector<std::string> cut;
  for (const auto& owned : form.controls()) {
    const ui::Control& control = *owned;
    if (!control.visible()) continue;
    std::string caption;
    int room = control.bounds().width;
    int lines = 1;
    if (const auto* label = dynamic_cast<const ui::Label*>(&control)) {
      caption = label->caption();
      lines = std::max(1, control.bounds().height / (metrics.text_height(control.font()) * kTwipsPerPixel));
    } else if (const auto* button = dynamic_cast<const ui::CommandButton*>(&control)) {
      caption = button->caption();
    } else if (const auto* box = dynamic_cast<const ui::CheckBox*>(&control)) {
      caption = box->caption();
      room -= kChoiceMarkTwips;
    } else if (const auto* option = dynamic_cast<const ui::OptionButton*>(&control)) {
      caption = option->caption();
      room -= kChoiceMarkTwips;
    }
    if (caption.empty() || caption.find('\n') != std::string::npos) continue;
    std::erase(caption, '&');  // a mnemonic's mark is not drawn
    const int needed = metrics.text_width(caption, control.font()) * kTwipsPerPixel;
    if (needed > room * lines) {
      cut.push_back(form.name() + " " + control.name() +
                    (control.index() == ui::kNoIndex ? "" : "(" + std::to_string(control.index()) + ")") + " \"" +
                    caption + "\" needs " + std::to_string(needed) + " of " + std::to_string(room * lines));
    }
  }
  return cut;
}

TEST_F(Definitions, EveryShippedFormHasItsRowAndEveryRowItsForm) {
  std::set<std::string> shipped, rows;
  for (const ui::NamedShippedForm& form : shipped_forms()) {
    shipped.insert(std::string(form.form_name));
    EXPECT_EQ(read(form.form).name(), form.form_name) << form.form.file_name;
  }
  for (const MasterForm& row : master_forms()) rows.insert(std::string(row.name));
  EXPECT_EQ(shipped, rows);
  EXPECT_THROW(shipped_form("Nessuna"), ui::DefinitionError);
}

TEST_F(Definitions, EveryBoundColumnIsInTheSchema) {
  const std::set<std::string> schema = schema_columns(schema::work_area_script());
  ASSERT_TRUE(schema.contains("ana__str.stcodic"));
  ASSERT_TRUE(schema.contains("codvo.datagg"));
  for (const ui::NamedShippedForm& form : shipped_forms()) {
    EXPECT_EQ(schema_problems(read(form.form), schema), std::vector<std::string>{}) << form.form_name;
  }
}

TEST_F(Definitions, AColumnTheSchemaLacksIsReported) {
  const std::set<std::string> schema = schema_columns(schema::work_area_script());
  const auto definition = ui::FormDefinition::parse(R"(form Prova mdi_child
control input_field Fendrix1 0
  nome "ANA__STR.STCODICE"
control input_field Fendrix1 1
  nome "filtro"
  codice "ANA__COM.COCODIC,ANA__COM.CODATIN"
  decodifica "ANA__COM.CODESCR,ana__com.co__cap"
)",
                                                    "prova.form", kinds);
  EXPECT_EQ(schema_problems(definition, schema),
            (std::vector<std::string>{"Prova Fendrix1(0) Nome ANA__STR.STCODICE",
                                      "Prova Fendrix1(1) Codice ANA__COM.CODATIN"}));
}

// The master fields are numbered 0 to n - 1 and Tab reaches each of them
// once; the who-and-when labels are there for the engine to fill.
TEST_F(Definitions, TabVisitsEveryMasterFieldOnce) {
  for (const ui::NamedShippedForm& shipped : shipped_forms()) {
    SCOPED_TRACE(std::string(shipped.form_name));
    auto form = build(shipped);
    const auto fields = form->array("Fendrix1");
    ASSERT_FALSE(fields.empty());
    for (std::size_t i = 0; i < fields.size(); ++i) ASSERT_EQ(fields[i]->index(), int(i));
    std::vector<int> visited;
    for (ui::Control* control : form->tab_order()) {
      if (control->name() == "Fendrix1") visited.push_back(control->index());
    }
    std::ranges::sort(visited);
    std::vector<int> every(fields.size());
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = int(i);
    EXPECT_EQ(visited, every);
    EXPECT_NE(form->find("User"), nullptr);
    EXPECT_NE(form->find("datagg"), nullptr);
  }
}

TEST_F(Definitions, EveryCaptionFitsItsControl) {
  for (const ui::NamedShippedForm& shipped : shipped_forms()) {
    auto form = build(shipped);
    EXPECT_EQ(cut_captions(*form), std::vector<std::string>{});
  }
  // A caption longer than its button is caught.
  auto form = app.create<ui::Form>("Prova");
  auto& button = form->add<ui::CommandButton>("Command1");
  button.move({0, 0, 600, 375});
  button.set_caption("Conferma elaborazione");
  EXPECT_EQ(cut_captions(*form).size(), 1u);
}

}  // namespace
}  // namespace tavrel::master_data
