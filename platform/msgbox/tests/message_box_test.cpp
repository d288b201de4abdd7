#include "platform/msgbox/message_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/msgbox/terminal_text.h"

namespace brenvox {
namespace {

std::string shown_on(const MessageBoxRequest& request, MsgAnswer* answer) {
  std::FILE* out = std::tmpfile();
  HeadlessMessageBoxes boxes(out);
  *answer = boxes.show(request);
  std::rewind(out);
  std::string text;
  for (int c; (c = std::fgetc(out)) != EOF;) text += char(c);
  std::fclose(out);
  return text;
}

TEST(HeadlessMessageBoxes, WritesTitleAndTextAsUtf8AndTakesTheDefaultButton) {
  MsgAnswer answer{};
  std::string text = shown_on({"Il sesso \xE8 errato.", "Codice fiscale", MsgIcon::error,
                               MsgButtons::yes_no, 1},
                              &answer);
  EXPECT_EQ(text, "[Codice fiscale] Il sesso \xC3\xA8 errato.\n");
  EXPECT_EQ(answer, MsgAnswer::no);
}

TEST(MessageBoxes, DefaultAnswerFollowsTheButtonSet) {
  struct Case { MsgButtons buttons; int default_button; MsgAnswer answer; };
  const Case cases[] = {
      {MsgButtons::ok, 0, MsgAnswer::ok},
      {MsgButtons::ok_cancel, 1, MsgAnswer::cancel},
      {MsgButtons::yes_no_cancel, 2, MsgAnswer::cancel},
      {MsgButtons::abort_retry_ignore, 1, MsgAnswer::retry},
      {MsgButtons::yes_no, 5, MsgAnswer::yes},  // past the last button: the first
  };
  for (const auto& c : cases) {
    MessageBoxRequest request{"t", "T", MsgIcon::none, c.buttons, c.default_button};
    EXPECT_EQ(default_answer(request), c.answer) << int(c.buttons) << " " << c.default_button;
  }
}

TEST(TerminalText, ConvertsTheCodePagesUpperHalf) {
  EXPECT_EQ(cp1252_to_utf8("citt\xE0 \x80"), "citt\xC3\xA0 \xE2\x82\xAC");
  EXPECT_EQ(cp1252_to_utf8("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
}

// Texts cross to UTF-8 and back at the server's edge: no two bytes may
// become one character.
TEST(TerminalText, EveryByteComesBackWhole) {
  for (unsigned b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(terminal_input_to_cp1252(cp1252_to_utf8("a" + byte)), "a" + byte) << b;
  }
}

TEST(TerminalText, InputInUtf8BecomesWindows1252AndOtherInputStays) {
  struct Case { const char* input; const char* text; };
  const Case cases[] = {
      {"R\xC3\x88,NO\xC3\x88", "R\xC8,NO\xC8"},  // UTF-8 from a terminal
      {"\xE2\x82\xAC \xC5\x93", "\x80 \x9C"},      // characters of the upper half
      {"\xC5\x81\xF0\x9F\x98\x80", "??"},          // none in the code page
      {"R\xC8,NO\xC8", "R\xC8,NO\xC8"},              // Windows-1252 already
      {"\xC0\x80", "\xC0\x80"},                       // overlong, so not UTF-8
      {"\xED\xA0\x80", "\xED\xA0\x80"},             // a surrogate, so not UTF-8
      {"\xC3", "\xC3"},                                 // cut short
      {"plain ascii", "plain ascii"},
  };
  for (const Case& c : cases) EXPECT_EQ(terminal_input_to_cp1252(c.input), c.text) << c.input;
}

}  // namespace
}  // namespace brenvox
