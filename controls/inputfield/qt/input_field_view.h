// The input field on the screen: the text box's line edit with the
// description part as a label over its right `PercStat` per cent. A program
// registers the view on its Qt backend before it shows a form.
#pragma once

#include "platform/forms/qt/control_view.h"

namespace brenvox::fendrix {

void add_input_field_view(forms::ControlViews& views);

}  // namespace brenvox::fendrix
