/*
 * Answers message boxes without a window. show() writes the title and text to its stream as UTF-8,
 * then returns default_answer(), which picks by index from the ordered answers of the requested
 * button set.
 */
#include "platform/msgbox/message_box.h"

#include <span>

#include "platform/msgbox/terminal_text.h"

namespace brenvox {

namespace {

// The order in each array is what default_button counts along: 2 with yes_no_cancel gives cancel.
// The arrays are static, so the returned span stays valid after the call.
std::span<const MsgAnswer> buttons_of(MsgButtons buttons) {
  static constexpr MsgAnswer ok[] = {MsgAnswer::ok};
  static constexpr MsgAnswer ok_cancel[] = {MsgAnswer::ok, MsgAnswer::cancel};
  static constexpr MsgAnswer abort_retry_ignore[] = {MsgAnswer::abort, MsgAnswer::retry,
                                                     MsgAnswer::ignore};
  static constexpr MsgAnswer yes_no_cancel[] = {MsgAnswer::yes, MsgAnswer::no, MsgAnswer::cancel};
  static constexpr MsgAnswer yes_no[] = {MsgAnswer::yes, MsgAnswer::no};
  static constexpr MsgAnswer retry_cancel[] = {MsgAnswer::retry, MsgAnswer::cancel};
  switch (buttons) {
    case MsgButtons::ok_cancel: return ok_cancel;
    case MsgButtons::abort_retry_ignore: return abort_retry_ignore;
    case MsgButtons::yes_no_cancel: return yes_no_cancel;
    case MsgButtons::yes_no: return yes_no;
    case MsgButtons::retry_cancel: return retry_cancel;
    case MsgButtons::ok: break;
  }
  return ok;
}

}  // namespace

MsgAnswer default_answer(const MessageBoxRequest& request) {
  auto answers = buttons_of(request.buttons);
  // A default past the last button falls back to the first, as the system's boxes do.
  std::size_t index = request.default_button < 0 ? 0 : std::size_t(request.default_button);
  // Each set has at least one answer, so the fallback to the first exists.
  return index < answers.size() ? answers[index] : answers[0];
}

MsgAnswer HeadlessMessageBoxes::show(const MessageBoxRequest& request) {
  std::string line = "[";
  line.append(cp1252_to_utf8(request.title)).append("] ").append(cp1252_to_utf8(request.text)).append("\n");
  // Written by length, so a zero byte inside the text does not cut it short.
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
  return default_answer(request);
}

}  // namespace brenvox
