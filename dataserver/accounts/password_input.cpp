// Passwords read from standard input for the administration commands.
#include "dataserver/accounts/password_input.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

namespace dataserver {

bool read_password_line(std::string* password) {
  const bool tty = isatty(STDIN_FILENO);
  termios saved{};
  if (tty && tcgetattr(STDIN_FILENO, &saved) == 0) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    fprintf(stderr, "password: ");
  }
  char* line = nullptr;
  size_t room = 0;
  const ssize_t n = getline(&line, &room, stdin);
  if (tty) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    fprintf(stderr, "\n");
  }
  const bool ok = n > 0;
  if (ok) {
    size_t len = static_cast<size_t>(n);
    while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) --len;
    password->assign(line, len);
  }
  // The line buffer held the password: it is wiped before it goes back.
  if (line) explicit_bzero(line, room);
  free(line);
  return ok;
}

}  // namespace dataserver
