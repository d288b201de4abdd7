// The program's pictures: the card image, the splash background, the program
// picture, the tool bar's image strip and the status bar's icons, drawn as
// vector pictures so that the screen and the printer show the same image.
#pragma once

#include <memory>

#include "platform/forms/canvas.h"

namespace brenvox::nerbal {

inline constexpr int kCardBitmap = 101;
inline constexpr int kSplashBitmap = 102;
inline constexpr int kProgramPicture = 103;

// The bitmap with that number; nullptr when the program has none.
std::shared_ptr<const forms::Picture> ProgramBitmap(int number);
// The small icon with that number (1 the program, 2 the calendar); nullptr
// when the program has none.
std::shared_ptr<const forms::Picture> ProgramIcon(int number);
// Six images of `size` pixels side by side, three rows: normal, under the
// pointer, disabled; drawn in light gray, dark gray, white and black.
std::shared_ptr<const forms::Picture> ButtonStrip(int size);

}  // namespace brenvox::nerbal
