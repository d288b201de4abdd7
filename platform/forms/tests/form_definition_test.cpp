// Form definitions: a good one builds the form, its controls, menus and tool
// bar entries as written; a kind added to the registry loads like the
// platform's own; bad ones are refused with the line and the cause.
#include "platform/forms/form_definition.h"

#include <gtest/gtest.h>

#include "platform/forms/headless/driver.h"
#include "platform/forms/shipped_form.h"
#include "platform/forms/choice_buttons.h"
#include "platform/forms/rich_text_box.h"
#include "platform/forms/text_box.h"

namespace brenvox::forms {
namespace {

// Line order matters here: a container must be defined above the control that names it, and items,
// separators and toolbar breaks act on what stands next to them. Box asks for a size of 0 by 0
// with auto_size, so its final size can only come from the picture.
constexpr const char* kGood = R"(# A small window.
form Entry mdi_child
caption "Dati è"
back_color 255 192 128
window_state maximized
control_box no

control picture_box Box
  bounds 100 100 0 0
  picture dot
  auto_size yes
control text_box Name
  bounds 10 20 300 40
  max_length 12
  tab_index 1
control label Caption 0
  caption "Nome \"primo\""
  container Box
  font "Arial" 9.75 bold
  alignment center
control label Caption 1
  visible no
control command_button Ok
  caption "&OK"
  default yes
  tab_index 0
control option_button Pick 0
  caption "&Primo"
control option_button Pick 1
  caption "&Secondo"
control check_box Again
  caption "Ancora"
control rich_text_box Notes
  fore_color 192 0 0

menu Copy "Copia"
  visible no
item CopyCode "Copia il codice"
separator

toolbar_button "Uno" "Il primo"
toolbar_break
toolbar_button "Due" "Il secondo"
)";

class FormDefinitionTest : public ::testing::Test {
 protected:
  // The driver is attached before a test body makes its first form.
  FormDefinitionTest() { driver.attach(app); }

  HeadlessDriver driver{local_time(2026, 12, 14, 10), "/nonexistent"};
  Application app{driver.services(), "Test"};
  // A copy for each test: the kind one test adds is not seen by the others.
  ControlKindRegistry kinds = standard_control_kinds();
};

// Picture source for build: a picture of 4 by 3 pixels for "dot" and null for other names, which
// build turns into a DefinitionError.
std::shared_ptr<const Picture> dot(std::string_view name) {
  return name == "dot" ? std::make_shared<Picture>(4, 3) : nullptr;
}

// Loading has two steps. parse checks the text and needs no application; build then fills a form
// the caller made with the parsed name and kind. The toolbar entries are read from the definition,
// not from the form.
TEST_F(FormDefinitionTest, BuildsTheFormAsWritten) {
  const FormDefinition definition = FormDefinition::parse(kGood, "entry.form", kinds);
  EXPECT_EQ(definition.name(), "Entry");
  EXPECT_EQ(definition.kind(), FormKind::mdi_child);
  Form form(app, definition.name(), definition.kind());
  definition.build(form, dot);

  // The è is two bytes of UTF-8 in the definition and the single byte E8 in the form's caption.
  EXPECT_EQ(form.caption(), "Dati \xE8");
  EXPECT_EQ(form.back_color(), (Rgb{255, 192, 128}));
  EXPECT_EQ(form.window_state(), WindowState::maximized);
  EXPECT_FALSE(form.control_box());

  auto& box = form.get<PictureBox>("Box");
  // Left and top stay as written, while auto_size replaces the zero width and height with the
  // picture's 4 by 3 pixels, turned into twips.
  EXPECT_EQ(box.bounds(), (Rect{100, 100, 4 * kTwipsPerPixel, 3 * kTwipsPerPixel}));
  auto& name = form.get<TextBox>("Name");
  EXPECT_EQ(name.bounds(), (Rect{10, 20, 300, 40}));
  EXPECT_EQ(name.max_length(), 12);
  auto& first = form.get<Label>("Caption", 0);
  EXPECT_EQ(first.caption(), "Nome \"primo\"");
  EXPECT_EQ(first.container(), &box);
  EXPECT_EQ(first.font(), (Font{"Arial", 9.75f, true}));
  EXPECT_EQ(first.alignment(), Alignment::center);
  EXPECT_FALSE(form.get<Label>("Caption", 1).visible());
  // Both labels share one name and differ by index, which makes them a control array of two.
  EXPECT_EQ(form.array("Caption").size(), 2u);
  auto& ok = form.get<CommandButton>("Ok");
  EXPECT_TRUE(ok.is_default());
  // The tab order follows the numbers given, not the order of the lines: Ok is defined after Name
  // yet comes first.
  EXPECT_EQ(form.tab_index_of(ok), 0);
  EXPECT_EQ(form.tab_index_of(name), 1);
  // Option buttons of one container exclude each other.
  auto& second = form.get<OptionButton>("Pick", 1);
  EXPECT_EQ(second.caption(), "&Secondo");
  form.get<OptionButton>("Pick", 0).set_value(true);
  second.set_value(true);
  // Setting the second button clears the first because neither names a container, so both sit
  // directly on the form.
  EXPECT_FALSE(form.get<OptionButton>("Pick", 0).value());
  EXPECT_EQ(form.get<CheckBox>("Again").caption(), "Ancora");
  auto& notes = form.get<RichTextBox>("Notes");
  EXPECT_EQ(notes.fore_color(), (Rgb{192, 0, 0}));
  notes.set_text("uno\n");
  // append adds the text as it is; the line breaks in the result are those passed in.
  notes.append("due\n");
  EXPECT_EQ(notes.text(), "uno\ndue\n");

  MenuItem* copy = form.menu().find("Copy");
  // A null pointer or a short item list would break the lines that follow, so these checks stop
  // the test instead of going on.
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->visible());
  // The item and the separator went into the menu opened last before them, in the order written.
  ASSERT_EQ(copy->items().size(), 2u);
  EXPECT_EQ(copy->items()[0]->caption(), "Copia il codice");
  EXPECT_TRUE(copy->items()[1]->separator());

  // toolbar_break is no entry of its own: it sets bar_before on the button after it, so three
  // lines give two entries.
  ASSERT_EQ(definition.toolbar().size(), 2u);
  EXPECT_EQ(definition.toolbar()[0].caption, "Uno");
  EXPECT_EQ(definition.toolbar()[0].tooltip, "Il primo");
  EXPECT_FALSE(definition.toolbar()[0].bar_before);
  EXPECT_TRUE(definition.toolbar()[1].bar_before);
}

// A control that a library brings: the loader knows it only through the
// registry.
class Gauge : public Control {
 public:
  // Control's constructor asks for a ControlKind, so Gauge borrows picture_box. The definition
  // still finds it by the registry's word "gauge".
  Gauge(Form& form, std::string name, int index) : Control(form, ControlKind::picture_box, std::move(name), index) {}
  int level = 0;
};

TEST_F(FormDefinitionTest, AKindAddedToTheRegistryLoads) {
  // The factory adds the control to the form, which owns it, and hands back a reference for the
  // property setters to work on.
  ControlKindEntry gauge{[](Form& form, std::string name, int index) -> Control& {
                           return form.add<Gauge>(std::move(name), index);
                         },
                         {}};
  // The setter's cast holds because this entry's factory makes nothing but Gauge, and
  // std::get<int> matches the declared integer type. A different value type here would make
  // std::get throw.
  gauge.properties["level"] = {ValueType::integer, {}, [](Control& c, const PropertyValue& v, const PictureSource&) {
                                 static_cast<Gauge&>(c).level = std::get<int>(v);
                               }};
  kinds.add("gauge", std::move(gauge));
  // The gauge entry lists only level, yet bounds loads too: a new kind need not register the
  // properties that controls have in common.
  const auto definition =
      FormDefinition::parse("form F top_level\ncontrol gauge G\n  level 7\n  bounds 1 2 3 4\n", "f.form", kinds);
  Form form(app, "F");
  definition.build(form);
  EXPECT_EQ(form.get<Gauge>("G").level, 7);
  EXPECT_EQ(form.get<Gauge>("G").bounds(), (Rect{1, 2, 3, 4}));
}

// Each case gives a definition, the line blamed and the exact wording of the cause. The texts are
// compared whole, so rewording a message in the parser means changing this table.
TEST_F(FormDefinitionTest, BadDefinitionsAreRefusedWithTheLineAndTheCause) {
  struct Case {
    const char* text;
    int line;
    const char* cause;
  };
  const Case cases[] = {
      {"form F top_level\ncontrol dial D\n", 2, "unknown control kind \"dial\""},
      {"form F top_level\ncontrol label A\ncontrol label A\n", 3, "duplicate control A"},
      {"form F top_level\ncontrol label A 1\ncontrol label A 1\n", 3, "duplicate control A(1)"},
      {"form F top_level\ncontrol label A\ncontrol label A 0\n", 3,
       "A is both a single control and a control array"},
      {"form F top_level\ncontrol label A\n  bounds 1 2 3x 4\n", 3, "bad number \"3x\""},
      {"form F top_level\ncontrol label A\n  font \"Arial\" big\n", 3, "bad number \"big\""},
      {"form F top_level\ncontrol label A 1.5\n", 2, "bad number \"1.5\""},
      {"form F top_level\ncontrol label A\n  back_color 0 300 0\n", 3, "colour part 300 is not 0 to 255"},
      {"form F top_level\ncontrol label A\n  bounds 1 2 3\n", 3,
       "missing field: bounds takes left top width height"},
      {"form F top_level\ncontrol label\n", 2, "missing field: control needs a kind and a name"},
      {"form F\n", 1, "missing field: form needs 2 values"},
      {"form F top_level\ncontrol label A\n  caption\n", 3, "missing field: caption takes a text"},
      {"# nothing\n\n", 3, "the definition has no form line"},
      {"caption \"x\"\nform F top_level\n", 1, "the definition starts with no form line"},
      {"form F top_level\ncontrol label A\n  bounds 1 2 3 4 5\n", 3, "extra text after bounds: \"5\""},
      {"form F top_level\ncontrol label A\n  max_length 3\n", 3, "label has no property \"max_length\""},
      {"form F top_level\n  colour 1 2 3\n", 2, "a form has no property \"colour\""},
      {"form F window\n", 1, "unknown form kind \"window\""},
      {"form F top_level\ncontrol label A\n  visible maybe\n", 3, "visible takes yes or no, not \"maybe\""},
      {"form F top_level\ncontrol label A\n  alignment middle\n", 3,
       "alignment takes one of left, right, center, not \"middle\""},
      {"form F top_level\ncontrol label A\n  container B\n", 3, "no control B defined before this line"},
      {"form F top_level\ncontrol label A\n  tab_index 0\ncontrol label B\n  tab_index 0\n", 5,
       "tab_index 0 given twice"},
      {"form F top_level\ncontrol label A\n  caption \"open\n", 3, "text without its closing quote"},
      {"form F top_level\nitem I \"x\"\n", 2, "an item outside a menu"},
  };
  for (const Case& c : cases) {
    try {
      // Reaching the next line means the bad text was accepted. ADD_FAILURE records that without
      // leaving the loop, so the remaining cases still run.
      FormDefinition::parse(c.text, "bad.form", kinds);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const DefinitionError& error) {
      EXPECT_EQ(error.file(), "bad.form");
      EXPECT_EQ(error.line(), c.line) << c.text;
      EXPECT_EQ(error.cause(), c.cause) << c.text;
      // what() joins the three parts as file:line: cause, for example "bad.form:1: unknown form
      // kind \"window\"".
      EXPECT_EQ(std::string(error.what()), "bad.form:" + std::to_string(c.line) + ": " + c.cause);
    }
  }
}

TEST_F(FormDefinitionTest, AMissingPictureIsRefusedWhenTheFormIsBuilt) {
  const auto definition =
      FormDefinition::parse("form F top_level\ncontrol picture_box P\n  picture logo\n", "p.form", kinds);
  Form form(app, "F");
  try {
    definition.build(form, dot);
    ADD_FAILURE() << "built without its picture";
  } catch (const DefinitionError& error) {
    EXPECT_EQ(error.line(), 3);
    EXPECT_EQ(error.cause(), "no picture named \"logo\"");
  }
}

TEST_F(FormDefinitionTest, AMissingFileIsRefused) {
  // A file that cannot be read gives the same exception type as a bad definition, so callers need
  // one handler.
  EXPECT_THROW(FormDefinition::load("/nonexistent/f.form", kinds), DefinitionError);
}

// Shipped bytes as embed_file writes them: the text, then one NUL.
constexpr unsigned char kShippedA[] = "form A top_level\ncaption \"a\"\n";
// sizeof counts the closing NUL: these 17 characters give a size of 18, the layout that embedded
// files have.
constexpr unsigned char kShippedB[] = "form B top_level\n";
constexpr unsigned char kShippedBad[] = "form C top_level\n  colour 1 2 3\n";

// Both forms carry the same file name, so a cache keyed by name would answer A for b. Asking twice
// for a must give the same object, not an equal one, which is why addresses are compared.
TEST(ShippedForm, IsReadOnceAndToldApartByItsBytes) {
  const ShippedForm a{"same.form", kShippedA, sizeof kShippedA};
  const ShippedForm b{"same.form", kShippedB, sizeof kShippedB};
  const FormDefinition& first = shipped_definition(a);
  EXPECT_EQ(first.name(), "A");
  EXPECT_EQ(&shipped_definition(a), &first);
  EXPECT_EQ(shipped_definition(b).name(), "B");
  try {
    // A refused form throws from the lookup itself, with the name given here as the file.
    shipped_definition({"bad.form", kShippedBad, sizeof kShippedBad});
    ADD_FAILURE() << "accepted a bad shipped form";
  } catch (const DefinitionError& error) {
    EXPECT_EQ(error.file(), "bad.form");
    EXPECT_EQ(error.line(), 2);
  }
}

}  // namespace
}  // namespace brenvox::forms
