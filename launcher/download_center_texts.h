// The download center's texts, in Windows-1252 as the system keeps them.
#pragma once

namespace brenvox::gavrotti::texts {

constexpr const char* kCaption = "Controllo Accesso Tavrel - Download center";
constexpr const char* kDownloading =
    "E'  in  corso  il  download  di  una  nuova  versione. Vi preghiamo di attendere. Grazie.";
constexpr const char* kArchiveReady =
    "E' stata scaricata la versione completa. Clicchi sul bottone sottostante per avviare la "
    "disinstallazione completa della vecchia versione.";
constexpr const char* kDownloadFailed =
    "Si \xE9" " verificato un errore ed il download non \xE8" " andato a buon fine. Al prossimo "
    "avvio  download center prover\xE0" " di nuovo a scaricare l'aggiornamento. Se il problema "
    "persiste Vi preghiamo di avvisare l'assistenza. - Grazie.";
// The unpacking text surrounds the program's name followed by ".zip".
constexpr const char* kUnpackBefore =
    "Cliccando sul sottostante pulsante verr\xE0" " avviato lo scompattamento di ";
constexpr const char* kUnpackAfter =
    ".zip. Procedere quindi come di consueto all'installazione del pacchetto. In caso di "
    "difficolt\xE0" " vi preghiamo di contattare l'amministratore di sistema o l'assistenza.";
// Put before the specific reason of a failure.
constexpr const char* kReasonBefore = "Motivo: ";
// Button captions, each followed by the program's name.
constexpr const char* kUninstallButton = "Avvia la disinstallazione di ";
constexpr const char* kContinueButton = "Continua ed avvia la versione corrente di ";
constexpr const char* kUnpackButton = "Avvia lo scompattamento di ";

}  // namespace brenvox::gavrotti::texts
