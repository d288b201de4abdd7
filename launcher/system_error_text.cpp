// The errno values a file operation of the launcher meets, in Italian.
#include "launcher/system_error_text.h"

#include <cerrno>

namespace brenvox::gavrotti {

// Turns an errno value into a short Italian phrase in Windows-1252 bytes. Callers append it after
// a colon, so phrases start in lower case and have no full stop. A value without its own phrase
// keeps its number, as in "errore di sistema 24".
std::string system_error_text(int error) {
  switch (error) {
    case ENOENT: return "non esiste";
    case EACCES:
    case EPERM: return "permesso negato";
    case ENOSPC: return "il disco \xE8 pieno";
    case EDQUOT: return "lo spazio concesso \xE8 esaurito";
    case EROFS: return "il disco \xE8 di sola lettura";
    case ENOTDIR: return "una parte del percorso non \xE8 una cartella";
    case EISDIR: return "\xE8 una cartella";
    case EEXIST: return "esiste gi\xE0";
    case ETXTBSY: return "il file \xE8 in uso";
    case EIO: return "errore di lettura o scrittura del disco";
    case ENAMETOOLONG: return "il nome \xE8 troppo lungo";
    default: return "errore di sistema " + std::to_string(error);
  }
}

}  // namespace brenvox::gavrotti
