// The two lists of queued requests (Elabora, the processing jobs, and
// Richieste, the lists and reports): master-data forms that only search
// their queue, so their load and activation turn on Ricerca alone (on
// Richieste also New and Salva, to write a request by hand) and leave the
// change of work area as the other forms left it; Cut deletes by search
// (the table's delete_by_search).
// Deactivation and unload are the template's.
#pragma once

#include <memory>

#include "app/forms/master_data_form.h"

namespace tavrel::master_data {

class RequestListForm : public MasterDataForm {
 public:
  // `writes_requests`: New and Salva are offered too.
  RequestListForm(brenvox::forms::Application& app, const MasterForm& table_row, records::ModuleState& state,
                  MainWindowBars& bars, bool writes_requests);

 protected:
  void on_load() override;
  void on_activate() override;

 private:
  void apply_list_states();

  bool writes_requests_;
};

// The makers the form table names: a list that only searches, and one
// whose requests may also be written by hand.
std::shared_ptr<records::DataForm> make_search_only_request_list(brenvox::forms::Application& app,
                                                                 const MasterForm& table_row,
                                                                 records::ModuleState& state, MainWindowBars& bars);
std::shared_ptr<records::DataForm> make_writable_request_list(brenvox::forms::Application& app,
                                                              const MasterForm& table_row,
                                                              records::ModuleState& state, MainWindowBars& bars);

}  // namespace tavrel::master_data
