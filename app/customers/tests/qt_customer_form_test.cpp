// The customer form on the Qt backend under the offscreen platform, in a
// main window of a 1366x768 screen, on the real engine and a copy of the
// demonstration site: a customer searched by code and loaded with its
// grids shown, every field and caption readable within its widget, and a
// screenshot of the main window in the build's artifacts.
#include <gtest/gtest.h>

#include <QTest>

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/customers/customer_form.h"
#include "app/forms/tests/qt_master_form_fixture.h"
#include "app/records/search_records.h"
#include "platform/forms/choice_buttons.h"

// The desktop's font library keeps a cache for the life of the process,
// which the leak checker of sanitizer builds would report as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace tavrel::customers {
namespace {

using master_data::testing::trimmed;

class QtCustomerFormTest : public master_data::testing::QtMasterFormTest {
 protected:
  // 1366 x 768 pixels at 15 twips each.
  QtCustomerFormTest() : QtMasterFormTest({0, 0, 20490, 11520}) {}
  void SetUp() override {
    QtMasterFormTest::SetUp();
    services = std::make_unique<CustomerServices>(CustomerServices{site->bars, {}, [](std::string_view) { return false; }});
    add_customer_form_makers(site->state, *services);
  }
  void TearDown() override {
    QtMasterFormTest::TearDown();
    services.reset();
  }

  // The visible controls that reach beyond the frame or the form they
  // stand in, by name and index.
  std::vector<std::string> cut_by_their_container(const records::DataForm& form) {
    std::vector<std::string> cut;
    for (const auto& control : form.controls()) {
      const QWidget* view = widget(*control);
      if (view == nullptr || !view->isVisible()) continue;
      if (!view->parentWidget()->rect().contains(view->geometry()))
        cut.push_back(control->name() + "(" + std::to_string(control->index()) + ")");
    }
    return cut;
  }

  std::unique_ptr<CustomerServices> services;
};

TEST_F(QtCustomerFormTest, ALoadedCustomerIsReadableWhole) {
  auto form = site->open("Utenti");
  backend.after_input();
  backend.flush();
  QTest::mouseClick(widget(form->Fendrix1(0)), Qt::LeftButton);
  backend.flush();
  type("10001");
  key(Qt::Key_Tab);
  records::SearchRecords(*form, true, true);
  backend.flush();
  ASSERT_EQ(trimmed(form->Fendrix1(0).text()), "10001") << "a customer code shows as typed";
  EXPECT_FALSE(trimmed(form->Fendrix1(1).text()).empty());

  // Two grids shown share the grid area.
  for (int g : {1, 2}) {
    form->Grid1(g).set_visible(true);
    form->detail_grid_toggled();
  }
  backend.flush();
  EXPECT_EQ(clipped_texts(*form), std::vector<std::string>{});
  EXPECT_EQ(cut_by_their_container(*form), std::vector<std::string>{});
  screenshot("tavrel-utenti.png");

  for (const char* option : {"Option2", "Option3"}) {
    SCOPED_TRACE(option);
    QTest::mouseClick(widget(form->get<brenvox::forms::OptionButton>(option)), Qt::LeftButton);
    backend.flush();
    EXPECT_EQ(clipped_texts(*form), std::vector<std::string>{});
    EXPECT_EQ(cut_by_their_container(*form), std::vector<std::string>{});
  }
  screenshot("tavrel-utenti-rappresentante.png");
}

}  // namespace
}  // namespace tavrel::customers
