// Input fields on a form, driven through the headless driver as a person
// would: typing, Enter and Tab, the focus cycle, lookups, completion, the
// context menu, search mode and the members by name.
#include "controls/inputfield/input_field.h"

#include <gtest/gtest.h>

#include "controls/inputfield/field_rules.h"
#include "controls/inputfield/input_field_kind.h"
#include "controls/inputfield/input_field_members.h"
#include "controls/inputfield/property_stream.h"
#include "platform/forms/application.h"
#include "platform/forms/form.h"
#include "platform/forms/form_definition.h"
#include "platform/forms/headless/driver.h"

namespace brenvox::fendrix {
namespace {

namespace vk = forms::vk;
using controls::FormValue;
using forms::ExpectedBox;

// A data form: a lookup code, a date, an amount, a fiscal code, a town with
// completion, a display-only total, and a default button that Enter in a
// field must never reach.
class Anagrafica : public forms::Form {
 public:
  Anagrafica(forms::Application& app, FieldSharedState& shared)
      : Form(app, "Anagrafica"),
        codice(add<InputField>("Fendrix1", 0, shared)),
        data(add<InputField>("Fendrix1", 1, shared)),
        importo(add<InputField>("Fendrix1", 2, shared)),
        cf(add<InputField>("Fendrix1", 3, shared)),
        comune(add<InputField>("Fendrix1", 4, shared)),
        totale(add<InputField>("Fendrix1", 5, shared)),
        ok(add<forms::CommandButton>("OK")) {
    codice.set_codice("tabiva.codice");
    codice.set_decodifica("tabiva.descri");
    codice.set_nome("TABIVA.CODICE");
    codice.set_picture("#N = '#I'");
    data.set_tipo(kind::kDate);
    data.set_lunghezza(8);
    data.set_nome("DATA");
    data.set_picture("#N = #I");
    importo.set_tipo(kind::kNumber);
    importo.set_decimali(2);
    cf.set_tipo(kind::kFiscalCode);
    cf.set_lunghezza(16);
    comune.set_auto_complete(true);
    totale.set_tipo(kind::kNumber);
    totale.set_perc_stat(100);
    for (auto* field : {&codice, &data, &importo, &cf, &comune, &totale}) field->move({0, 0, 3000, 300});
    ok.set_default(true);
    ok.on_click = [this] { ++ok_clicks; };
    codice.on_richiesta_dati = [this](const std::string& c, const std::string& d) { lookups.push_back(c + "|" + d); };
  }
  InputField& codice;
  InputField& data;
  InputField& importo;
  InputField& cf;
  InputField& comune;
  InputField& totale;
  forms::CommandButton& ok;
  int ok_clicks = 0;
  std::vector<std::string> lookups;
};

class InputFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.attach(app);
    form = app.create<Anagrafica>(shared);
    app.show(*form);
  }
  void focus(InputField& field) { driver.click(field); }
  forms::Control* focused() const { return form->focused(); }
  // The field's boxes bear the program's title.
  void expect_box(const std::string& text) {
    driver.boxes.expect({text, MsgAnswer::ok, std::string("Tavrel"), MsgIcon::none, MsgButtons::ok});
  }

  forms::HeadlessDriver driver{forms::local_time(2026, 12, 16, 10), "/nonexistent"};
  forms::Application app{driver.services(), "Tavrel"};
  FieldSharedState shared;
  std::shared_ptr<Anagrafica> form;
};

TEST_F(InputFieldTest, AWrongDateAndEnterSaysSoAndTheFocusStays) {
  focus(form->data);
  driver.type("31022011");
  expect_box("Data non valida");
  driver.press(vk::kReturn);
  EXPECT_EQ(driver.boxes.pending(), 0u);
  EXPECT_EQ(focused(), &form->data);
  EXPECT_EQ(form->data.text(), "31022011") << "the refused date stays for correction";
  EXPECT_TRUE(form->data.valore().is_empty());
  EXPECT_EQ(form->data.stato(), mode::kNormal);

  driver.press(vk::kA, forms::kCtrlMask);
  driver.type("29022012");
  driver.press(vk::kReturn);
  EXPECT_EQ(focused(), &form->importo);
  EXPECT_EQ(form->data.text(), "29/02/2012");
  EXPECT_EQ(form->data.input(), "29022012");
  EXPECT_EQ(form->data.ricerca(), "DATA = 29022012");
  EXPECT_EQ(form->ok_clicks, 0) << "Enter in a field reached the default button";
  // Coming back shows the canonical text, all selected.
  driver.press(vk::kTab, forms::kShiftMask);
  EXPECT_EQ(focused(), &form->data);
  EXPECT_EQ(form->data.text(), "29022012");
  EXPECT_EQ(form->data.sel_length(), 8);
}

TEST_F(InputFieldTest, TabEnterAndArrowsMoveInOrderAndADisplayOnlyFieldPassesEveryKeyOn) {
  focus(form->codice);
  std::vector<const forms::Control*> visited;
  for (int key : {vk::kTab, vk::kReturn, vk::kTab, vk::kReturn, vk::kTab}) {
    driver.press(key);
    visited.push_back(focused());
  }
  EXPECT_EQ(visited, (std::vector<const forms::Control*>{&form->data, &form->importo, &form->cf, &form->comune,
                                                         &form->totale}));
  driver.press(vk::kA);  // any key in a display-only field is a Tab
  EXPECT_EQ(focused(), &form->ok);
  EXPECT_EQ(form->ok_clicks, 0);
}

TEST_F(InputFieldTest, AClickElsewhereKeepsWhatWasTypedAsTabWould) {
  // Typed and left by the mouse: validated and kept.
  focus(form->importo);
  driver.type("2026");
  focus(form->codice);
  EXPECT_EQ(focused(), &form->codice);
  EXPECT_EQ(form->importo.text(), "2.026,00");
  EXPECT_EQ(form->importo.valore(), FormValue::real(2026));
  focus(form->data);
  driver.type("05032011");
  driver.click(form->ok);
  EXPECT_EQ(form->data.text(), "05/03/2011");
  EXPECT_EQ(form->ok_clicks, 1);

  // A refused text holds the focus, stays for correction, and the click
  // is not made; a second click checks it again.
  focus(form->data);
  driver.press(vk::kA, forms::kCtrlMask);
  driver.type("99");
  expect_box("Data non valida");
  focus(form->codice);
  EXPECT_EQ(focused(), &form->data);
  EXPECT_EQ(form->data.text(), "99");
  expect_box("Data non valida");
  driver.click(form->ok);
  EXPECT_EQ(focused(), &form->data);
  EXPECT_EQ(form->ok_clicks, 1);
  EXPECT_EQ(form->data.valore(), *date_value({2011, 3, 5}));
  EXPECT_EQ(driver.boxes.pending(), 0u);

  // A field left untouched is not checked: an empty mandatory field lets
  // the mouse go.
  form->cf.set_obbligatorio(true);
  driver.press(vk::kA, forms::kCtrlMask);
  driver.type("06032011");
  focus(form->cf);
  focus(form->comune);
  EXPECT_EQ(focused(), &form->comune);
}

TEST_F(InputFieldTest, NumberKeysAreFilteredAndTheValueIsShownInItalianForm) {
  focus(form->importo);
  driver.type("1a2-34.5.6");  // a letter, an inner minus and a second point are refused
  EXPECT_EQ(form->importo.text(), "1234.56");
  driver.press(vk::kHome);
  EXPECT_EQ(form->importo.sel_start(), 7) << "Home is refused in a number field";
  driver.press(vk::kLeft);
  driver.press(vk::kLeft);
  EXPECT_EQ(form->importo.sel_start(), 5);
  driver.press(vk::kLeft, forms::kShiftMask);  // with Shift the edit selects
  EXPECT_EQ(form->importo.sel_text(), ".");
  driver.press(vk::kTab);
  EXPECT_EQ(form->importo.valore(), FormValue::real(1234.56));
  EXPECT_EQ(form->importo.text(), "1.234,56");
  EXPECT_EQ(form->importo.input(), "1234.56");
  // Erasing the point lets another one in.
  focus(form->importo);
  driver.press(vk::kEnd);
  for (int i = 0; i < 3; ++i) driver.press(vk::kBack);
  driver.type(".7");
  EXPECT_EQ(form->importo.text(), "1234.7");
}

TEST_F(InputFieldTest, FiscalCodesAreUpperCasedCheckedAndTypedLettersAndDigitsInPlace) {
  focus(form->cf);
  driver.type("1vrdnna6");  // the digit first is refused, letters rise
  EXPECT_EQ(form->cf.text(), "VRDNNA6");
  driver.type("0c45i138f");
  expect_box("Codice Fiscale non valido");
  driver.press(vk::kTab);
  EXPECT_EQ(focused(), &form->cf);
  EXPECT_EQ(form->cf.text(), "VRDNNA60C45I138F") << "the refused code stays for correction";
  driver.press(vk::kBack);
  driver.type("E");
  driver.press(vk::kTab);
  EXPECT_EQ(form->cf.valore(), FormValue::text("VRDNNA60C45I138E"));
  // A code put by the host in lower case is refused.
  expect_box("Codice Fiscale non valido");
  form->cf.set_input("vrdnna60c45i138e");
  EXPECT_EQ(form->cf.input(), "");
}

TEST_F(InputFieldTest, TextCompletesFromTheHistoryOfTypedTexts) {
  for (const char* town : {"ROMA", "ROMANO", "ROMA"}) {  // an entry that begins with it is not added again
    focus(form->comune);
    form->comune.set_text("");
    driver.type(town);
    driver.press(vk::kTab);
    form->comune.set_valore(FormValue::text(""));
  }
  EXPECT_EQ(shared.history.entries(), (std::vector<std::string>{"ROMA", "ROMANO"}));
  focus(form->comune);
  driver.type("rom");
  EXPECT_EQ(form->comune.text(), "ROMANO");
  EXPECT_EQ(form->comune.sel_text(), "ANO");
  driver.press(vk::kBack);
  EXPECT_EQ(form->comune.sel_text(), "ANO");
  // Everything erased: the last entry, all selected.
  form->comune.select_all();
  driver.press(vk::kBack);
  EXPECT_EQ(form->comune.text(), "ROMANO");
  EXPECT_EQ(form->comune.sel_length(), 6);
}

// Passing through or emptying a number field leaves it empty, not "0": an
// empty field must neither show a value never typed nor search for one.
TEST_F(InputFieldTest, AnEmptyNumberFieldStaysEmptyWhenTheFocusLeaves) {
  focus(form->importo);
  driver.press(vk::kTab);
  EXPECT_EQ(form->importo.text(), "");
  EXPECT_EQ(form->importo.input(), "");
  EXPECT_TRUE(controls::is_blank_value(form->importo.valore()));
  focus(form->importo);
  driver.type("12");
  driver.press(vk::kTab);
  EXPECT_EQ(form->importo.text(), "12,00");
  focus(form->importo);
  driver.press(vk::kBack);  // the whole text is selected on entry
  driver.press(vk::kTab);
  EXPECT_EQ(form->importo.text(), "");
  EXPECT_EQ(form->importo.input(), "");
  EXPECT_TRUE(controls::is_blank_value(form->importo.valore()));
  // Back in the field there is still nothing to edit.
  focus(form->importo);
  EXPECT_EQ(form->importo.text(), "");
}

TEST_F(InputFieldTest, LeavingALookupFieldAsksForTheLookupOnlyWhenDue) {
  focus(form->codice);
  driver.type("22");
  driver.press(vk::kTab);
  EXPECT_EQ(form->lookups, (std::vector<std::string>{"tabiva.codice|tabiva.descri"}));
  EXPECT_EQ(form->codice.ricerca(), "TABIVA.CODICE = '22'");
  form->codice.set_valdecod("IVA 22%");
  // Unchanged and nothing pending: nothing.
  focus(form->codice);
  driver.press(vk::kTab);
  EXPECT_EQ(form->lookups.size(), 1u);
  // Any value the host assigns makes the next lookup field ask once.
  form->importo.set_valore(FormValue::real(3));
  focus(form->codice);
  driver.press(vk::kTab);
  driver.press(vk::kTab, forms::kShiftMask);
  driver.press(vk::kTab);
  EXPECT_EQ(form->lookups.size(), 2u);
  EXPECT_EQ(form->codice.decode_text(), "IVA 22%");
}

TEST_F(InputFieldTest, SearchModeTakesTheComparisonIntoTheTemplate) {
  form->data.set_stato(mode::kSearch);
  EXPECT_EQ(form->data.lunghezza(), 9);
  focus(form->data);
  driver.type(">01012011");
  driver.press(vk::kTab);
  EXPECT_EQ(form->data.picture(), "#N >= #I");
  EXPECT_EQ(form->data.input(), ">01012011");
  EXPECT_EQ(form->data.ricerca(), "DATA >= 01012011");
  EXPECT_EQ(form->data.text(), ">01/01/2011");
  // A failed check leaves its code and shows nothing.
  focus(form->data);
  form->data.set_text("32012011");
  driver.press(vk::kTab);
  EXPECT_EQ(form->data.stato(), failure::kDateOrTime);
  EXPECT_EQ(focused(), &form->data);
  // Back to normal mode: the comparison leaves the template.
  form->data.set_stato(mode::kNormal);
  EXPECT_EQ(form->data.picture(), "#N = #I");
  EXPECT_EQ(form->data.lunghezza(), 8);
}

// The two messages that say nothing of the field name it: by its help
// text, or by the label just left of it or above it.
TEST_F(InputFieldTest, MandatoryAndRangeFailuresNameTheFieldAndKeepTheLastAcceptedValue) {
  form->importo.set_range("1:9");
  form->importo.set_obbligatorio(true);
  form->importo.set_tooltip("Importo della rata");
  focus(form->importo);
  driver.type("5");
  driver.press(vk::kTab);
  EXPECT_EQ(form->importo.valore(), FormValue::real(5));
  focus(form->importo);
  driver.type("10");
  expect_box("Valore non accettabile: Importo della rata");
  driver.press(vk::kTab);
  EXPECT_EQ(form->importo.text(), "10") << "a refused range leaves the text";
  form->importo.move({2000, 900, 1500, 285});
  auto& far_label = form->add<forms::Label>("lblLontano");
  far_label.set_caption("Altro");
  far_label.move({0, 300, 3000, 195});
  auto& label = form->add<forms::Label>("lblImporto");
  label.set_caption("&Importo: ");
  label.move({0, 930, 1900, 195});
  driver.press(vk::kBack);
  driver.press(vk::kBack);
  expect_box("Campo obbligatorio: Importo");
  driver.press(vk::kReturn);
  EXPECT_EQ(form->importo.valore(), FormValue::real(5));
  EXPECT_EQ(focused(), &form->importo);
}

TEST_F(InputFieldTest, TheContextMenuEditsAndSwitchesSortModeAndPrintExclusion) {
  focus(form->codice);
  driver.type("ABC");
  form->codice.select_all();
  driver.right_click(form->codice);
  forms::MenuItem* menu = driver.open_popup();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->find_path({"Copia\tCTRL+C"})->enabled());
  EXPECT_FALSE(menu->find_path({"Incolla\tCTRL+V"})->enabled());
  EXPECT_FALSE(menu->find_path({"Stato", "Ricerca"})->checked());
  EXPECT_TRUE(menu->find_path({"Stato", "Normale"})->checked());
  driver.choose_popup("Taglia\tCTRL+X");
  EXPECT_EQ(form->codice.text(), "");
  EXPECT_EQ(driver.clipboard.get_text(), "ABC");
  driver.press(vk::kF10, forms::kShiftMask);
  EXPECT_TRUE(driver.open_popup()->find_path({"Incolla\tCTRL+V"})->enabled());
  driver.choose_popup("Incolla\tCTRL+V");
  EXPECT_EQ(form->codice.text(), "ABC");
  driver.right_click(form->codice);
  driver.choose_popup("Annulla");
  EXPECT_EQ(form->codice.text(), "");

  auto choose = [&](const std::vector<std::string>& path) {
    driver.right_click(form->codice);
    app.click_menu(*driver.open_popup()->find_path(path));
  };
  form->codice.set_ordinamento("D");
  choose({"Ordina", "Crescente"});
  EXPECT_EQ(form->codice.ordinamento(), "C");
  choose({"Ordina", "Crescente"});
  EXPECT_EQ(form->codice.ordinamento(), " ");
  choose({"Stato", "Ricerca"});
  EXPECT_EQ(form->codice.stato(), mode::kSearch);
  driver.right_click(form->codice);
  EXPECT_TRUE(driver.open_popup()->find_path({"Stato", "Ricerca"})->checked());
  choose({"Stato", "Normale"});
  EXPECT_EQ(form->codice.stato(), mode::kNormal);
  form->codice.clear_modified();
  choose({"Escuso stampa"});
  EXPECT_EQ(form->codice.default_text(), "-");
  driver.right_click(form->codice);
  EXPECT_TRUE(driver.open_popup()->find_path({"Escuso stampa"})->checked());
  driver.choose_popup("Escuso stampa");
  EXPECT_EQ(form->codice.default_text(), "");
  EXPECT_FALSE(form->codice.modified());
}

TEST_F(InputFieldTest, ADisplayOnlyFieldHasNoContextMenu) {
  form->totale.set_valore(FormValue::real(1234));
  EXPECT_EQ(form->totale.decode_text(), "1.234");  // the description covers the field
  driver.right_click(form->totale);
  EXPECT_EQ(driver.open_popup(), nullptr);
  form->totale.open_context_menu();
  EXPECT_EQ(driver.open_popup(), nullptr);
}

TEST_F(InputFieldTest, MembersByName) {
  const auto& members = input_field_members();
  EXPECT_EQ(members.find("valore")->dispid, 5);
  EXPECT_EQ(members.find("ValidaInput")->dispid, 21);
  EXPECT_EQ(members.find("Nessuno"), nullptr);
  ASSERT_TRUE(members.put(form->data, "Valore", *date_value({2011, 3, 5})));
  EXPECT_EQ(members.get(form->data, "Input"), FormValue::text("05032011"));
  EXPECT_EQ(members.get(form->data, "Text"), FormValue::text("05/03/2011"));
  EXPECT_EQ(members.get(form->data, "Stato"), FormValue::long_integer(1));
  EXPECT_TRUE(members.put(form->data, "Lunghezza", FormValue::text("10")));
  EXPECT_EQ(form->data.max_length(), 10);
  EXPECT_FALSE(members.put(form->data, "Lunghezza", FormValue::text("dieci")));
  EXPECT_FALSE(members.put(form->data, "Nessuno", FormValue()));
  // An empty value empties the edit and keeps Input.
  form->data.set_valore(FormValue());
  EXPECT_EQ(form->data.text(), "");
  EXPECT_EQ(form->data.input(), "05032011");
  const FormValue bad[] = {FormValue::text("31022011")};
  expect_box("Data non valida");
  EXPECT_EQ(members.call(form->data, "ValidaInput", bad), FormValue::boolean(false));
  const FormValue sel[] = {FormValue::long_integer(1), FormValue::long_integer(3)};
  form->data.set_text("12345");  // the caret at 0: (0, 0) becomes (1, 3)
  EXPECT_EQ(members.call(form->data, "Sel", sel), FormValue());
  EXPECT_EQ(form->data.sel_start(), 1);
  EXPECT_EQ(form->data.sel_length(), 2);
  EXPECT_FALSE(members.call(form->data, "Sel", bad));
  driver.boxes.expect({"Fendrix Control, Version 1.0\nCampo di immissione formattato dei moduli.", MsgAnswer::ok,
                       std::string("About Fendrix Control"), MsgIcon::information, MsgButtons::ok});
  EXPECT_EQ(members.call(form->data, "AboutBox"), FormValue());
  EXPECT_EQ(driver.boxes.pending(), 0u);
}

// Forms built from a definition text, with the input field's kind known.
class InputFieldKind : public ::testing::Test {
 protected:
  InputFieldKind() {
    driver.attach(app);
    add_input_field_kind(kinds, shared);
  }
  std::shared_ptr<forms::Form> build(std::string_view text) {
    const auto definition = forms::FormDefinition::parse(text, "prova.form", kinds);
    auto form = app.create<forms::Form>("Prova");
    definition.build(*form);
    return form;
  }

  forms::HeadlessDriver driver{forms::local_time(2026, 12, 16, 10), "/nonexistent"};
  forms::Application app{driver.services(), "Tavrel"};
  FieldSharedState shared;
  forms::ControlKindRegistry kinds = forms::standard_control_kinds();
};

TEST_F(InputFieldKind, DefinitionsCreateFieldsAndApplyTheirDefault) {
  auto form = build(R"(form Prova top_level
control input_field Fendrix1 0
  tipo 2
  decimali 1
  default "7"
control input_field Fendrix1 1
  codice "tabiva.codice"
  default "3,1|"
control input_field Fendrix1 2
  default "-"
)");
  auto& plain = form->get<InputField>("Fendrix1", 0);
  auto& lookup = form->get<InputField>("Fendrix1", 1);
  auto& excluded = form->get<InputField>("Fendrix1", 2);
  EXPECT_EQ(plain.valore(), FormValue::real(7));
  EXPECT_EQ(plain.text(), "7");
  EXPECT_TRUE(lookup.valore().is_empty());
  EXPECT_TRUE(excluded.valore().is_empty());
  EXPECT_EQ(excluded.stato(), mode::kNormal);

  // A field loaded from its stored property stream.
  FieldProperties stored;
  stored.tipo = kind::kDate;
  stored.lunghezza = 8;
  stored.default_text = "01012011";
  auto& loaded = form->add<InputField>("Fendrix1", 3, shared);
  loaded.load_design(*read_property_stream(write_property_stream(stored)));
  EXPECT_EQ(loaded.design(), stored);
  EXPECT_EQ(loaded.max_length(), 8);
  EXPECT_EQ(loaded.valore(), *date_value({2011, 1, 1}));
}

// Codes, ids and years read as the clerk types them; quantities keep their
// thousands points.
TEST_F(InputFieldKind, IdentifierFieldsShowTheirDigitsPlain) {
  auto form = build(R"(form Prova top_level
control input_field Fendrix1 0
  tipo 2
  identifier yes
control input_field Fendrix1 1
  tipo 2
  codice "MOV__CAT.CACODIC"
control input_field Fendrix1 2
  tipo 2
control input_field Fendrix1 3
  tipo 2
  decimali 2
)");
  struct Case { int index; double value; const char* shown; };
  const Case cases[] = {
      {0, 2026, "2026"},      // a year
      {1, 1000, "1000"},      // a lookup's code
      {2, 12345, "12.345"},   // a reading
      {3, 1234.5, "1.234,50"} // an amount
  };
  for (const Case& c : cases) {
    auto& field = form->get<InputField>("Fendrix1", c.index);
    field.set_valore(FormValue::real(c.value));
    EXPECT_EQ(field.text(), c.shown);
    EXPECT_EQ(field.input(), c.index == 3 ? "1234.50" : std::to_string(int(c.value)));
  }
}

}  // namespace
}  // namespace brenvox::fendrix
