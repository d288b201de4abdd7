// The detail grids of a header-detail form: the rows that belong to the
// master record, up to seven grids. LoadDetailGrids fills each grid with one
// detail select built from the grid's link (its Tag) and its editor fields
// (Fendrix2), writes every cell through its editor so that it is formatted
// as the editor formats it, decodes coded columns, adds a totals row for sum
// and last-value columns and collects alarm lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "controls/inputfield/input_field.h"
#include "platform/forms/grid.h"

namespace tavrel::records {

class DataForm;
struct ModuleState;

// Grid g's first editor: its column c is Fendrix2(first_editor + c).
int first_editor(const ModuleState& state, int g);

// A grid's link with each master-field marker ("#" and the field's index
// in two characters, "#0 " or "#27") replaced by a blank, that field's
// Input and a blank. An Input that is no number goes in as a quoted
// literal, so that nothing typed changes the statement; text put in is
// never read again for markers.
std::string detail_link_text(std::string_view tag, const std::vector<brenvox::fendrix::InputField*>& masters);

// "Select all " columns " from " tables [" where " link] [" order by " sort]
// " for extract;" of one grid's editors.
std::string detail_select(std::string_view link_tag, const std::vector<brenvox::fendrix::InputField*>& editors,
                          const std::vector<brenvox::fendrix::InputField*>& masters);

// Leaves a grid with its title row and one empty row, whose first `columns`
// cells are emptied.
void empty_detail_grid(brenvox::forms::Grid& grid, int columns);

// Empties and fills every grid of the form. current_result
// fills the (one) grid from the query control's current result instead of
// a select; alert turns "$"-marked texts into alarm lines of the notes box.
void LoadDetailGrids(DataForm& form, bool current_result, bool alert);

}  // namespace tavrel::records
