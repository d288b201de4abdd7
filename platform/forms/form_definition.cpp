// Reading, checking and building form definitions.
#include "platform/forms/form_definition.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/msgbox/terminal_text.h"

namespace brenvox::forms {

// The base class is initialized first, so it can still read file and cause before they are moved
// into the members. what() then reads like "main.def:12: bad number", while the parts stay
// available on their own.
DefinitionError::DefinitionError(std::string file, int line, std::string cause)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + cause),
      file_(std::move(file)),
      line_(line),
      cause_(std::move(cause)) {}

namespace {

// The quoted mark outlives the quotes themselves, so that the reader can refuse "12" in quotes as
// a number and a quoted text as a keyword.
struct Token {
  std::string text;
  bool quoted = false;
};

// A line's words and quoted texts; in a quoted text \" is a quote and \\ a
// backslash.
std::vector<Token> split_line(std::string_view line, std::string& error) {
  // A blank line and a failed one both return no tokens, so the caller has to look at error first.
  // A carriage return counts as white space, which lets files with CRLF line ends split like the
  // others.
  std::vector<Token> tokens;
  std::size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ' || line[at] == '\t' || line[at] == '\r') {
      ++at;
      continue;
    }
    Token token;
    if (line[at] == '"') {
      token.quoted = true;
      ++at;
      bool closed = false;
      while (at < line.size()) {
        char c = line[at++];
        if (c == '"') {
          closed = true;
          break;
        }
        // The character after a backslash is taken as it stands, so \n gives the letter n. An
        // escaped quote does not reach the closing test above, which has already been passed for
        // this round.
        if (c == '\\' && at < line.size()) c = line[at++];
        token.text += c;
      }
      if (!closed) {
        error = "text without its closing quote";
        return {};
      }
      // Conversion comes after the escapes are resolved and covers quoted texts only; bare words
      // keep the bytes they have in the file.
      token.text = terminal_input_to_cp1252(token.text);
    } else {
      while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r') token.text += line[at++];
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// One form property: type tells value_of how to read the arguments, words lists the choices of a
// word property, and apply hands the checked value to the form. The std::get inside apply must
// match type, or it throws when the form is built.
struct FormPropertyRule {
  ValueType type;
  std::vector<std::string> words;
  std::function<void(Form&, const PropertyValue&)> apply;
};

template <class Setter>
FormPropertyRule form_flag(Setter setter) {
  return {ValueType::flag, {}, [setter](Form& f, const PropertyValue& v) { (f.*setter)(std::get<bool>(v)); }};
}

template <class E>
FormPropertyRule form_word(void (Form::*setter)(E), std::vector<std::pair<std::string, E>> words) {
  // The accepted words and their meanings come from the same list, so a word that passes the check
  // in value_of also has an enum value. The lambda copies the list because the rule outlives this
  // call.
  FormPropertyRule rule{ValueType::word, {}, {}};
  for (const auto& [word, _] : words) rule.words.push_back(word);
  rule.apply = [setter, words](Form& form, const PropertyValue& value) {
    for (const auto& [word, meaning] : words) {
      if (word == std::get<std::string>(value)) (form.*setter)(meaning);
    }
  };
  return rule;
}

const std::map<std::string, FormPropertyRule, std::less<>>& form_properties() {
  // Built on the first call and kept for the rest of the program, so the iterators that
  // form_property gets from it stay valid.
  static const std::map<std::string, FormPropertyRule, std::less<>> rules = {
      {"caption", {ValueType::text, {}, [](Form& f, const PropertyValue& v) { f.set_caption(std::get<std::string>(v)); }}},
      {"tag", {ValueType::text, {}, [](Form& f, const PropertyValue& v) { f.set_tag(std::get<std::string>(v)); }}},
      {"back_color", {ValueType::color, {}, [](Form& f, const PropertyValue& v) { f.set_back_color(std::get<Rgb>(v)); }}},
      {"bounds", {ValueType::rect, {}, [](Form& f, const PropertyValue& v) { f.move(std::get<Rect>(v)); }}},
      {"window_state", form_word<WindowState>(&Form::set_window_state, {{"normal", WindowState::normal},
                                                                         {"minimized", WindowState::minimized},
                                                                         {"maximized", WindowState::maximized}})},
      {"border", form_word<BorderStyle>(&Form::set_border, {{"none", BorderStyle::none},
                                                            {"fixed_single", BorderStyle::fixed_single},
                                                            {"sizable", BorderStyle::sizable},
                                                            {"fixed_dialog", BorderStyle::fixed_dialog},
                                                            {"fixed_tool_window", BorderStyle::fixed_tool_window},
                                                            {"thin", BorderStyle::thin}})},
      {"control_box", form_flag(&Form::set_control_box)},
      {"min_button", form_flag(&Form::set_min_button)},
      {"max_button", form_flag(&Form::set_max_button)},
      {"sizable", form_flag(&Form::set_sizable)},
      {"centered", form_flag(&Form::set_centered)},
      {"topmost", form_flag(&Form::set_topmost)},
      {"show_in_taskbar", form_flag(&Form::set_show_in_taskbar)},
  };
  return rules;
}

const char* type_description(ValueType type) {
  // The phrases complete the message in value_of, as in "bounds takes left top width height"; a
  // new value type needs one here as well.
  switch (type) {
    case ValueType::text: return "a text";
    case ValueType::integer: return "a whole number";
    case ValueType::flag: return "yes or no";
    case ValueType::color: return "red green blue";
    case ValueType::rect: return "left top width height";
    case ValueType::font: return "a font name, its points and optionally bold";
    case ValueType::word: return "one of its words";
  }
  return "";
}

}  // namespace

// Reads a definition line by line; every refusal names the line.
class DefinitionReader {
 public:
  // The file name goes straight into the definition because fail takes it from there. The registry
  // is held by reference and has to outlive the reader.
  DefinitionReader(std::string file, const ControlKindRegistry& kinds) : kinds_(kinds) {
    definition_.file_ = std::move(file);
  }

  FormDefinition read(std::string_view text) {
    std::size_t start = 0;
    // The test is <= so that the text after the last line feed is read too, even when it is empty.
    // "a\nb" has size 3: the lines start at 0 and 2, then start becomes 4 and the loop ends. An
    // empty text counts as one empty line, which gives the failure below line number 1.
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      ++line_;
      read_line(text.substr(start, end - start));
      start = end + 1;
    }
    // A text of nothing but blank lines and comments gets this far, since read_line passes over
    // those without a check.
    if (definition_.name_.empty()) fail("the definition has no form line");
    // The definition is moved out of the reader, so a reader serves for one read only.
    return std::move(definition_);
  }

 private:
  // The kind of line that came last, which decides what a following property line belongs to.
  enum class Section { none, form, control, menu, toolbar };

  // Never returns, which is why value_of may end in a call to it without a return value. The line
  // named is the one being read, so a check has to be made before the reader moves on.
  [[noreturn]] void fail(const std::string& cause) const { throw DefinitionError(definition_.file_, line_, cause); }

  void read_line(std::string_view line) {
    std::string error;
    std::vector<Token> tokens = split_line(line, error);
    if (!error.empty()) fail(error);
    // Only a bare # at the start of the first word makes a comment; further along the line it is
    // part of an ordinary word.
    if (tokens.empty() || (!tokens[0].quoted && tokens[0].text.starts_with('#'))) return;
    if (tokens[0].quoted) fail("a line starts with a keyword, not a text");
    const std::string keyword = tokens[0].text;
    std::vector<Token> args(tokens.begin() + 1, tokens.end());
    // This holds back every other keyword until form_line has moved section_ on, so the handlers
    // below can rely on a form being there.
    if (section_ == Section::none && keyword != "form") fail("the definition starts with no form line");
    if (keyword == "form") return form_line(args);
    if (keyword == "control") return control_line(args);
    if (keyword == "menu" || keyword == "item") return menu_line(keyword == "menu", args);
    if (keyword == "separator") {
      if (definition_.menus_.empty()) fail("a separator outside a menu");
      expect_count("separator", args, 0);
      // An empty name with the caption "-" is the mark by which build knows a separator. It is
      // stored like an item, so a visible or enabled line after it applies to it.
      definition_.menus_.push_back({"", "-", false});
      section_ = Section::menu;
      return;
    }
    if (keyword == "toolbar_button") return toolbar_line(args);
    if (keyword == "toolbar_break") {
      expect_count("toolbar_break", args, 0);
      // The break is only remembered and goes to the next toolbar_button. Two breaks in a row
      // therefore count as one, and a break with no button after it leaves no trace.
      bar_pending_ = true;
      section_ = Section::toolbar;
      return;
    }
    // Any other word is taken for a property, so a misspelt keyword is refused as an unknown
    // property of whatever came before it.
    property_line(keyword, args);
  }

  void expect_count(const std::string& what, const std::vector<Token>& args, std::size_t wanted) const {
    if (args.size() < wanted) fail("missing field: " + what + " needs " + std::to_string(wanted) + " values");
    // Since there are more arguments than wanted, args[wanted] exists and is the first surplus
    // one.
    if (args.size() > wanted) fail("extra text after " + what + ": \"" + args[wanted].text + "\"");
  }

  int integer(const Token& token) const {
    int value = 0;
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    auto [end, error] = std::from_chars(first, last, value);
    // The whole word has to be used up, so "12px" is refused, as are a number too large for an int
    // and one in quotes. Negative numbers pass; callers that can't take them check for themselves.
    if (token.quoted || error != std::errc() || end != last) fail("bad number \"" + token.text + "\"");
    return value;
  }

  float decimal(const Token& token) const {
    float value = 0;
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    // from_chars ignores the locale, so 9.5 is written with a point on every system. Zero and
    // negative values are refused below.
    auto [end, error] = std::from_chars(first, last, value);
    if (token.quoted || error != std::errc() || end != last || value <= 0) fail("bad number \"" + token.text + "\"");
    return value;
  }

  PropertyValue value_of(const std::string& property, ValueType type, const std::vector<std::string>& words,
                         const std::vector<Token>& args) const {
    // Unlike expect_count, this names what the property takes rather than a bare number of values.
    auto count = [&](std::size_t wanted) {
      if (args.size() < wanted) {
        fail("missing field: " + property + " takes " + type_description(type));
      }
      if (args.size() > wanted) fail("extra text after " + property + ": \"" + args[wanted].text + "\"");
    };
    switch (type) {
      case ValueType::text:
        count(1);
        // Quotes are needed only for a text with white space in it or one that is empty; a single
        // bare word is accepted as well.
        return args[0].text;
      case ValueType::integer:
        count(1);
        return integer(args[0]);
      case ValueType::flag:
        count(1);
        if (args[0].text == "yes") return true;
        if (args[0].text == "no") return false;
        fail(property + " takes yes or no, not \"" + args[0].text + "\"");
      case ValueType::color: {
        count(3);
        int parts[3];
        for (int i = 0; i < 3; ++i) {
          parts[i] = integer(args[std::size_t(i)]);
          // The range is checked while the part is still an int, because the cast below would wrap
          // 256 to 0.
          if (parts[i] < 0 || parts[i] > 255) fail("colour part " + args[std::size_t(i)].text + " is not 0 to 255");
        }
        return Rgb{std::uint8_t(parts[0]), std::uint8_t(parts[1]), std::uint8_t(parts[2])};
      }
      case ValueType::rect: {
        count(4);
        Rect rect{integer(args[0]), integer(args[1]), integer(args[2]), integer(args[3])};
        // Left and top may be negative, and a size of zero is accepted.
        if (rect.width < 0 || rect.height < 0) fail(property + " has a negative size");
        return rect;
      }
      case ValueType::font: {
        // Three arguments are right only if the last is bold. Any other number goes to count(2),
        // so a lone font name is reported as a missing field and a fourth argument as extra text.
        if (args.size() == 3) {
          if (args[2].text != "bold") fail("a font ends with its points or bold, not \"" + args[2].text + "\"");
        } else {
          count(2);
        }
        return Font{args[0].text, decimal(args[1]), args.size() == 3};
      }
      case ValueType::word:
        count(1);
        // An unknown word is answered with the full list, for example "takes one of normal,
        // minimized, maximized".
        if (std::find(words.begin(), words.end(), args[0].text) == words.end()) {
          std::string known;
          for (const std::string& word : words) known += (known.empty() ? "" : ", ") + word;
          fail(property + " takes one of " + known + ", not \"" + args[0].text + "\"");
        }
        return args[0].text;
    }
    // Each case above returns or fails, so this is reached only by a value outside the enum.
    fail("unknown value type");
  }

  void form_line(const std::vector<Token>& args) {
    // read_line lets no other keyword through while section_ is none, so any other section means
    // that a form line has been read.
    if (section_ != Section::none) fail("a second form line");
    expect_count("form", args, 2);
    static const std::map<std::string, FormKind, std::less<>> kinds = {
        {"top_level", FormKind::top_level}, {"mdi_main", FormKind::mdi_main}, {"mdi_child", FormKind::mdi_child}};
    auto kind = kinds.find(args[1].text);
    if (kind == kinds.end()) fail("unknown form kind \"" + args[1].text + "\"");
    definition_.name_ = args[0].text;
    definition_.kind_ = kind->second;
    section_ = Section::form;
  }

  void control_line(const std::vector<Token>& args) {
    if (args.size() < 2) fail("missing field: control needs a kind and a name");
    if (args.size() > 3) fail("extra text after control: \"" + args[3].text + "\"");
    const ControlKindEntry* kind = kinds_.find(args[0].text);
    if (!kind) fail("unknown control kind \"" + args[0].text + "\"");
    FormDefinition::ControlLine control;
    control.line = line_;
    control.name = args[1].text;
    if (args.size() == 3) {
      control.index = integer(args[2]);
      if (control.index < 0) fail("bad number \"" + args[2].text + "\": an index is 0 or more");
    }
    const std::string shown = control.name + (control.index == kNoIndex ? "" : "(" + std::to_string(control.index) + ")");
    // Name and index are unique together: "cmd 0" and "cmd 1" can stand side by side, a second
    // "cmd 1" can't.
    if (!names_.insert({control.name, control.index}).second) fail("duplicate control " + shown);
    // The first use of a name settles whether it is an array; insert leaves that entry as it is
    // and returns it. After a plain "cmd", the line "cmd 1" passes the duplicate check above but
    // is refused here, as false meets true.
    auto [array, first] = array_names_.insert({control.name, control.index != kNoIndex});
    if (!first && array->second != (control.index != kNoIndex)) {
      fail(control.name + " is both a single control and a control array");
    }
    control.make = kind->make;
    definition_.controls_.push_back(std::move(control));
    // Kept for the property lines that follow, which are looked up by this kind.
    kind_ = kind;
    kind_name_ = args[0].text;
    section_ = Section::control;
  }

  void menu_line(bool top, const std::vector<Token>& args) {
    if (!top && definition_.menus_.empty()) fail("an item outside a menu");
    expect_count(top ? "menu" : "item", args, 2);
    // Menus and items form one flat list in file order, and build restores the nesting from the
    // top mark. An item belongs to the last menu line before it, even if control lines stand
    // between them.
    definition_.menus_.push_back({args[0].text, args[1].text, top});
    section_ = Section::menu;
  }

  void toolbar_line(const std::vector<Token>& args) {
    expect_count("toolbar_button", args, 2);
    definition_.toolbar_.push_back({args[0].text, args[1].text, bar_pending_});
    bar_pending_ = false;
    section_ = Section::toolbar;
  }

  void property_line(const std::string& property, const std::vector<Token>& args) {
    switch (section_) {
      case Section::form: return form_property(property, args);
      case Section::control: return control_property(property, args);
      case Section::menu: return menu_property(property, args);
      // Section none was ruled out in read_line, which leaves only the tool bar for this case.
      default: fail("property " + property + " after the tool bar belongs to nothing");
    }
  }

  void form_property(const std::string& property, const std::vector<Token>& args) {
    auto rule = form_properties().find(property);
    if (rule == form_properties().end()) fail("a form has no property \"" + property + "\"");
    // The value is checked now and applied only in build, so a wrong one is refused before any
    // form exists.
    definition_.form_settings_.push_back(
        {line_, value_of(property, rule->second.type, rule->second.words, args), rule->second.apply});
  }

  void control_property(const std::string& property, const std::vector<Token>& args) {
    // There is a last control here, because section_ becomes control only after control_line has
    // stored one.
    FormDefinition::ControlLine& control = definition_.controls_.back();
    if (property == "container") {
      if (args.empty() || args.size() > 2) fail("missing field: container needs a name and optionally an index");
      const int index = args.size() == 2 ? integer(args[1]) : kNoIndex;
      // The container has to come earlier in the file, because build creates controls in file
      // order and looks the container up at once. The control's own name is already in names_, so
      // it needs the second test to keep it from containing itself.
      if (!names_.count({args[0].text, index}) || (args[0].text == control.name && index == control.index)) {
        fail("no control " + args[0].text + " defined before this line");
      }
      control.container = args[0].text;
      control.container_index = index;
      return;
    }
    if (property == "tab_index") {
      expect_count("tab_index", args, 1);
      control.tab_index = integer(args[0]);
      if (control.tab_index < 0) fail("bad number \"" + args[0].text + "\": a tab index is 0 or more");
      // Places must be unique but may have gaps, and lines may give them in any order.
      if (!tab_indexes_.insert(control.tab_index).second) fail("tab_index " + args[0].text + " given twice");
      return;
    }
    // container and tab_index are handled above for all kinds of control, so the registry is asked
    // only about the remaining properties.
    const PropertyRule* rule = kinds_.property(*kind_, property);
    if (!rule) fail(kind_name_ + " has no property \"" + property + "\"");
    control.settings.push_back({line_, property, value_of(property, rule->type, rule->words, args), rule->apply});
  }

  void menu_property(const std::string& property, const std::vector<Token>& args) {
    // The last entry may be a menu, an item or a separator; all three take the same two
    // properties.
    FormDefinition::MenuLine& menu = definition_.menus_.back();
    if (property != "visible" && property != "enabled") fail("a menu has no property \"" + property + "\"");
    const bool on = std::get<bool>(value_of(property, ValueType::flag, {}, args));
    (property == "visible" ? menu.visible : menu.enabled) = on;
  }

  const ControlKindRegistry& kinds_;
  FormDefinition definition_;
  int line_ = 0;
  Section section_ = Section::none;
  // Set by each control line, so it is not null while section_ is control.
  const ControlKindEntry* kind_ = nullptr;
  std::string kind_name_;
  bool bar_pending_ = false;
  // Every control so far by name and index, used for duplicates and for container lines.
  std::set<std::pair<std::string, int>> names_;
  // For each control name, whether its first use had an index.
  std::map<std::string, bool> array_names_;
  std::set<int> tab_indexes_;
};

FormDefinition FormDefinition::parse(std::string_view text, std::string file, const ControlKindRegistry& kinds) {
  return DefinitionReader(std::move(file), kinds).read(text);
}

FormDefinition FormDefinition::load(const std::string& path, const ControlKindRegistry& kinds) {
  // Binary mode keeps the bytes as stored; split_line deals with carriage returns.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DefinitionError(path, 0, "the file cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), path, kinds);
}

void FormDefinition::build(Form& form, const PictureSource& pictures) const {
  // Only reads the definition, so one definition can build several forms. The form's own settings
  // come before its controls exist.
  for (const FormSetting& setting : form_settings_) setting.apply(form, setting.value);
  // Tab places wait until all controls exist, because Form::set_tab_index clamps a place to the
  // end of the current order: with a single control built, place 3 would turn into 0.
  std::vector<std::pair<int, Control*>> tab_places;
  for (const ControlLine& line : controls_) {
    Control& control = line.make(form, line.name, line.index);
    // The parser accepted only containers defined earlier, so this one has already been built and
    // find has it.
    if (!line.container.empty()) control.set_container(form.find(line.container, line.container_index));
    for (const Setting& setting : line.settings) {
      try {
        setting.apply(control, setting.value, pictures);
      } catch (const std::invalid_argument& refused) {
        // A setting that refuses its value with std::invalid_argument is reported with its line in
        // the file; other exceptions pass through unchanged.
        throw DefinitionError(file_, setting.line, refused.what());
      }
    }
    if (line.tab_index >= 0) tab_places.emplace_back(line.tab_index, &control);
  }
  // Ascending, so that each control lands on its place and later ones shift
  // nothing already placed.
  std::sort(tab_places.begin(), tab_places.end());
  for (auto [place, control] : tab_places) control->set_tab_index(place);

  MenuItem* menu = nullptr;
  for (const MenuLine& line : menus_) {
    MenuItem* item = nullptr;
    if (line.top) {
      // Later lines go into this menu until the next top one. The parser refuses an item or
      // separator before the first menu, so menu is set by the time the branches below use it.
      item = menu = &form.menu().add(line.name, line.caption);
    } else if (line.caption == "-" && line.name.empty()) {
      item = &menu->add_separator();
    } else {
      item = &menu->add(line.name, line.caption);
    }
    item->set_visible(line.visible);
    item->set_enabled(line.enabled);
  }
}

DefinedForm::DefinedForm(Application& app, const FormDefinition& definition, const PictureSource& pictures)
    : Form(app, definition.name(), definition.kind()), definition_(definition) {
  // Runs once the Form base is complete, so controls can be added. The form is not loaded yet, so
  // its bounds setting does not call on_resize.
  definition.build(*this, pictures);
}

}  // namespace brenvox::forms
