// The life cycle of forms, the main window's children, focus and tab order,
// the key path, timers and the headless driver's scripted boxes, on small
// forms that record what happened to them.
#include <gtest/gtest.h>

#include "platform/forms/application.h"
#include "platform/forms/headless/driver.h"
#include "platform/forms/text_box.h"

namespace brenvox::forms {
namespace {

using FormLog = std::vector<std::string>;

// Writes each life cycle event to the log as the form's name and the event. Forms that share one
// log show the order of events between them, not just within each.
class Recorded : public Form {
 public:
  Recorded(Application& app, std::string name, FormKind kind, FormLog& log) : Form(app, std::move(name), kind), log_(log) {}
  bool refuse_unload = false;

 protected:
  void on_load() override { log_.push_back(name() + " load"); }
  void on_activate() override { log_.push_back(name() + " activate"); }
  void on_deactivate() override { log_.push_back(name() + " deactivate"); }
  void on_query_unload(bool& cancel, UnloadReason reason) override {
    // The reason is logged as its enum number, so the expected texts below read "query 0" or
    // "query 2".
    log_.push_back(name() + " query " + std::to_string(int(reason)));
    cancel = refuse_unload;
  }
  void on_unload(bool&) override { log_.push_back(name() + " unload"); }

 private:
  FormLog& log_;
};

// Three text boxes and two buttons: the second box is hidden, the third has no tab stop.
class Entry : public Form {
 public:
  explicit Entry(Application& app) : Form(app, "Entry") {
    hidden.set_visible(false);
    no_stop.set_tab_stop(false);
    ok.set_default(true);
    cancel.set_cancel(true);
  }
  // These initializers run in order before the constructor's body, so the controls exist when it
  // sets them up. The tests also count on this order for Tab: Text1 comes before Text4.
  TextBox& first = add<TextBox>("Text1");
  TextBox& hidden = add<TextBox>("Text2");
  TextBox& no_stop = add<TextBox>("Text3");
  TextBox& last = add<TextBox>("Text4");
  CommandButton& ok = add<CommandButton>("OK");
  CommandButton& cancel = add<CommandButton>("Annulla");
};

class ApplicationTest : public ::testing::Test {
 protected:
  // The driver cannot be given the application when it is built, as the application is made from
  // the driver's services; the two are joined here, before each test.
  void SetUp() override { driver.attach(app); }
  // Must stay declared before app, which is built from driver.services(). Members are destroyed in
  // reverse, so the driver also outlives the application.
  HeadlessDriver driver{local_time(2026, 1, 1), "/nonexistent"};
  Application app{driver.services(), "Test"};
  FormLog log;
};

TEST_F(ApplicationTest, ChildrenActivateAfterTheHandlerAndDeactivateFirst) {
  auto main = app.create<Recorded>("Main", FormKind::mdi_main, log);
  auto a = app.create<Recorded>("A", FormKind::mdi_child, log);
  auto b = app.create<Recorded>("B", FormKind::mdi_child, log);
  app.show(*main);
  app.show(*a);
  EXPECT_EQ(app.active_child(), a.get());  // at once
  // A is the active child already, yet no activation is logged: show changes active_child itself,
  // while on_activate waits for run_until_idle.
  EXPECT_EQ(log, (FormLog{"Main load", "A load"}));
  app.show(*b);
  app.run_until_idle();
  // A's activation was overtaken by B's before it was delivered.
  EXPECT_EQ(log, (FormLog{"Main load", "A load", "B load", "Main activate", "B activate"}));
  log.clear();
  app.show(*a);
  app.run_until_idle();
  // A is still loaded, so showing it again brings no second "A load", only the change of
  // activation.
  EXPECT_EQ(log, (FormLog{"B deactivate", "A activate"}));

  // Unloading the active child changes the active child at once, so a loop
  // that unloads it until none is left ends.
  int unloaded = 0;
  while (Form* active = app.active_child()) {
    ASSERT_TRUE(app.unload(*active));
    // Fails at a third unload, so the loop cannot run on if active_child never becomes null.
    ASSERT_LT(++unloaded, 3);
  }
  EXPECT_EQ(unloaded, 2);
}

TEST_F(ApplicationTest, ClosingTheMainWindowUnloadsItsChildrenFirstAndMayBeRefused) {
  auto main = app.create<Recorded>("Main", FormKind::mdi_main, log);
  auto a = app.create<Recorded>("A", FormKind::mdi_child, log);
  app.show(*main);
  app.show(*a);
  app.run_until_idle();
  log.clear();
  // The child's refusal alone must keep the main window loaded and the application running.
  a->refuse_unload = true;
  driver.close(*main);
  EXPECT_TRUE(main->loaded());
  EXPECT_FALSE(app.ended());
  a->refuse_unload = false;
  // The refused attempt has logged its own query, which would spoil the comparison below.
  log.clear();
  driver.close(*main);
  // The child is asked and unloaded before the main window is even asked. The child hears reason
  // 2, the main window reason 0.
  EXPECT_EQ(log, (FormLog{"A query 2", "A unload", "Main query 0", "Main unload"}));
  EXPECT_TRUE(app.ended());
}

TEST_F(ApplicationTest, AnUnloadedFormIsMadeAfreshBySlotsNeverReloaded) {
  FormSlot<Recorded> slot;
  Recorded& first = slot.get(app, "A", FormKind::top_level, log);
  app.show(first);
  app.unload(first);
  // first is used after its unload, so the test relies on the unloaded object staying alive.
  app.show(first);  // a reference to an unloaded form stays unloaded
  EXPECT_FALSE(first.loaded());
  // The slot reports loaded forms only, and the next get therefore makes a new object instead of
  // returning the first.
  EXPECT_EQ(slot.loaded(), nullptr);
  Recorded& second = slot.get(app, "A", FormKind::top_level, log);
  EXPECT_NE(&first, &second);
}

TEST_F(ApplicationTest, TabSkipsHiddenAndStoplessControlsAndFollowsTheTabIndex) {
  auto entry = app.create<Entry>();
  app.show(*entry);
  EXPECT_EQ(entry->focused(), &entry->first);
  // From Text1, Tab passes the hidden Text2 and the stopless Text3 and lands on Text4.
  driver.press(vk::kTab);
  EXPECT_EQ(entry->focused(), &entry->last);
  driver.press(vk::kTab, kShiftMask);
  EXPECT_EQ(entry->focused(), &entry->first);
  // Taking index 0 pushes Text1 to 1, so Shift+Tab from Text1 now reaches Text4 as the one just
  // before it.
  entry->last.set_tab_index(0);
  EXPECT_EQ(entry->first.tab_index(), 1);
  driver.press(vk::kTab, kShiftMask);
  EXPECT_EQ(entry->focused(), &entry->last);
}

TEST_F(ApplicationTest, AClickFocusesAControlThatTabPassesBy) {
  auto entry = app.create<Entry>();
  app.show(*entry);
  // Typing into the box gives it the focus first, though it has no tab stop.
  driver.type_into(entry->no_stop, "A");
  EXPECT_EQ(entry->focused(), &entry->no_stop);
  EXPECT_EQ(entry->no_stop.text(), "A");
  driver.press(vk::kTab);
  EXPECT_EQ(entry->focused(), &entry->last);
  // A hidden control takes no focus from a click, so Text4 keeps it.
  driver.click(entry->hidden);
  EXPECT_EQ(entry->focused(), &entry->last);
}

TEST_F(ApplicationTest, AFocusRequestDuringAFocusChangeWins) {
  auto entry = app.create<Entry>();
  app.show(*entry);
  FormLog events;
  entry->first.on_lost_focus = [&] {
    events.push_back("first lost");
    // This runs while the focus is on its way from Text1 to Text4. The request replaces the target
    // of that change.
    entry->first.set_focus();
  };
  entry->last.on_got_focus = [&] { events.push_back("last got"); };
  entry->first.on_got_focus = [&] { events.push_back("first got"); };
  driver.press(vk::kTab);
  EXPECT_EQ(entry->focused(), &entry->first);
  // Text4 never hears that it got the focus, and Text1 loses it once only, so the request inside
  // the handler starts no loop.
  EXPECT_EQ(events, (FormLog{"first lost", "first got"}));
}

TEST_F(ApplicationTest, EnterAndEscClickTheDefaultAndCancelButtons) {
  auto entry = app.create<Entry>();
  app.show(*entry);
  FormLog clicks;
  entry->ok.on_click = [&] { clicks.push_back("ok"); };
  entry->cancel.on_click = [&] { clicks.push_back("cancel"); };
  // The focus is in Text1, so Enter goes to the default button and Esc to the cancel button.
  driver.press(vk::kReturn);
  driver.press(vk::kEscape);
  // A focused button stands in for the default one.
  entry->cancel.set_focus();
  driver.press(vk::kReturn);
  EXPECT_EQ(clicks, (FormLog{"ok", "cancel", "cancel"}));
  // The keys that clicked buttons left no character in the focused box.
  EXPECT_EQ(entry->first.text(), "");
}

TEST_F(ApplicationTest, KeysEditTheTextBoxUnlessAHandlerTakesThem) {
  auto entry = app.create<Entry>();
  app.show(*entry);
  TextBox& box = entry->first;
  box.set_max_length(6);
  int changes = 0;
  box.on_change = [&] { ++changes; };
  // Seven characters against a limit of six: the z is dropped and raises no change, hence six
  // changes.
  driver.type("abc\xE0xyz");  // the accented letter comes from a key that is no letter key
  EXPECT_EQ(box.text(), "abc\xE0xy");
  EXPECT_EQ(changes, 6);
  // With the caret after "abc\xE0xy", Left and Backspace remove the x, then Home and Delete remove
  // the a, which leaves "bc\xE0y".
  driver.press(vk::kLeft);
  driver.press(vk::kBack);
  driver.press(vk::kHome);
  driver.press(vk::kDelete);
  EXPECT_EQ(box.text(), "bc\xE0y");
  // The handler may change the character before the box gets it: taking 32 from a lowercase letter
  // makes it a capital, and 0 swallows the key.
  box.on_key_press = [](int& character) {
    if (character >= 'a' && character <= 'z') character -= 32;
    if (character == '1') character = 0;
  };
  // Position 4 is the end of the text, so the q arrives there as Q and the 1 not at all.
  box.set_sel_start(4);
  driver.type("q1");
  EXPECT_EQ(box.text(), "bc\xE0yQ");
  box.set_password_char('*');
  EXPECT_EQ(box.display_text(), "*****");
}

// The desktop's editing keys, in the model as every desktop's edits have
// them: Ctrl with a letter types its control character, which edits.
TEST_F(ApplicationTest, TheClipboardAndUndoKeysEditEveryTextBox) {
  auto entry = app.create<Entry>();
  app.show(*entry);
  TextBox& box = entry->first;
  driver.clipboard.set_text("Via Roma 1\r\nsecond line");
  // Letter keys are counted from kA: 'V' - 'A' is 21, so this is the key of the letter V.
  driver.press(vk::kA + 'V' - 'A', kCtrlMask);
  EXPECT_EQ(box.text(), "Via Roma 1") << "a single line takes the clipboard's first line";
  // One undo takes back the whole paste, not its last character.
  driver.press(vk::kA + 'Z' - 'A', kCtrlMask);
  EXPECT_EQ(box.text(), "");
  // Shift+Insert pastes the line again, then Ctrl+A and Ctrl+X cut all of it, so the clipboard
  // holds the single line instead of the two it began with.
  driver.press(vk::kInsert, kShiftMask);
  driver.press(vk::kA, kCtrlMask);
  driver.press(vk::kA + 'X' - 'A', kCtrlMask);
  EXPECT_EQ(box.text(), "");
  EXPECT_EQ(driver.clipboard.get_text(), "Via Roma 1");
  driver.type("abc");
  // Shift+Home selects from the caret back to the start, so the copy takes all of "abc". The copy
  // keeps the selection, which Shift+Delete then cuts.
  driver.press(vk::kHome, kShiftMask);
  driver.press(vk::kA + 'C' - 'A', kCtrlMask);
  EXPECT_EQ(driver.clipboard.get_text(), "abc");
  driver.press(vk::kDelete, kShiftMask);
  EXPECT_EQ(box.text(), "");
  // A password gives nothing to the clipboard.
  box.set_password_char('*');
  driver.type("segreto");
  driver.press(vk::kA, kCtrlMask);
  driver.press(vk::kA + 'C' - 'A', kCtrlMask);
  driver.press(vk::kInsert, kCtrlMask);
  // The refused cut must also leave the text alone: deleting it without a copy would lose what was
  // typed.
  driver.press(vk::kA + 'X' - 'A', kCtrlMask);
  EXPECT_EQ(driver.clipboard.get_text(), "abc");
  EXPECT_EQ(box.text(), "segreto");
}

TEST_F(ApplicationTest, PostedKeysAndTimersRunInOrder) {
  auto entry = app.create<Entry>();
  entry->ok.set_default(false);  // Enter would click it
  app.show(*entry);
  entry->first.on_key_press = [&](int& character) {
    if (character == ch::kEnter) {
      // Enter becomes a Tab: the posted key moves the focus, and the 0 below keeps the Enter from
      // the box. The Tab has been handled by the time type returns.
      app.post_key(vk::kTab);
      character = 0;
    }
  };
  driver.type("\r");
  EXPECT_EQ(entry->focused(), &entry->last);

  auto& timer = entry->add<Timer>("Timer1");
  int ticks = 0;
  timer.on_timer = [&] { ++ticks; };
  timer.set_interval(1000);
  timer.set_running(true);
  driver.advance(999);
  EXPECT_EQ(ticks, 0);
  // 999 and 2001 make 3000 ms, so ticks fall due at 1000, 2000 and 3000. A single advance has to
  // deliver all three instead of merging them.
  driver.advance(2001);
  EXPECT_EQ(ticks, 3);
}

TEST_F(ApplicationTest, AnUnexpectedOrDifferentMessageBoxFailsTheAction) {
  auto entry = app.create<Entry>();
  app.show(*entry);
  entry->ok.on_click = [&] { app.boxes().show({"Aggiorno Strade ?", "Test", MsgIcon::none, MsgButtons::ok_cancel, 0}); };
  // No box is expected yet, so the one the click shows fails the action.
  EXPECT_THROW(driver.click(entry->ok), UnexpectedModal);
  // A box is expected now, but with another text, which must fail just as an unexpected one does.
  driver.boxes.expect({"Aggiorno Clienti ?", MsgAnswer::ok, std::nullopt, std::nullopt, std::nullopt});
  EXPECT_THROW(driver.click(entry->ok), UnexpectedModal);
  driver.boxes.expect({"Aggiorno Strade ?", MsgAnswer::cancel, "Test", MsgIcon::none, MsgButtons::ok_cancel});
  EXPECT_NO_THROW(driver.click(entry->ok));
  // The mismatched expectation was used up by its failure; left in the queue, it would have met
  // the third click first.
  EXPECT_EQ(driver.boxes.pending(), 0u);
}

TEST_F(ApplicationTest, AModalWindowWaitsUntilItsActionsHideIt) {
  auto main = app.create<Entry>();
  app.show(*main);
  auto login = app.create<Entry>();
  login->ok.on_click = [&] { app.hide(*login); };
  // The script has to be set before show_modal, which returns only once the window is hidden. The
  // main window is named Entry as well, but it is shown without show_modal and so does not run it.
  driver.on_modal("Entry", [&](Form&) {
    EXPECT_EQ(app.keyboard_form(), login.get());
    driver.type("user");
    // Enter clicks the default button, whose handler hides the login and so ends the wait.
    driver.press(vk::kReturn);
  });
  app.show_modal(*login);
  EXPECT_EQ(login->first.text(), "user");
  EXPECT_FALSE(login->visible());
  EXPECT_TRUE(app.modal_stack().empty());
  // The keys go back to the window that was active before.
  EXPECT_EQ(app.keyboard_form(), main.get());
}

TEST_F(ApplicationTest, MenuShortcutsAndPathsClickTheirItems) {
  auto entry = app.create<Entry>();
  MenuItem& archivi = entry->menu().add("mnuArchivi", "&Archivi");
  int saved = 0;
  // Function keys are counted from kF1, so kF1 + 4 is F5.
  MenuItem& save = archivi.add("mnuSalva", "&Salva", {vk::kF1 + 4, 0});
  save.on_click = [&] { ++saved; };
  app.show(*entry);
  driver.press(vk::kF1 + 4);
  // The path names the captions without their "&".
  driver.click_menu(*entry, {"Archivi", "Salva"});
  save.set_enabled(false);
  driver.press(vk::kF1 + 4);
  // One click came from the key and one from the menu path; the press after the item was disabled
  // adds none.
  EXPECT_EQ(saved, 2);
}

}  // namespace
}  // namespace brenvox::forms

namespace brenvox::forms {
namespace {

// A control with work of its own on focus changes, as the input field has.
class Formatting : public TextBox {
 public:
  Formatting(Form& form, std::string name, int index, FormLog& log) : TextBox(form, std::move(name), index), log_(log) {}
  // Asks for the focus in the middle of a focus change, as a handler of on_lost_focus may, but
  // from the control's own work.
  void own_focus_lost() override {
    log_.push_back(name() + " own lost");
    if (hand_focus_to) hand_focus_to->set_focus();
  }
  void own_focus_gained() override { log_.push_back(name() + " own gained"); }
  // Where the control's own work on leaving sends the focus, if anywhere.
  Control* hand_focus_to = nullptr;

 private:
  FormLog& log_;
};

TEST_F(ApplicationTest, OwnFocusWorkRunsBeforeTheFormsFocusEvents) {
  auto form = app.create<Form>("F");
  auto& first = form->add<Formatting>("A", kNoIndex, log);
  auto& second = form->add<TextBox>("B");
  first.on_lost_focus = [&] { log.push_back("A LostFocus"); };
  second.on_got_focus = [&] { log.push_back("B GotFocus"); };
  form->set_tab_index(second, 1);
  app.show(*form);
  app.set_focus(first);
  // Drops what showing the form and focusing A have logged, so only the move to B is compared.
  log.clear();
  app.set_focus(second);
  // B is a plain TextBox, so its own work logs nothing and only its event appears.
  EXPECT_EQ(log, (FormLog{"A own lost", "A LostFocus", "B GotFocus"}));
}

TEST_F(ApplicationTest, FocusSentOnByTheLosersOwnWorkGetsTheGainingWork) {
  auto form = app.create<Form>("F");
  auto& first = form->add<Formatting>("A", kNoIndex, log);
  auto& clicked = form->add<Formatting>("B", kNoIndex, log);
  auto& sent_to = form->add<Formatting>("C", kNoIndex, log);
  first.hand_focus_to = &sent_to;
  clicked.on_got_focus = [&] { log.push_back("B GotFocus"); };
  sent_to.on_got_focus = [&] { log.push_back("C GotFocus"); };
  app.show(*form);
  app.set_focus(first);
  log.clear();
  driver.click(clicked);
  EXPECT_EQ(form->focused(), &sent_to);
  // B was clicked but hears nothing, because A's own work redirects the focus before B gains it. C
  // gets both its own work and its event, as if it had been the target from the start.
  EXPECT_EQ(log, (FormLog{"A own lost", "C own gained", "C GotFocus"}));
}

TEST_F(ApplicationTest, TheWindowListActivatesTheChosenChildAndArrangeTiles) {
  auto main = app.create<Recorded>("Main", FormKind::mdi_main, log);
  main->menu().add("mnuFinestre", "&Finestre").set_window_list(true);
  auto a = app.create<Recorded>("A", FormKind::mdi_child, log);
  auto b = app.create<Recorded>("B", FormKind::mdi_child, log);
  a->set_caption("Clienti");
  b->set_caption("Strade");
  app.show(*main);
  app.show(*a);
  app.show(*b);
  // The window list offers the children by caption, here "Clienti" for A, while B is the active
  // one.
  driver.click_menu(*main, {"Finestre", "Clienti"});
  EXPECT_EQ(app.active_child(), a.get());
  app.arrange(Arrange::tile_vertical);
  // Two children share the main window's width: A takes the left half and B starts where it ends.
  EXPECT_EQ(a->bounds().width, main->bounds().width / 2);
  EXPECT_EQ(b->bounds().left, main->bounds().width / 2);
  // The "&" before the number makes the digit the mnemonic; the one inside the caption is doubled
  // so that it shows as a plain "&".
  EXPECT_EQ(window_list_caption(2, "Fatture & note"), "&2 Fatture && note");
}

// Ctrl+Tab and Ctrl+F6 go to the next child, with Shift to the one before,
// round the list; Ctrl+F4 closes the active one as its close box does.
TEST_F(ApplicationTest, TheChildWindowKeysSwitchAndCloseChildren) {
  auto main = app.create<Recorded>("Main", FormKind::mdi_main, log);
  auto a = app.create<Recorded>("A", FormKind::mdi_child, log);
  auto b = app.create<Recorded>("B", FormKind::mdi_child, log);
  auto c = app.create<Recorded>("C", FormKind::mdi_child, log);
  app.show(*main);
  for (Form* child : {a.get(), b.get(), c.get()}) app.show(*child);
  EXPECT_EQ(app.active_child(), c.get());
  const int f4 = vk::kF1 + 3, f6 = vk::kF1 + 5;
  // Each step starts from the child that the step before left active: from C forward round the end
  // to A, on to B, back to A, and back round the start to C.
  const struct {
    int key, shift;
    Form* then;
  } steps[] = {{vk::kTab, kCtrlMask, a.get()},
               {f6, kCtrlMask, b.get()},
               {f6, kCtrlMask | kShiftMask, a.get()},
               {vk::kTab, kCtrlMask | kShiftMask, c.get()}};
  for (const auto& step : steps) {
    driver.press(step.key, step.shift);
    EXPECT_EQ(app.active_child(), step.then) << step.key << "/" << step.shift;
  }
  log.clear();
  driver.press(f4, kCtrlMask);
  EXPECT_FALSE(c->loaded());
  // The close key asks the child first, with the same reason as a person's own closing, before it
  // unloads.
  EXPECT_EQ(log.front(), "C query " + std::to_string(int(UnloadReason::user)));
  EXPECT_TRUE(main->loaded());
  // Another child must take over, but which of A and B it is stays open here.
  EXPECT_NE(app.active_child(), nullptr);
}

TEST(MenuTexts, ShortcutsShowBesideTheCaptions) {
  EXPECT_EQ(shortcut_text({vk::kF1 + 2, 0}), "F3");
  EXPECT_EQ(shortcut_text({vk::kA + 'P' - 'A', kCtrlMask}), "Ctrl+P");
  EXPECT_EQ(shortcut_text({vk::kF1 + 11, kShiftMask}), "Maiusc+F12");
  // A shortcut without a key has no text, so a menu item that has none shows only its caption.
  EXPECT_EQ(shortcut_text({}), "");
}

}  // namespace
}  // namespace brenvox::forms
