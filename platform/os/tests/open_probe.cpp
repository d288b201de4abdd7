// open_probe r|w PATH: opens PATH for reading or for reading and writing and
// exits with the system error of the open (0 when it succeeded).
#include <cstring>

#include "platform/os/files.h"

int main(int argc, char** argv) {
  if (argc != 3) return 255;
  using namespace brenvox::os;
  Access access = std::strcmp(argv[1], "w") == 0 ? Access::read_write : Access::read;
  Handle handle;
  SysError error = open_file(argv[2], access, Disposition::open_existing, kSharedFileMode, &handle);
  if (error == kOk) close_file(handle);
  return error;
}
