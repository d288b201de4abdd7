// The request mask's life on the recording double: what it is when it
// opens, the run button it readies and leaves, the single tick of its
// lists, the mandatory check of its run, and a mask that keeps its job.
#include <gtest/gtest.h>

#include "app/requests/request_jobs.h"
#include "app/requests/tests/request_mask_fixture.h"
#include "platform/forms/choice_buttons.h"
#include "platform/forms/keys.h"
#include "platform/forms/list_box.h"

namespace tavrel::requests {
namespace {

using testing::RequestMaskTest;
namespace toolbar_item = master_data::toolbar_item;

constexpr const char* kMandatory = "E' obbligatorio riempire il campo ";

// A Windows-1252 text that holds a UTF-8 sequence ("\xC3\xA0", shown as
// "\xC3 " where an "\xE0" was meant): a lead byte and a continuation byte.
bool shows_utf8_bytes(std::string_view text) {
  // The bound is written as i + 1 < size() because size() - 1 would wrap to a huge number on an
  // empty text. A text of one byte has no pair to look at and gives false.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    // A plain char may be signed, and 0xC3 would then be negative and fail every comparison below,
    // so both bytes are compared as unsigned.
    const auto lead = static_cast<unsigned char>(text[i]), next = static_cast<unsigned char>(text[i + 1]);
    // 0xC2 to 0xDF are the lead bytes of two-byte UTF-8 sequences and 0x80 to 0xBF their
    // continuation bytes. "\xC3\xA0" matches; "\xE0 " does not, since its lead lies above 0xDF.
    // Longer sequences are not looked for.
    if (lead >= 0xC2 && lead <= 0xDF && next >= 0x80 && next <= 0xBF) return true;
  }
  return false;
}

// Everything a person reads on the form: its caption, the controls'
// captions and tooltips, the lists' entries.
std::vector<std::string> shown_texts(const brenvox::forms::Form& form) {
  std::vector<std::string> texts{form.caption()};
  for (const auto& control : form.controls()) {
    texts.push_back(control->tooltip());
    // A cast to a type the control does not have gives null, so every control passes through the
    // whole row of tests and adds just the texts it owns.
    if (auto* label = dynamic_cast<const brenvox::forms::Label*>(control.get())) texts.push_back(label->caption());
    if (auto* button = dynamic_cast<const brenvox::forms::CommandButton*>(control.get()))
      texts.push_back(button->caption());
    if (auto* frame = dynamic_cast<const brenvox::forms::Frame*>(control.get())) texts.push_back(frame->caption());
    if (auto* choice = dynamic_cast<const brenvox::forms::ChoiceButton*>(control.get()))
      texts.push_back(choice->caption());
    if (auto* list = dynamic_cast<const brenvox::forms::ListBox*>(control.get()))
      for (int i = 0; i < list->list_count(); ++i) texts.push_back(list->list(i));
  }
  return texts;
}

// Each case opens its job, checks the run button while the mask is up, then unloads the mask and
// checks what it leaves on the toolbar. The code and the queued flag together choose the job.
TEST_F(RequestMaskTest, TheRunButtonFollowsTheJobAndGoesWithTheMask) {
  struct Case {
    int code;
    bool queued;
    int image;
    std::string tooltip;
  };
  // Codes 3 and 23 expect image 24 with a tooltip that names the mail address; the other cases
  // expect image 26 with a plain caption.
  const std::vector<Case> cases{
      {0, false, 26, "Avvia elaborazione server"},
      {30, false, 26, "Avvia elaborazione server"},
      {7, false, 26, "Avvia l'elaborazione della fattura"},
      {8, false, 26, "Avvia l'elaborazione della nota/perdita credito "},
      {17, false, 26, "Invia richiesta elaborazione al server"},
      {18, false, 26, "Invia richiesta elaborazione al server"},
      {2, true, 26, "Avvia elaborazione server"},
      {9, true, 26, "Avvia elaborazione server"},
      {31, true, 26, "Avvia elaborazione server"},
      {11, true, 26, "Invia richiesta elaborazione al server"},
      {16, true, 26, "Invia richiesta elaborazione al server"},
      {3, true, 24, "Invia a: mario@acqua.example"},
      {23, true, 24, "Invia a: mario@acqua.example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code << (c.queued ? " queued" : " at once"));
    // Drops what the previous case recorded, so that a visible button found after opening was
    // readied by this case's mask.
    bars.buttons.clear();
    MaskSel& mask = open_job(c.code, c.queued);
    const auto& run = bars.buttons[toolbar_item::kPrint];
    EXPECT_TRUE(run.visible && run.enabled);
    EXPECT_EQ(run.image, c.image);
    EXPECT_EQ(run.tooltip, c.tooltip);
    app.unload(mask);
    // The checks below look at the toolbar once the work that the unload set off has run.
    app.run_until_idle();
    EXPECT_FALSE(bars.buttons[toolbar_item::kPrint].visible);
    EXPECT_FALSE(bars.buttons[1].enabled || bars.buttons[30].enabled || bars.buttons[33].enabled ||
                 bars.buttons[36].enabled);
    // Asked with count() because reading through [] would itself create the entry.
    EXPECT_EQ(bars.buttons.count(toolbar_item::kScelta), 0u) << "the change of work area is left alone";
    EXPECT_EQ(state.CallerForm, nullptr);
  }
}

// Two masks open at once each keep the job they were opened for.
TEST_F(RequestMaskTest, EveryJobShowsItsAccentedLettersAsTheyAre) {
  int faces = 0;
  for (const RequestJob& job : request_jobs()) {
    SCOPED_TRACE(std::to_string(job.key.code) + (job.key.queued ? " queued" : " at once"));
    const MaskSel& mask = open_job(job.key.code, job.key.queued);
    for (const std::string& text : shown_texts(mask)) EXPECT_FALSE(shows_utf8_bytes(text)) << text;
    ++faces;
  }
  // With an empty job table the loop above would pass without checking a single text; this makes
  // that case fail.
  EXPECT_GT(faces, 0);
}

// The second mask is opened over the first, which must still answer with its own code and queued
// flag.
TEST_F(RequestMaskTest, EachMaskKeepsItsOwnJob) {
  MaskSel& first = open_job(3, true);
  MaskSel& second = open_job(30, false);
  EXPECT_EQ(first.request_code(), 3);
  EXPECT_TRUE(first.queued());
  EXPECT_EQ(second.request_code(), 30);
  // Coming back to the first window has to ready the run button for job 3 again, though job 30 was
  // opened after it.
  app.choose_window(first);
  app.run_until_idle();
  EXPECT_EQ(bars.buttons[toolbar_item::kPrint].tooltip, "Invia a: mario@acqua.example");
}

// At most one entry stays ticked: after ticks on 1 and 2 just 2 is left, and a second tick on 2
// clears it, so the list may also end with none.
TEST_F(RequestMaskTest, TickingAnEntryOfTheSecondListUnticksTheOthers) {
  MaskSel& mask = open_job(0, false);
  brenvox::forms::ListBox& kinds = mask.List2();
  // An assertion that stops the test, because entries 1 and 2 are used by index below.
  ASSERT_GE(kinds.list_count(), 3);
  kinds.person_tick(1);
  kinds.person_tick(2);
  EXPECT_FALSE(kinds.checked(1));
  EXPECT_TRUE(kinds.checked(2));
  kinds.person_tick(2);
  for (int item = 0; item < kinds.list_count(); ++item) EXPECT_FALSE(kinds.checked(item)) << item;
}

// Two fields are made mandatory. Field 1 holds "0", which counts as not filled, and stops the
// first run; with "2026" in it the second run gets past it and stops at field 6.
TEST_F(RequestMaskTest, AnEmptyOrZeroMandatoryFieldStopsTheRunAtThatField) {
  MaskSel& mask = open_job(12, true);
  mask.Fendrix1(1).set_obbligatorio(true);
  mask.Fendrix1(6).set_obbligatorio(true);
  mask.Fendrix1(1).set_input("0");
  // The message is announced before SubPrint, which shows it while it runs. For field 1 it ends
  // right after the fixed text; for field 6 the field's caption follows.
  expect_message(kMandatory);
  mask.SubPrint();
  EXPECT_EQ(mask.focused(), &mask.Fendrix1(1));
  mask.Fendrix1(1).set_input("2026");
  expect_message(std::string(kMandatory) + "Commento libero");
  mask.SubPrint();
  EXPECT_EQ(mask.focused(), &mask.Fendrix1(6));
  // Neither of the two stopped runs may have started a program.
  EXPECT_TRUE(programs().empty());
}

}  // namespace
}  // namespace tavrel::requests
