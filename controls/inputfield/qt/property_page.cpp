/*
 * Carries a field's design values between the field and a dialog. The constructor builds the
 * controls, and page_values_of and show_values fill them from the field. Choosing a kind reads the
 * controls with values(), lets choose_kind adjust that copy and shows it again, leaving the field
 * alone. Only apply() hands the values to apply_page to write the field, and Ok and Apply both go
 * through it.
 */
#include "controls/inputfield/qt/property_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/forms/qt/qt_text.h"

namespace brenvox::fendrix {

using forms::from_qstring;
using forms::to_qstring;

namespace {
// The up-down control's own range; Apply checks the bounds of the rules.
constexpr int kPercStatSpinMax = 32767;
}  // namespace

// The edits must all be made before show_values runs below, since it finds them with edits_.at,
// which throws for an id that has no entry.
PropertyPage::PropertyPage(InputField& field, QWidget* parent) : QDialog(parent), field_(field) {
  setWindowTitle("General");
  auto* form = new QFormLayout;
  auto edit = [&](PageControl id, const char* label) {
    auto* line = new QLineEdit(this);
    edits_[id] = line;
    form->addRow(label, line);
    return line;
  };
  edit(PageControl::nome, "Nome");
  tipo_ = new QComboBox(this);
  // A name's position in the list is the kind's number: show_values and values() pass tipo and the
  // list index across unchanged, so the order of kind_names() matters.
  for (const auto& name : kind_names()) tipo_->addItem(to_qstring(name));
  form->addRow("Tipo", tipo_);
  maiuscolo_ = new QCheckBox("Maiuscolo", this);
  form->addRow(maiuscolo_);
  edit(PageControl::lunghezza, "Lungh");
  edit(PageControl::decimali, "");
  obbligatorio_ = new QCheckBox("Obbl", this);
  form->addRow(obbligatorio_);
  edit(PageControl::picture, "Ricerca");
  edit(PageControl::range, "Range");
  edit(PageControl::ordinamento, "Ordine");
  auto_complete_ = new QCheckBox("Compl.Aut.", this);
  form->addRow(auto_complete_);
  edit(PageControl::default_text, "Default");
  perc_stat_ = new QSpinBox(this);
  perc_stat_->setRange(0, kPercStatSpinMax);
  perc_stat_->setAlignment(Qt::AlignRight);
  perc_stat_->setGroupSeparatorShown(false);
  form->addRow("Percentuale non editabile", perc_stat_);
  edit(PageControl::codice, "Codice");
  edit(PageControl::decodifica, "Decodifica");

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
  // An Apply button does not raise the box's accepted signal, so its own click is connected.
  connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { apply(); });
  // Ok closes the dialog only when the field was written; after a refusal it stays open with the
  // entries intact.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (apply()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);

  // Set before anything can call apply(), which calls report without testing it; an empty
  // std::function would throw.
  report = [this](const std::string& message) { QMessageBox::warning(this, windowTitle(), to_qstring(message)); };
  show_values(page_values_of(field_));
  // activated comes only from a person's choice, so the setCurrentIndex in show_values does not
  // lead back into kind_chosen.
  connect(tipo_, &QComboBox::activated, this, [this](int index) { kind_chosen(index); });
}

QWidget* PropertyPage::control(PageControl id) const {
  switch (id) {
    case PageControl::tipo: return tipo_;
    case PageControl::maiuscolo: return maiuscolo_;
    case PageControl::obbligatorio: return obbligatorio_;
    case PageControl::auto_complete: return auto_complete_;
    case PageControl::perc_stat: return perc_stat_;
    default: return edits_.at(id);
  }
}

void PropertyPage::show_values(const PageValues& v) {
  auto set = [this](PageControl id, const std::string& text) {
    QLineEdit* line = edits_.at(id);
    // Replacing the whole text, so that the edit's change notice follows.
    line->selectAll();
    line->insert(to_qstring(text));
  };
  set(PageControl::nome, v.nome);
  tipo_->setCurrentIndex(v.tipo);
  maiuscolo_->setChecked(v.maiuscolo);
  set(PageControl::lunghezza, v.lunghezza);
  set(PageControl::decimali, v.decimali);
  obbligatorio_->setChecked(v.obbligatorio);
  set(PageControl::picture, v.picture);
  set(PageControl::range, v.range);
  set(PageControl::ordinamento, v.ordinamento);
  auto_complete_->setChecked(v.auto_complete);
  set(PageControl::default_text, v.default_text);
  // Text that does not begin with a number reads as 0, and the spin box holds the result within 0
  // to kPercStatSpinMax.
  perc_stat_->setValue(std::atoi(v.perc_stat.c_str()));
  set(PageControl::codice, v.codice);
  set(PageControl::decodifica, v.decodifica);
  enable_for_kind(v.tipo);
}

// Reads the controls unchecked, disabled ones included; bounds are tested in apply_page.
PageValues PropertyPage::values() const {
  auto text = [this](PageControl id) { return from_qstring(edits_.at(id)->text()); };
  PageValues v;
  v.nome = text(PageControl::nome);
  v.tipo = tipo_->currentIndex();
  v.maiuscolo = maiuscolo_->isChecked();
  v.lunghezza = text(PageControl::lunghezza);
  v.decimali = text(PageControl::decimali);
  v.obbligatorio = obbligatorio_->isChecked();
  v.picture = text(PageControl::picture);
  v.range = text(PageControl::range);
  v.ordinamento = text(PageControl::ordinamento);
  v.auto_complete = auto_complete_->isChecked();
  v.default_text = text(PageControl::default_text);
  v.perc_stat = std::to_string(perc_stat_->value());
  v.codice = text(PageControl::codice);
  v.decodifica = text(PageControl::decodifica);
  return v;
}

void PropertyPage::enable_for_kind(int tipo) {
  maiuscolo_->setEnabled(maiuscolo_enabled(tipo));
  edits_.at(PageControl::decimali)->setEnabled(decimali_enabled(tipo));
}

// Starts from what the controls hold, not from the field, so entries not yet applied survive a
// change of kind unless choose_kind alters them.
void PropertyPage::kind_chosen(int index) {
  PageValues v = values();
  choose_kind(v, index);
  show_values(v);
}

bool PropertyPage::apply() {
  const auto refusal = apply_page(values(), field_);
  if (!refusal) return true;
  report(refusal->message);
  // The default warning box blocks until it is closed, so the focus is set after it and lands on
  // the refused control.
  control(refusal->control)->setFocus();
  return false;
}

}  // namespace brenvox::fendrix
