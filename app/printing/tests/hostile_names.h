// Customers' names holding control bytes, for the print tests that drive
// them through a print: the names, the script a name must give, and the
// lines a script has as the renderer reads them and as the writer wrote
// them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/printing/tests/script_lines.h"
#include "controls/common/dal_literals.h"

namespace tavrel::printing::testing {

struct HostileName {
  const char* what;
  std::string name;
};

// Every control byte but NUL, and a name that would include another file as
// commands and print the rest in white; each within the name column's 50.
inline std::vector<HostileName> hostile_names() {
  std::string every_control = "VERDI";
  for (int c = 1; c < 0x20; ++c) every_control += char(c);
  every_control += "\x7F" "GIOVANNI";
  return {{"every control byte", every_control},
          {"an included file and white ink", "VERDI\tFT/etc/passwd\x0BRB 1\rGIOVANNI\n|90"}};
}

// The DAL statement that gives the customers the condition picks the name,
// as holder of the contract and as the bills' recipient.
inline std::string renaming(const std::string& name, const std::string& condition) {
  const std::string literal = brenvox::controls::quoted_text_literal(name);
  return "update ana__ute set ututent = " + literal + ", reutent = " + literal + " where " + condition + ";";
}

// The name as the script must show it: each control byte a blank.
inline std::string blanked(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = ' ';
  return name;
}

// A piece of the name that no fixture's own name holds, as the script
// shows it.
inline std::string printed_name(const std::string& name) { return blanked(name.substr(name.find("GIOVANNI") - 4, 12)); }

// The lines of a script as the renderer reads them (a line ends at any byte
// of code 13 or less) and as the writer wrote them (each ended by CR LF).
inline std::vector<std::string> renderer_lines(const std::string& script) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (static_cast<unsigned char>(script[i]) > 13) {
      line += script[i];
      continue;
    }
    lines.push_back(line);
    line.clear();
    if (script[i] == '\r' && i + 1 < script.size() && script[i + 1] == '\n') ++i;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The script printed with the hostile name against the one printed with the
// blanked name: the same bytes, and the renderer's lines are the writer's.
inline void expect_inert(const std::string& hostile_script, const std::string& blanked_script) {
  EXPECT_EQ(renderer_lines(hostile_script), written_lines(hostile_script));
  EXPECT_EQ(hostile_script, blanked_script);
}

}  // namespace tavrel::printing::testing
