// The customer form on the real engine and a demonstration site, with
// customer 10006 (internal id 6) loaded: the start of the scenarios of the
// windows the customer form opens.
#pragma once

#include <memory>

#include "app/customers/customer_form.h"
#include "app/customers/customer_indexes.h"
#include "app/customers/customer_services.h"
#include "app/testing/demo_site_fixture.h"

namespace tavrel::customers::testing {

class CustomerOnDemoSiteTest : public master_data::testing::DemoSiteTest {
 protected:
  void SetUp() override {
    DemoSiteTest::SetUp();
    services = std::make_unique<CustomerServices>(CustomerServices{site->bars, {site->data_folder(), "", {}}, {}});
    add_customer_form_makers(site->state, *services);
    customers = open(records::form_name::kCustomers);
    search(*customers, 0, "10006", 1, 1);
  }
  // The forms go before the site whose state they refer to.
  void TearDown() override {
    site->state.CallerForm = nullptr;
    customers.reset();
    DemoSiteTest::TearDown();
  }
  CustomerForm& customer_form() { return static_cast<CustomerForm&>(*customers); }
  int bill_rows() const { return customers->Grid1(kBillsGrid).rows(); }

  std::unique_ptr<CustomerServices> services;
  std::shared_ptr<records::DataForm> customers;
};

}  // namespace tavrel::customers::testing
