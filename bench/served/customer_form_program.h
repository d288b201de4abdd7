// What the customer-form benchmarks share: a site with the demonstration
// master data and a customer of their own, and the customer form on a
// headless program over the recording engine library, with the windows it
// opens registered.
#pragma once
#include <brenvox/cl.h>

#include <memory>
#include <string>
#include <utility>

#include "app/customers/customer_form.h"
#include "app/forms/testing/recording_bars.h"
#include "app/records/open_form.h"
#include "app/testing/demo_site.h"
#include "app/testing/headless_program.h"
#include "bench/served/dal_session.h"
#include "bench/served/recording_engine_api.h"
#include "controls/querycontrol/query_control.h"

namespace bench {

using tavrel::records::testing::DemoSite;

// A session of the demonstration operator on the site's work area.
inline CLHandle demo_area_session() {
  return area_session(DemoSite::kHost, DemoSite::kOperator, DemoSite::kPassword, DemoSite::kArea);
}

// The demonstration master data, the customers of demo, and what `fill`
// adds; the program ends when `fill` does not print `expected`.
struct FilledDemoSite {
  FilledDemoSite(const std::string& fill, const std::string& expected, const char* what,
                 tavrel::admin::DemoData demo = {0, false})
      : site(demo, {DemoSite::kArea}, dataserver::testing::LoginHash::as_made) {
    fill_or_exit(demo_area_session(), fill, expected, what);
  }
  DemoSite site;
};

// The recording engine library, made before the program that uses it.
struct RecordingApiHolder {
  RecordingEngineApi api;
};

// The customer form open on a headless program, logged in to the site.
struct CustomerFormProgram : RecordingApiHolder, tavrel::records::testing::HeadlessProgram {
  explicit CustomerFormProgram(tavrel::printing::PrintSite site)
      : HeadlessProgram(api), services{bars, std::move(site), {}} {
    tavrel::customers::add_customer_form_makers(state, services);
    DemoSite::log_in(control);
    connected = control.Connessione() == 0;
    form = app.create<tavrel::customers::CustomerForm>(state, services);
    tavrel::records::OpenForm(*form, true, "");
    app.run_until_idle();
  }
  ~CustomerFormProgram() {
    app.unload(*form);
    control.Disconnessione();
  }

  tavrel::master_data::testing::RecordingBars bars;
  tavrel::customers::CustomerServices services;
  std::shared_ptr<tavrel::customers::CustomerForm> form;
  bool connected = false;
};

}  // namespace bench
