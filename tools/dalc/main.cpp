// dalc --dump FILE: compiles a DAL program (standard input for "-") and
// prints the compiled node list and code streams in a stable text form, or
// the compile error as "error CODE line LINE args [TEXT1] [TEXT2]".
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "engine/compiler/driver.h"
#include "engine/compiler/dump.h"
#include "engine/compiler/keywords.h"

namespace {

class ToolSession : public brenvox::CompileSession {
 public:
  void record_error(int code, std::uint16_t line, const char* text1, const char* text2) override {
    message = "error " + std::to_string(code) + " line " + std::to_string(line) + " args [" +
              text1 + "] [" + text2 + "]";
  }
  std::uint32_t option_word() const override { return 0; }
  std::string message;
};

int usage() {
  std::fprintf(stderr, "usage: dalc --dump FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "--dump") != 0) return usage();
  std::string text;
  if (std::strcmp(argv[2], "-") == 0) {
    text.assign(std::istreambuf_iterator<char>(std::cin), {});
  } else {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "dalc: cannot read %s\n", argv[2]);
      return 2;
    }
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  brenvox::init_keyword_hash();
  ToolSession session;
  brenvox::CompileFrame frame;
  frame.text = brenvox::submitted_text_new(text.data(), text.size(), nullptr);
  if (frame.text == nullptr) {
    std::fprintf(stderr, "dalc: out of memory\n");
    return 2;
  }
  int rc = brenvox::dal_compile(session, frame);
  if (rc != 0) {
    std::cout << session.message << "\n";
  } else {
    std::cout << brenvox::dump_program(frame.first);
  }
  brenvox::program_free(frame);
  return rc != 0 ? 1 : 0;
}
