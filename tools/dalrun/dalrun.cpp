// dalrun [--host H] [--user U] [--password P | --password-stdin] [--connect C] [FILE...]
//
// Cuts the input (the files, or standard input) into programs at lines that
// read exactly "go", runs each through the client API and prints every
// output item as text, one per line. A failed program prints
// "error CODE: MESSAGE" and the run goes on; the exit status is 1 when any
// program failed. With --password-stdin the password is the first line of
// standard input; the programs follow it there when no file is named.
#include "tools/dalrun/dalrun.h"

#include <brenvox/cl.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Options {
  std::string host, user, password, connect;
  bool password_stdin = false;
  std::vector<std::string> files;
};

bool parse_args(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    std::string* target = a == "--host" ? &o->host : a == "--user" ? &o->user : a == "--password" ? &o->password
                        : a == "--connect" ? &o->connect : nullptr;
    if (a == "--password-stdin") {
      o->password_stdin = true;
    } else if (target) {
      if (++i >= argc) return false;
      *target = argv[i];
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      return false;
    } else {
      o->files.push_back(a);
    }
  }
  return !(o->password_stdin && !o->password.empty());
}

// The first line of standard input, without its line end.
std::string read_password_line() {
  std::string line;
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Prints only what CLGetErr wrote: a report that cannot be read says so.
void print_error(CLHandle h) {
  int32_t code = 0, code2 = 0;
  char t1[64] = "", t2[64] = "", message[256] = "";
  const int16_t r = CLGetErr(h, &code, &code2, t1, t2, message);
  if (r != 0) {
    std::printf("error: no error report (CLGetErr answered %d)\n", r);
    return;
  }
  std::printf("error %d: %s\n", code, message);
}

// Sends, runs and prints one program; false when it failed.
bool run_program(CLHandle h, const std::string& text) {
  // CLSend counts only 16 bits of the length: long texts go zero-terminated.
  if (CLSend(h, text.c_str(), -1) != 0 || CLExec(h) != 0) {
    print_error(h);
    return false;
  }
  // Left uninitialised: the engine writes what it delivers, so a short
  // program touches only the first of the buffer's pages.
  const auto buffer = std::make_unique_for_overwrite<char[]>(65536 + 1);
  for (;;) {
    uint16_t type = 64, length = 65535, scale = 0, flags = 0;
    const int16_t r = CLGetItem(h, -1, &type, &length, &scale, &flags, buffer.get());
    if (r == 0 || r == 1) {
      std::fwrite(buffer.get(), 1, r == 1 ? 0 : length, stdout);
      std::fputc('\n', stdout);
      continue;
    }
    if (r == -2) return true;
    if (r == -5) continue;
    print_error(h);
    return false;
  }
}

std::vector<std::string> split_programs(std::istream& in) {
  std::vector<std::string> programs;
  std::string current, line;
  bool any = false;
  while (std::getline(in, line)) {
    std::string bare = line;
    if (!bare.empty() && bare.back() == '\r') bare.pop_back();
    if (bare == "go") {
      programs.push_back(current);
      current.clear();
      any = false;
      continue;
    }
    current += line;
    current += '\n';
    any = true;
  }
  if (any) programs.push_back(current);
  return programs;
}

}  // namespace

int dalrun_main(int argc, char** argv) {
  Options o;
  if (!parse_args(argc, argv, &o)) {
    std::fprintf(stderr, "usage: dalrun [--host H] [--user U] [--password P | --password-stdin] [--connect C] [FILE...]\n");
    return 2;
  }
  if (o.password_stdin) o.password = read_password_line();
  std::vector<std::string> programs;
  if (o.files.empty()) {
    programs = split_programs(std::cin);
  } else {
    for (const std::string& f : o.files) {
      std::ifstream in(f, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "dalrun: cannot read %s\n", f.c_str());
        return 2;
      }
      for (std::string& p : split_programs(in)) programs.push_back(std::move(p));
    }
  }
  CLHandle h = 0;
  if (CLInit(&h, o.host.c_str(), o.user.c_str(), o.password.c_str(), o.connect.c_str()) != 0) {
    print_error(h);
    return 1;
  }
  int status = 0;
  for (const std::string& p : programs) {
    if (!run_program(h, p)) status = 1;
    std::fflush(stdout);
  }
  CLEnd(h);
  return status;
}
