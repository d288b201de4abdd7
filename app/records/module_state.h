// The state that every part of the main program shares: the main window and
// its query control, the data form the engine works on and the design data
// parsed from it, the rows of the last search, the logged-in operator and
// the hand-over values between windows. One object per program run, passed
// to every data form; user-interface thread only, no locking. The members
// keep the names the program's parts know them by.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/records/company_record.h"
#include "app/records/result_rows.h"
#include "platform/forms/application.h"
#include "controls/inputfield/shared_state.h"

namespace brenvox::forms {
class Application;
class Form;
class ListBox;
}  // namespace brenvox::forms
namespace brenvox::corvinde {
class QueryControl;
}
namespace brenvox::fendrix {
class InputField;
}

namespace tavrel::records {

class DataForm;
class SelectionList;
struct ModuleState;

// Makes a new instance of one data form; the forms library registers one
// per form name at start.
using DataFormMaker = std::function<std::shared_ptr<DataForm>(brenvox::forms::Application&, ModuleState&)>;

// The values of RecordMode.
namespace record_mode {
inline constexpr std::int16_t kNone = -1;  // no data form opened yet
inline constexpr std::int16_t kLoaded = 1;  // a record loaded, or browsing
inline constexpr std::int16_t kNew = 2;
inline constexpr std::int16_t kDeleteBySearch = 3;
}  // namespace record_mode

inline constexpr int kMaxGrids = 7;

struct ModuleState {
  // References to windows and controls; none until the shell sets them. A
  // data form that closes clears the references to itself.
  brenvox::forms::Form* MainWindow = nullptr;
  brenvox::corvinde::QueryControl* Corvinde1 = nullptr;
  brenvox::forms::ListBox* CapacityList = nullptr;
  DataForm* ActiveDataForm = nullptr;
  brenvox::forms::Form* OpenCustomerForm = nullptr;
  brenvox::forms::Form* CallerForm = nullptr;
  brenvox::fendrix::InputField* LookupRequester = nullptr;
  // The customer form's field that asked for a code, which gets the focus
  // back when the form is activated again; 0 for none.
  std::int16_t LookupRequesterIndex = 0;

  // The active form's design data, rewritten by every activation.
  std::int16_t RecordMode = record_mode::kNone;
  std::array<std::int16_t, 4> KeyFields{};
  std::array<std::int16_t, 3> ValidityFields{};
  bool ValidityPresent = true;
  std::int16_t GridCount = 0;
  std::array<std::int16_t, kMaxGrids> GridColumnCount{};
  // First row-key column + 100 x (second + 1), -1 for none.
  std::array<std::int16_t, kMaxGrids> DetailKeyColumns{};

  // Search results. The search capacity is ResultRows' capacity, which the
  // shell keeps equal to the selected item of CapacityList.
  records::ResultRows ResultRows;
  std::int32_t PickedRow = 0;  // -1 while the pick list is open without a pick
  // The one pick list, made again after it has closed.
  brenvox::forms::FormSlot<SelectionList> PickList;

  // Detail-row editing and selection.
  std::int16_t EditingGrid = -1;
  std::array<bool, kMaxGrids> GridEditorsShown{};
  // The detail grid last clicked (-1 none yet), its row, and the row or bill
  // id that the bill commands take.
  std::int16_t SelectedGrid = -1;
  std::int32_t SelectedRow = 0;
  std::int32_t SelectedRowId = 0;
  bool ReloginFlag = false;
  bool DetailLookupsOn = true;

  // Set while a code-table form serves a lookup field.
  std::int16_t LookupMode = 0;

  // Login and customer file.
  std::string CurrentArea;
  std::int16_t OperatorCode = 0;
  std::string UserEmail;
  std::string CustomerSortString;
  std::string CustomerPrintFlags;
  std::int16_t BolletteMode = 0;
  std::int16_t ServerMode = 0;
  std::int16_t RequestCode = 0;
  // The amount due of the bill the cash desk was opened on, as text.
  std::string TotalToPay;
  // The context the next meters form is made in ("Misuratori" from the main
  // menu); the form takes it when it is made and empties it, and keeps its
  // own for its life.
  std::string MeterFormContext;
  // The work area's company row, read by the main window (company_record.h).
  CompanyFields CompanyRecord;

  // What all input fields of the program share (typed history, a pending
  // lookup); the data forms' fields are made with it.
  brenvox::fendrix::FieldSharedState field_state;
  // The data forms by name ("Strade", "Comuni", ...), for the windows that
  // open a form they do not know (a code table opened for a lookup).
  std::map<std::string, DataFormMaker, std::less<>> data_form_makers;
};

}  // namespace tavrel::records
