// The about window: version, description and the two help pages.
#pragma once

#include "fiscalcode/windows/program.h"
#include "platform/forms/control.h"
#include "platform/forms/form_definition.h"

namespace brenvox::nerbal {

class AboutForm : public forms::DefinedForm {
 public:
  AboutForm(forms::Application& app, NerbalWindows& program);

  forms::Label& version;  // Label1
  forms::CommandButton& command_line_help;   // Command1
  forms::CommandButton& fiscal_coding_help;  // Command2

 protected:
  void on_load() override;

 private:
  void open_help(const char* file_name, int resource);
  NerbalWindows& program_;
};

}  // namespace brenvox::nerbal
