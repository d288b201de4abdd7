// The main window's menu tree (see main_menu_table.h). Captions are
// Windows-1252, as the menus hold them.
#include "app/shell/main_menu_table.h"

#include <array>

#include "platform/forms/keys.h"

namespace tavrel::shell {

namespace {

namespace vk = brenvox::forms::vk;
namespace job = requests::job;
using brenvox::forms::kCtrlMask;
using brenvox::forms::Shortcut;

constexpr Shortcut kCtrlP{'P', kCtrlMask};  // a letter's key code is its capital
// Function key codes are consecutive, so the offset from kF1 is the key's number less one: kF1 + 2
// is F3, and F4 and F5 follow the same way. The mask 0 means that no modifier key is held.
constexpr Shortcut kF3{vk::kF1 + 2, 0};
constexpr Shortcut kF4{vk::kF1 + 3, 0};
constexpr Shortcut kF5{vk::kF1 + 4, 0};

// The array's length is deduced from its rows, so a row can be added or removed without changing a
// count, but each row must be spelled as a MenuEntry for the deduction to work. Windows opened
// with open_window carry a true flag; "Parametri" uses open_window_kept, which passes false so
// that the values set while it loads survive. The hidden separator names its fields because it
// skips command and shortcut to reach visible. In "Morosit\xE0" the escape must stay last or be
// followed by a character that is not a hex digit, since a hex escape takes in every hex digit
// after it.
const std::array kArchivi = {
    MenuEntry{"mnuFileUtenti", "&Utenti", open_window("Utenti")},
    MenuEntry{"mnuMisuratori", "Misuratori", open_window("Misuratori")},
    MenuEntry{"mnuFileCategorie", "&Categorie", open_window("Categorie")},
    MenuEntry{"mnuGiri", "&Giri", open_window("Giri")},
    MenuEntry{"mnuBanche", "&Banche", open_window("Banche")},
    MenuEntry{"mnuFileStrade", "&Strade", open_window("Strade")},
    MenuEntry{"mnuVoci", "&Voci di bolletta", open_window("Voci")},
    MenuEntry{"mnuRate", "&Rate", open_window("Rate")},
    MenuEntry{"mnuPeriodi", "P&eriodi", open_window("Periodi")},
    MenuEntry{"mnuFileBar2", "-"},
    MenuEntry{"mnuParametri", "&Parametri generali", open_window_kept("Parametri")},
    MenuEntry{"mnuFileBar3", "-"},
    MenuEntry{"mnuFilePageSetup", "&Imposta pagina...", run(MenuAction::printer_setup)},
    MenuEntry{"mnuFilePrint", "S&tampa...", run(MenuAction::none), kCtrlP},
    MenuEntry{"mnuFileBar4", "-"},
    MenuEntry{"mnuIva", "Iv&a", open_window("Iva")},
    MenuEntry{"mnuConCau", "Causali &misuratori", open_window("ConCau")},
    MenuEntry{"mnuCauCon", "Ca&usali contabili", open_window("Causali")},
    MenuEntry{"mnuFileComuni", "C&omuni", open_window("Comuni")},
    // The code tables open as new records, so that Salva inserts a typed code.
    MenuEntry{"mnuNazioni", "&Nazioni", open_window("Nazioni")},
    MenuEntry{"mnuMorosita", "&Morosit\xE0", open_window("Morosita")},
    MenuEntry{"mnuTipologia", "&Tipologie varie", open_window("Tipo")},
    MenuEntry{"mnuOperatori", "Operatori", open_window("Operatori")},
    MenuEntry{"mnuEventi", "Eventi", open_window("Eventi")},
    MenuEntry{"mnuProduttori", "Produttori", open_window("Produttori")},
    MenuEntry{.name = "mnuFileBar6", .caption = "-", .visible = false},
    MenuEntry{"mnuFileExit", "&Esci", run(MenuAction::exit)},
};

// request_job copies both the code and the queued flag out of the job key, so whether a job is
// queued is decided where the key is defined and not in this row. keyword_job takes only the code
// and sets the flag to true itself; command_of does not pass that flag on, because
// start_keyword_job receives the number alone.
const std::array kElaborazioni = {
    MenuEntry{"mnuElper", "&Elabora periodo", keyword_job(job::kBulkBilling)},
    MenuEntry{"mnuGenMor", "&Genera Mora", request_job(job::kArrearsGeneration)},
    MenuEntry{"mnuGeRid", "Ge&nera Costo Rid", request_job(job::kDirectDebitCharges)},
    MenuEntry{.name = "mnuDelper", .caption = "&Cancella Periodo", .enabled = false},
    MenuEntry{"mnuAssProg", "&Assegna Progressivo", request_job(job::kRoundRenumbering)},
    MenuEntry{"mnuModscad", "Modifica &Scadenza", request_job(job::kDueDateChange)},
    MenuEntry{"mnuElabora", "Situazioni &Richieste", open_window("Elabora")},
    MenuEntry{"mnuDiffide", "&Diffide", request_job(job::kFormalNotices)},
};

// Each row here reaches start_request_job with its own job number; the rows differ in nothing else
// but name, caption and the key's queued flag.
const std::array kRiepiloghi = {
    MenuEntry{"mnuFatturato", "&Fatturato", request_job(job::kBilledSummary)},
    MenuEntry{"mnuCompetenza", "Per &Competenza", request_job(job::kAccrualSummary)},
    MenuEntry{"mnuRIncassi", "I&ncassi", request_job(job::kPaymentsSummary)},
    MenuEntry{"mnuRraggruppato", "Raggruppato a data", request_job(job::kTotalsToDate)},
    MenuEntry{"mnuREventi", "&Eventi", request_job(job::kEventsSummary)},
};

// The argument of file_acquisition is the form's mode and not the row's position: the modes appear
// here in the order 0, 2, 1. When a row is moved, its number must move with it.
const std::array kUtilities = {
    MenuEntry{"mnuAcquisizione", "&Acquisizione incassi posta", file_acquisition(0)},
    MenuEntry{"mnuElaCat", "&Elaborazione file catastali"},
    MenuEntry{"MnuPreTer", "Prepara file per terminalini", file_acquisition(2)},
    MenuEntry{"mnuAcqLet", "Acquisizione &letture", file_acquisition(1)},
    MenuEntry{"mnuMaskPist", "Notifica diffida", open_window("MaskPist")},
};

// The last row opens the window "Richieste" directly, while the enabled rows above it lay out a
// job of the request mask. The disabled row names its fields to reach enabled, which leaves its
// command at the default MenuAction::none.
const std::array kRichieste = {
    MenuEntry{"mniTUtenti", "Tabulato &Utenti", request_job(job::kCustomersList)},
    MenuEntry{"mnuTBollette", "Tabulato &bollette", request_job(job::kBillsList)},
    MenuEntry{"mnuTQta", "Tabulato &quantit\xE0", request_job(job::kQuantitiesList)},
    MenuEntry{"mnuIncassi", "Tabulato &Incassi", request_job(job::kPaymentsList)},
    MenuEntry{"mnucrede", "Tabulato credito/debito clienti", request_job(job::kCreditAndDebitList)},
    MenuEntry{"mnuLetture", "Tabulato &Letture", request_job(job::kReadingsList)},
    MenuEntry{"mnuTMisuratori", "Tabulato &Misuratori", request_job(job::kMetersList)},
    MenuEntry{"mnuTStrade", "Tabulato S&trade", request_job(job::kStreetsList)},
    MenuEntry{"mnuTIva", "Tabulato &Codici Iva", request_job(job::kVatCodesList)},
    MenuEntry{"mnuTVoci", "Tabulato &Voci Bolletta", request_job(job::kBillItemsList)},
    MenuEntry{"mnuTCont", "Tabulato Movimenti Contabili", request_job(job::kAccountingMovements)},
    MenuEntry{"MnuTerm", "File per Terminalini Lettura", request_job(job::kReadingTerminalsFile)},
    MenuEntry{.name = "mnuAnag", .caption = "File per Anagrafe tributaria", .enabled = false},
    MenuEntry{"mnuSituazione", "&Situazione Richieste", open_window("Richieste")},
};

// run fills in the action alone and leaves window, number and flag empty, which is enough because
// command_of reads none of them for these actions. The list of open windows is not a row here: it
// comes from the flag on this menu in kMenus.
const std::array kFinestra = {
    MenuEntry{"mnuWindowCascade", "&Sovrapponi", run(MenuAction::cascade)},
    MenuEntry{"mnuWindowTileHorizontal", "Affianca &orizzontalmente", run(MenuAction::tile_horizontally)},
    MenuEntry{"mnuWindowTileVertical", "Affianca &verticalmente", run(MenuAction::tile_vertically)},
};

const std::array kHelp = {
    MenuEntry{"mnuHelpContents", "&Sommario", run(MenuAction::help_contents)},
    MenuEntry{"mnuHelpSearch", "&Cerca argomento...", run(MenuAction::help_on_window)},
    MenuEntry{"mnuHelpBar1", "-"},
    MenuEntry{"mnuHelpAbout", "&Informazioni su Tavrel...", run(MenuAction::about_box)},
};

// The shortcut is the fourth field of a row, after the command. F5, for example, belongs to the
// row whose action is record_save, so it leads through command_of to commands.Salva().
const std::array kTasti = {
    MenuEntry{"mnuNuovo", "Nuovo", run(MenuAction::record_new), kF3},
    MenuEntry{"mnuRicerca", "Ricerca", run(MenuAction::record_search), kF4},
    MenuEntry{"mnuSalva", "Salva", run(MenuAction::record_save), kF5},
    MenuEntry{.name = "mnuInsPag", .caption = "Funzione inserimento pagamenti", .enabled = false},
};

// Each definition holds a span, a pointer and a length into one of the arrays above, and copies no
// rows. The arrays must therefore be named objects that live as long as the program; an array
// written in place here would be gone once kMenus was initialised. The true on "mnuWindow" is
// window_list, which build_main_menu passes to set_window_list.
const std::array kMenus = {
    MenuDefinition{"mnuFile", "&Archivi", kArchivi},
    MenuDefinition{"mnuElaborazioni", "&Elaborazioni", kElaborazioni},
    MenuDefinition{"mnuRiepiloghi", "&Riepiloghi", kRiepiloghi},
    MenuDefinition{"mnuUtilities", "&Utilities", kUtilities},
    MenuDefinition{"mnuRichieste", "R&ichieste", kRichieste},
    MenuDefinition{"mnuWindow", "Fi&nestra", kFinestra, true},
    MenuDefinition{"mnuHelp", "&?", kHelp},
    MenuDefinition{"mnuTasti", "Operazioni facilitate", kTasti},
};

}  // namespace

// The array converts to a span without copying. The caller may keep the result, because kMenus and
// the arrays it refers to have static storage.
std::span<const MenuDefinition> main_menu_table() { return kMenus; }

}  // namespace tavrel::shell
