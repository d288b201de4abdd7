// Every master-data form's definition loads, and every column it binds
// (each master field's and detail editor's Nome, each lookup's Codice and
// Decodifica columns) is a column of the work area's schema; a made-up
// column is caught.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/database/schema_scripts.h"
#include "app/forms/master_form_table.h"
#include "app/forms/testing/definition_schema.h"
#include "app/records/data_form.h"
#include "controls/inputfield/input_field.h"
#include "platform/forms/application.h"
#include "platform/forms/headless/driver.h"

namespace tavrel::forms {
namespace {

class Definitions : public ::testing::Test {
 protected:
  brenvox::forms::FormDefinition read(const brenvox::forms::ShippedForm& form) const {
    const std::string_view text(reinterpret_cast<const char*>(form.bytes), form.size - 1);
    return brenvox::forms::FormDefinition::parse(text, std::string(form.file_name), kinds);
  }

  brenvox::fendrix::FieldSharedState shared;
  brenvox::forms::ControlKindRegistry kinds = records::data_form_kinds(shared);
  const std::set<std::string> schema = schema_columns(schema::work_area_script());
};

TEST_F(Definitions, EveryBoundColumnIsInTheSchema) {
  ASSERT_TRUE(schema.contains("ana__str.stcodic"));
  ASSERT_TRUE(schema.contains("codvo.datagg"));
  for (const MasterForm& spec : master_forms()) {
    const auto definition = read(spec.definition);
    EXPECT_EQ(definition.name(), spec.name);
    EXPECT_EQ(schema_problems(definition, schema), std::vector<std::string>{}) << spec.name;
  }
}

TEST_F(Definitions, AColumnTheSchemaLacksIsReported) {
  const auto definition = brenvox::forms::FormDefinition::parse(R"(form Prova mdi_child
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

TEST_F(Definitions, FieldsFormAnArrayInTabOrder) {
  brenvox::forms::HeadlessDriver driver{brenvox::forms::local_time(2026, 12, 16, 10, 0, 0), "/nonexistent"};
  brenvox::forms::Application app{driver.services(), "Tavrel"};
  driver.attach(app);
  // Each form's fields are numbered 0 to n - 1 and Tab visits them in the
  // order the form's description gives.
  const std::map<std::string_view, std::vector<int>> tab_orders = {
      {"Strade", {0, 1, 2, 3, 4}},
      {"Iva", {0, 1, 2, 3, 4, 5, 7, 6}},
      {"Comuni", {1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10}},
      {"Voci", {0, 1, 18, 12, 11, 2, 9, 19, 21, 20, 22, 3, 4, 5, 6, 7, 8, 10, 13, 14, 15, 16, 17}},
      {"Periodi", {0, 1, 2, 10, 3, 4, 5, 7, 8, 6, 9}},
      {"Giri", {0, 1}},
      {"Banche", {0, 1, 2, 5, 3, 4, 6}},
      {"Misuratori", {0, 1, 4, 5, 6, 7, 8, 11, 2, 3, 9, 10, 12, 13, 14}},
      {"Rate", {0, 1, 2, 5, 4, 7, 6, 9, 8, 3, 10, 11}},
      {"Parametri", {1,  0,  3,  2,  4,  7,  6,  12, 13, 14, 27, 5,  8,  9,  10, 15, 24, 16, 17, 18, 19, 20, 21, 25, 28,
                     29, 30, 22, 37, 34, 35, 36, 38, 39, 23, 26, 45, 47, 48, 40, 41, 42, 43, 44, 31, 32, 33, 46, 11}},
      {"Morosita", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {"Categorie", {0,  1,  2,  3,  57, 51, 52, 4,  5,  53, 54, 55, 56, 46, 6,  7,  8,  47, 9,  10, 11,
                     48, 12, 13, 14, 49, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 45,
                     50, 44, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 58, 43}},
      {"Elabora", {0, 2, 1, 3, 4, 5}},
      {"Richieste", {0, 2, 1, 3, 4, 5}},
      {"Produttori", {0, 1}},
      {"ConCau", {0, 1, 2, 3, 4, 5, 6}},
      {"Nazioni", {0, 1}},
      {"Tipo", {0, 1}},
      {"Operatori", {0, 1}},
      {"Causali", {0, 1, 2, 4, 3, 6, 5, 7}},
      {"Eventi", {0, 1}},
  };
  for (const MasterForm& spec : master_forms()) {
    const auto definition = read(spec.definition);
    auto form = app.create<brenvox::forms::Form>(definition.name());
    definition.build(*form);
    const auto fields = form->array("Fendrix1");
    for (std::size_t i = 0; i < fields.size(); ++i) ASSERT_EQ(fields[i]->index(), int(i)) << spec.name;
    std::vector<int> order;
    for (brenvox::forms::Control* control : form->tab_order()) {
      if (control->name() == "Fendrix1") order.push_back(control->index());
    }
    EXPECT_EQ(order, tab_orders.at(spec.name)) << spec.name;
    EXPECT_NE(form->find("User"), nullptr) << spec.name;
    EXPECT_NE(form->find("datagg"), nullptr) << spec.name;
  }
}

}  // namespace
}  // namespace tavrel::forms
