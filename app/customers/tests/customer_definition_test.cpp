// The customer form's definition loads, binds only columns of the schema,
// and lays its 77 master fields and 55 detail columns out as the masks and
// prints that read them by index expect.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/customers/customer_form.h"
#include "app/database/schema_scripts.h"
#include "app/forms/testing/definition_schema.h"
#include "platform/forms/headless/driver.h"

namespace tavrel::customers {
namespace {

class CustomerDefinition : public ::testing::Test {
 protected:
  CustomerDefinition() { driver.attach(app); }

  brenvox::forms::HeadlessDriver driver{brenvox::forms::local_time(2026, 12, 16, 10, 0, 0), "/nonexistent"};
  brenvox::forms::Application app{driver.services(), "Tavrel"};
  records::ModuleState state;
};

TEST_F(CustomerDefinition, BindsOnlySchemaColumns) {
  const std::set<std::string> schema = master_data::schema_columns(schema::work_area_script());
  const auto& definition = records::data_form_definition(customer_form_definition(), state.field_state);
  EXPECT_EQ(master_data::schema_problems(definition, schema), std::vector<std::string>{});
  const auto form = app.create<records::DataForm>(definition, state);
  EXPECT_EQ(form->name(), "Utenti");
  ASSERT_EQ(form->Fendrix1().size(), 77u);
  ASSERT_EQ(form->Fendrix2().size(), 55u);
  ASSERT_EQ(form->Grid1().size(), 7u);
  for (int i = 0; i < 77; ++i) EXPECT_EQ(form->Fendrix1(i).index(), i);
  EXPECT_EQ(form->Fendrix1(27).nome(), "ANA__UTE.IUteId");
  // A position is valid from its start to its end, 31/12/2029 while it is open.
  EXPECT_EQ(form->Fendrix1(4).picture(), "utdatin<= '#I' And utdatfi>='#I'");
  EXPECT_EQ(form->Fendrix2(30).default_text(), "31,2|32,3|35,4|");
  EXPECT_EQ(form->Grid1(1).tag(), "Testboll.blidute=#27");
}

}  // namespace
}  // namespace tavrel::customers
