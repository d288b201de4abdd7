// The request mask on the Qt backend under the offscreen platform, in a
// main window of a 1366x768 screen on a copy of the demonstration site:
// three jobs laid out as a person sees them, every caption and field text
// readable within its widget, and a screenshot of each in the build's
// artifacts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/forms/tests/qt_master_form_fixture.h"
#include "app/records/open_form.h"
#include "app/requests/request_mask.h"

// The desktop's font library keeps a cache for the life of the process,
// which the leak checker of sanitizer builds would report as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace tavrel::requests {
namespace {

class QtRequestMaskTest : public master_data::testing::QtMasterFormTest {
 protected:
  // 1366 x 768 pixels at 15 twips each.
  QtRequestMaskTest() : QtMasterFormTest({0, 0, 20490, 11520}) {}
  void SetUp() override {
    QtMasterFormTest::SetUp();
    services = std::make_unique<customers::CustomerServices>(
        customers::CustomerServices{site->bars, {}, [](std::string_view) { return false; }});
  }
  void TearDown() override {
    QtMasterFormTest::TearDown();
    services.reset();
  }

  MaskSel& open_job(int code, bool queued) {
    site->state.ServerMode = queued ? -1 : 0;
    site->state.RequestCode = std::int16_t(code);
    auto mask = make_request_mask(app, site->state, *services);
    records::OpenForm(*mask, true, "");
    backend.flush();
    return *mask;
  }

  std::unique_ptr<customers::CustomerServices> services;
};

TEST_F(QtRequestMaskTest, ThreeJobsAreReadableWhole) {
  struct Job {
    int code;
    bool queued;
    const char* shot;
  };
  for (const Job& job : {Job{0, false, "tavrel-masksel-fatturato.png"},
                         Job{18, false, "tavrel-masksel-combinato.png"},
                         Job{11, true, "tavrel-masksel-elabora-periodo.png"}}) {
    SCOPED_TRACE(job.shot);
    MaskSel& mask = open_job(job.code, job.queued);
    EXPECT_EQ(clipped_texts(mask), std::vector<std::string>{});
    screenshot(job.shot);
    app.unload(mask);
    backend.flush();
  }
}

}  // namespace
}  // namespace tavrel::requests
