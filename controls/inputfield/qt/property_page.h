// The field's property page for the designer of a form: a Qt dialog that
// shows the page's values, follows the rules of property_page_rules.h when a
// kind is chosen, and writes the field on Apply when every value is inside
// its bounds (else it names the refusal and puts the focus on that control).
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <string>

#include "controls/inputfield/property_page_rules.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace brenvox::fendrix {

class PropertyPage : public QDialog {
 public:
  explicit PropertyPage(InputField& field, QWidget* parent = nullptr);

  // What the controls hold now.
  PageValues values() const;
  // Writes the field; false after reporting a value outside its bounds.
  bool apply();
  // Where a refusal is told; a warning box unless a test replaces it.
  std::function<void(const std::string& message)> report;

  QComboBox* kind_list() const { return tipo_; }
  QWidget* control(PageControl id) const;

 private:
  void show_values(const PageValues& values);
  void kind_chosen(int index);
  void enable_for_kind(int tipo);

  InputField& field_;
  QComboBox* tipo_;
  QCheckBox* maiuscolo_;
  QCheckBox* obbligatorio_;
  QCheckBox* auto_complete_;
  QSpinBox* perc_stat_;
  std::map<PageControl, QLineEdit*> edits_;
};

}  // namespace brenvox::fendrix
