// The prints that read the open customer form, on the real engine: a
// demonstration site, the customer form and the windows it opens
// registered with the site's "Report" folder and an installation folder,
// and the customer form open, which finds a customer by supply position.
#pragma once

#include <memory>
#include <string>

#include "app/customers/customer_form.h"
#include "app/testing/demo_site_fixture.h"

namespace tavrel::printing::testing {

inline constexpr const char* kInstallation = "/opt/tavrel";

class CustomerPrintTest : public master_data::testing::DemoSiteTest {
 protected:
  void SetUp() override {
    DemoSiteTest::SetUp();
    services = std::make_unique<customers::CustomerServices>(
        customers::CustomerServices{site->bars, {site->data_folder(), kInstallation}, {}});
    customers::add_customer_form_makers(site->state, *services);
    form = open(records::form_name::kCustomers);
  }
  // The form goes before the site whose state it refers to.
  void TearDown() override {
    form.reset();
    DemoSiteTest::TearDown();
  }

  // Finds the customer by supply position.
  void find_customer(const std::string& position) {
    search(*form, 0, position, 1, 1);
    ASSERT_EQ(form->Fendrix1(0).input(), position);
  }

  std::unique_ptr<customers::CustomerServices> services;
  std::shared_ptr<records::DataForm> form;
};

}  // namespace tavrel::printing::testing
