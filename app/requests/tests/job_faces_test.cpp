// Every job's face of the request mask as the opener shows it. The rules
// every face keeps (whatever Tab reaches is in view and usable, a field the
// run insists on can be filled in, every caption fits its box) are checked
// on each; each face as a whole is compared with its golden text in
// golden/faces/, one file per job.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/customers/customer_form.h"
#include "app/customers/customer_indexes.h"
#include "app/forms/testing/layout_faults.h"
#include "app/requests/request_jobs.h"
#include "app/requests/tests/request_mask_fixture.h"
#include "app/testing/golden_file.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/canvas.h"
#include "platform/forms/choice_buttons.h"
#include "platform/forms/list_box.h"
#include "platform/os/tests/beside_this_program.h"

namespace tavrel::requests {
namespace {

namespace fs = std::filesystem;
using brenvox::fendrix::InputField;
using master_data::testing::control_name;
using master_data::testing::shown;

std::string job_name(const JobKey& key) {
  return std::string(key.queued ? "queued_" : "at_once_") + (key.code < 10 ? "0" : "") + std::to_string(key.code);
}

// The lines a caption takes in its box, broken at blanks as a label wraps
// its text; a word wider than the box takes a line of its own.
int lines_taken(const brenvox::forms::Label& label) {
  const brenvox::forms::FixedTextMetrics metrics;
  const int width = label.bounds().width;
  int lines = 1;
  int used = 0;
  std::istringstream words(label.caption());
  for (std::string word; words >> word;) {
    const int needed = metrics.text_width((used > 0 ? " " : "") + word, label.font()) * master_data::testing::kOnePixel;
    if (used > 0 && used + needed > width) {
      ++lines;
      used = metrics.text_width(word, label.font()) * master_data::testing::kOnePixel;
    } else {
      used += needed;
    }
  }
  return lines;
}

// The rules a face breaks, one line each.
std::vector<std::string> broken_rules(const MaskSel& mask) {
  std::vector<std::string> broken;
  const brenvox::forms::FixedTextMetrics metrics;
  for (const auto& owned : mask.controls()) {
    const brenvox::forms::Control& control = *owned;
    const std::string name = control_name(control);
    if (control.tab_stop() && !(shown(control) && control.enabled()))
      broken.push_back(name + " is a tab stop out of view or greyed");
    const auto* field = dynamic_cast<const InputField*>(&control);
    if (field && field->obbligatorio() && !(shown(control) && control.enabled()))
      broken.push_back(name + " is mandatory out of view or greyed");
    const auto* label = dynamic_cast<const brenvox::forms::Label*>(&control);
    if (label && shown(control) && !label->caption().empty()) {
      const int line = metrics.text_height(label->font()) * master_data::testing::kOnePixel;
      const int lines = lines_taken(*label);
      // A one-line box shows one line, whatever spare height it has.
      const int room = std::max(1, label->bounds().height / line);
      if (lines > room)
        broken.push_back(name + " \"" + label->caption() + "\" needs " + std::to_string(lines) + " lines, has " +
                         std::to_string(room));
    }
  }
  return broken;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// A shown control's line: place, size, state and what it says or binds.
std::string control_line(const brenvox::forms::Control& control) {
  const brenvox::forms::Rect b = control.bounds();
  std::ostringstream line;
  line << control_name(control) << " at " << b.left << "," << b.top << " size " << b.width << "x" << b.height;
  if (!control.enabled()) line << " greyed";
  if (!control.tooltip().empty()) line << " tooltip " << quoted(control.tooltip());
  if (const auto* label = dynamic_cast<const brenvox::forms::Label*>(&control)) {
    line << " align " << int(label->alignment()) << " caption " << quoted(label->caption());
  }
  if (const auto* field = dynamic_cast<const InputField*>(&control)) {
    line << " tipo " << field->tipo() << " lunghezza " << field->lunghezza() << " decimali " << field->decimali()
         << " range " << quoted(field->range()) << " picture " << quoted(field->picture()) << " lookup "
         << quoted(field->codice()) << " " << quoted(field->decodifica()) << " perc " << field->perc_stat()
         << " default " << quoted(field->default_text()) << " nome " << quoted(field->nome());
    if (field->obbligatorio()) line << " mandatory";
    if (field->identifier()) line << " identifier";
    if (!field->input().empty()) line << " input " << quoted(field->input());
  }
  if (const auto* list = dynamic_cast<const brenvox::forms::ListBox*>(&control)) {
    line << " items";
    for (int item = 0; item < list->list_count(); ++item)
      line << " " << quoted(list->list(item)) << (list->checked(item) ? "+" : "");
  }
  if (const auto* check = dynamic_cast<const brenvox::forms::CheckBox*>(&control)) {
    line << " value " << check->value();
  }
  return line.str();
}

class JobFacesTest : public testing::RequestMaskTest {
 protected:
  // Every job opens with a customer whose chosen bill the credit note takes.
  void SetUp() override {
    RequestMaskTest::SetUp();
    brenvox::forms::Grid& bills = open_customer_with_bills();
    bills.set_rows(2);
    const std::vector<std::string> bill{"1.234", "2026", "000157", "A", "15/03/2026"};
    for (std::size_t c = 0; c < bill.size(); ++c) bills.set_cell(1, int(c), bill[c]);
    bills.set_row(1);
  }
  void TearDown() override {
    state.OpenCustomerForm = nullptr;
    RequestMaskTest::TearDown();
  }

  // The face as a text: the window, the run button, the focus, Tab's round
  // and every shown control in the design's order.
  std::string face(const MaskSel& mask) {
    const auto& run = bars.buttons[master_data::toolbar_item::kPrint];
    std::ostringstream text;
    text << "caption " << quoted(mask.caption()) << "\n";
    text << "size " << mask.bounds().width << "x" << mask.bounds().height << "\n";
    text << "run button image " << run.image << " tooltip " << quoted(run.tooltip) << "\n";
    text << "focus " << (mask.focused() ? control_name(*mask.focused()) : "none") << "\n";
    text << "tab";
    for (const std::string& stop : tab_cycle(mask)) text << " " << stop;
    text << "\n";
    for (const auto& control : mask.controls())
      if (shown(*control)) text << control_line(*control) << "\n";
    return text.str();
  }

};

TEST_F(JobFacesTest, EveryFaceKeepsTheRules) {
  for (const RequestJob& job : request_jobs()) {
    SCOPED_TRACE(job_name(job.key));
    // The load leaves the session asking before it reads many rows,
    // whatever an earlier job left.
    state.Corvinde1->Tipo = brenvox::corvinde::tipo::kBatch;
    MaskSel& mask = open_job(job.key.code, job.key.queued);
    EXPECT_EQ(state.Corvinde1->Tipo, brenvox::corvinde::tipo::kInteractive);
    EXPECT_EQ(broken_rules(mask), std::vector<std::string>{});
    const auto& run = bars.buttons[master_data::toolbar_item::kPrint];
    EXPECT_TRUE(run.visible && run.enabled);
    app.unload(mask);
    app.run_until_idle();
  }
}

TEST_F(JobFacesTest, EveryFaceMatchesItsGoldenText) {
  for (const RequestJob& job : request_jobs()) {
    SCOPED_TRACE(job_name(job.key));
    MaskSel& mask = open_job(job.key.code, job.key.queued);
    const std::string file = job_name(job.key) + ".txt";
    tavrel::testing::expect_golden(face(mask), fs::path(::brenvox::testing::beside_this_program(TAVREL_FACE_GOLDENS)) / file,
                                   fs::path(::brenvox::testing::beside_this_program(TAVREL_FACE_ACTUALS)) / file);
    app.unload(mask);
    app.run_until_idle();
  }
}

}  // namespace
}  // namespace tavrel::requests
