#include "engine/compiler/dump.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "engine/compiler/codestream.h"
#include "engine/compiler/keywords.h"
#include "engine/compiler/literal.h"
#include "engine/compiler/nodes.h"

namespace brenvox {

namespace {

std::string hex_bytes(const std::uint8_t* p, std::size_t n) {
  std::string out;
  char buf[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", p[i]);
    out += buf;
  }
  return out;
}

std::string token_text(const std::uint8_t* p) {
  const char* text = reinterpret_cast<const char*>(p + 1);
  char buf[16];
  switch (p[0]) {
    case 2: return "line(" + std::to_string(read_u16(p + 1)) + ")";
    case 3: return "name(" + std::string(text) + ")";
    case 5: return "object(" + std::string(text) + ")";
    case 7: return "column(" + std::string(text) + ")";
    case 4:
      keyword_text(4, p[1], buf);
      return buf[0] != '\0' ? std::string(buf) : "sec(" + std::to_string(p[1]) + ")";
    case 6: return "objph";
    case 9: return "ph";
    case 39: return "null-prefix";
    case 20:
    case 21:
      return std::string(p[0] == 20 ? "decimal(" : "money(") + std::to_string(read_u16(p + 1)) +
             "," + std::to_string(p[3]) + ")x" + hex_bytes(p + 5, read_u16(p + 1));
    case 22: return "text(" + std::string(text + 2, read_u16(p + 1)) + ")";
    case 23:
    case 24:
    case 25: return "bytes" + std::to_string(p[0]) + "(x" + hex_bytes(p + 3, read_u16(p + 1)) + ")";
    default: break;
  }
  std::uint32_t size = codestream_token_size(p);
  if (p[0] >= 10 && p[0] <= 38 && size > 1)
    return "lit" + std::to_string(p[0]) + "(x" + hex_bytes(p + 1, size - 1) + ")";
  keyword_text(p[0], 0, buf);
  return buf[0] != '\0' ? std::string(buf) : "kind(" + std::to_string(p[0]) + ")";
}

std::string word_hex(std::uintptr_t w) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(w));
  return buf;
}

}  // namespace

std::string dump_stream(const std::uint8_t* stream) {
  if (stream == nullptr) return "<none>";
  std::string out;
  for (const std::uint8_t* p = stream;; p += codestream_token_size(p)) {
    if (!out.empty()) out += ' ';
    if (p[0] == 1) return out + "end";
    out += token_text(p);
  }
}

std::string dump_program(const StatementNode* first) {
  std::map<const StatementNode*, int> index;
  int i = 0;
  for (const StatementNode* n = first; n != nullptr; n = n->next) index[n] = i++;
  auto ref = [&](std::uintptr_t p) {
    if (p == 0) return std::string("none");
    auto it = index.find(operand_ptr<StatementNode>(p));
    return it == index.end() ? std::string("?") : "#" + std::to_string(it->second);
  };
  auto stream = [](std::uintptr_t p) { return "[" + dump_stream(operand_ptr<std::uint8_t>(p)) + "]"; };
  auto name = [](std::uintptr_t p) { return std::string(operand_ptr<const char>(p)); };
  std::string out;
  for (const StatementNode* n = first; n != nullptr; n = n->next) {
    std::string line = "#" + std::to_string(index[n]) + " L" + std::to_string(n->line) + " " +
                       std::to_string(n->kind);
    switch (n->kind) {
      case 0: case 8: case 13: case 22: case 24: case 25:
        line += "/" + std::to_string(n->opcode);
        if (n->a != 0) line += " attr " + std::to_string(n->a & 0xFFFF) + "," + std::to_string((n->a >> 16) & 0xFF);
        line += " " + stream(n->b);
        break;
      case 7:
        line += "/" + std::to_string(n->opcode) + " " + stream(n->a) + " text " +
                (n->b != 0 ? "<" + name(n->b) + ">" : std::string("none"));
        break;
      case 1: case 2: case 3: line += " -> " + ref(n->a); break;
      case 9: line += "/" + std::to_string(n->opcode) + " " + stream(n->a) + " exit " + ref(n->b); break;
      case 10: line += " " + literal_dump(operand_ptr<const ValueRecord>(n->a)); break;
      case 11: line += " call " + name(n->a) + " args " + std::to_string(n->b); break;
      case 4: line += " " + stream(n->a) + " last " + ref(n->b); break;
      case 12: line += " count " + std::to_string(n->a); break;
      case 21: line += " arg " + name(n->a) + " default " + ref(n->b); break;
      case 14: line += " var " + name(n->a); break;
      case 16: line += " name " + name(n->a); break;
      case 17: case 18: line += " op " + word_hex(n->a); break;
      case 20: line += " cast " + stream(n->a) + " sizes " + std::to_string(n->b); break;
      default: break;
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace brenvox
