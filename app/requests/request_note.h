// The row of the request's note as the queued jobs lay it out: the label
// "Nota alla richiesta" above the note field, both one column wide, the
// field with the help line that asks for an explaining note.
#pragma once

#include "app/requests/mask_layout.h"

namespace tavrel::requests {

// The width of the column the queued jobs lay their rows out in.
inline constexpr int kColumnWidth = 3855;

inline ShownControl request_note_label(int left, int top) {
  return {.control = label(5), .caption = "Nota alla richiesta", .left = left, .top = top, .width = kColumnWidth};
}

inline ShownControl request_note_field(int left, int top) {
  return {.control = field(6),
          .left = left,
          .top = top,
          .width = kColumnWidth,
          .tooltip = "Inserire nota esplicativa della richiesta di elaborazione"};
}

}  // namespace tavrel::requests
