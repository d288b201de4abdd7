// The verification form "Verifica": checks a fiscal code or a VAT number
// and, for a valid fiscal code, shows what it says.
#pragma once

#include "fiscalcode/windows/program.h"
#include "platform/forms/control.h"
#include "platform/forms/form_definition.h"
#include "platform/forms/text_box.h"

namespace brenvox::nerbal {

class VerificationForm : public forms::DefinedForm {
 public:
  VerificationForm(forms::Application& app, NerbalWindows& program);

  forms::TextBox& code;        // Text1
  forms::TextBox& surname;     // Text2
  forms::TextBox& given_name;  // Text3
  forms::TextBox& sex;         // Text5
  forms::TextBox& birth_date;  // Text4
  forms::TextBox& place;       // Combo1
  forms::Label& province;      // Label8
  forms::CommandButton& verify;  // Command2

 private:
  void verify_text();
  void verify_code(const std::string& text);
  void decode(const std::string& fiscal_code);
  NerbalWindows& program_;
};

}  // namespace brenvox::nerbal
