// The main window's menu tree (see main_menu_table.h). Captions are
// Windows-1252, as the menus hold them.
#include "app/shell/main_menu_table.h"

#include <array>

#include "platform/forms/keys.h"

namespace tavrel::shell {

namespace {

namespace vk = brenvox::forms::vk;
using brenvox::forms::kCtrlMask;
using brenvox::forms::Shortcut;

constexpr Shortcut kCtrlP{'P', kCtrlMask};  // a letter's key code is its capital
constexpr Shortcut kF3{vk::kF1 + 2, 0};
constexpr Shortcut kF4{vk::kF1 + 3, 0};
constexpr Shortcut kF5{vk::kF1 + 4, 0};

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

const std::array kElaborazioni = {
    MenuEntry{"mnuElper", "&Elabora periodo", keyword_job(11)},
    MenuEntry{"mnuGenMor", "&Genera Mora", queued_job(14)},
    MenuEntry{"mnuGeRid", "Ge&nera Costo Rid", queued_job(15)},
    MenuEntry{.name = "mnuDelper", .caption = "&Cancella Periodo", .enabled = false},
    MenuEntry{"mnuAssProg", "&Assegna Progressivo", queued_job(16)},
    MenuEntry{"mnuModscad", "Modifica &Scadenza", queued_job(13)},
    MenuEntry{"mnuElabora", "Situazioni &Richieste", open_window("Elabora")},
    MenuEntry{"mnuDiffide", "&Diffide", job_at_once(17)},
};

const std::array kRiepiloghi = {
    MenuEntry{"mnuFatturato", "&Fatturato", job_at_once(0)},
    MenuEntry{"mnuCompetenza", "Per &Competenza", job_at_once(2)},
    MenuEntry{"mnuRIncassi", "I&ncassi", job_at_once(1)},
    MenuEntry{"mnuRraggruppato", "Raggruppato a data", job_at_once(3)},
    MenuEntry{"mnuREventi", "&Eventi", job_at_once(30)},
};

const std::array kUtilities = {
    MenuEntry{"mnuAcquisizione", "&Acquisizione incassi posta", file_acquisition(0)},
    MenuEntry{"mnuElaCat", "&Elaborazione file catastali"},
    MenuEntry{"MnuPreTer", "Prepara file per terminalini", file_acquisition(2)},
    MenuEntry{"mnuAcqLet", "Acquisizione &letture", file_acquisition(1)},
    MenuEntry{"mnuMaskPist", "Notifica diffida", open_window("MaskPist")},
};

const std::array kRichieste = {
    MenuEntry{"mniTUtenti", "Tabulato &Utenti", queued_job(2)},
    MenuEntry{"mnuTBollette", "Tabulato &bollette", queued_job(3)},
    MenuEntry{"mnuTQta", "Tabulato &quantit\xE0", queued_job(10)},
    MenuEntry{"mnuIncassi", "Tabulato &Incassi", queued_job(4)},
    MenuEntry{"mnucrede", "Tabulato credito/debito clienti", queued_job(23)},
    MenuEntry{"mnuLetture", "Tabulato &Letture", queued_job(9)},
    MenuEntry{"mnuTMisuratori", "Tabulato &Misuratori", queued_job(20)},
    MenuEntry{"mnuTStrade", "Tabulato S&trade", queued_job(1)},
    MenuEntry{"mnuTIva", "Tabulato &Codici Iva", queued_job(6)},
    MenuEntry{"mnuTVoci", "Tabulato &Voci Bolletta", queued_job(5)},
    MenuEntry{"mnuTCont", "Tabulato Movimenti Contabili", queued_job(22)},
    MenuEntry{"MnuTerm", "File per Terminalini Lettura", queued_job(31)},
    MenuEntry{.name = "mnuAnag", .caption = "File per Anagrafe tributaria", .enabled = false},
    MenuEntry{"mnuSituazione", "&Situazione Richieste", open_window("Richieste")},
};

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

const std::array kTasti = {
    MenuEntry{"mnuNuovo", "Nuovo", run(MenuAction::record_new), kF3},
    MenuEntry{"mnuRicerca", "Ricerca", run(MenuAction::record_search), kF4},
    MenuEntry{"mnuSalva", "Salva", run(MenuAction::record_save), kF5},
    MenuEntry{.name = "mnuInsPag", .caption = "Funzione inserimento pagamenti", .enabled = false},
};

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

std::span<const MenuDefinition> main_menu_table() { return kMenus; }

}  // namespace tavrel::shell
