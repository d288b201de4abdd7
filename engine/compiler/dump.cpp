/*
 * Renders compiled programs and code streams as text that holds no memory addresses. dump_program
 * walks the node list twice, first to number the nodes and then to print one line for each,
 * choosing by node kind how the operands a and b are read: as a stream, a name, a number or a link
 * to another node. Operands that are streams go through dump_stream, which steps from token to
 * token by codestream_token_size and has token_text format each one. Nodes and streams are only
 * read, and ownership stays with the caller.
 */
#include "engine/compiler/dump.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "engine/compiler/codestream.h"
#include "engine/compiler/keywords.h"
#include "engine/compiler/literal.h"
#include "engine/compiler/nodes.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

namespace {

// Two digits for each byte with no separator, so 0A FF becomes "0AFF"; the three-byte buffer holds
// the two digits and the terminating zero.
std::string hex_bytes(const std::uint8_t* p, std::size_t n) {
  std::string out;
  char buf[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", p[i]);
    out += buf;
  }
  return out;
}

// Expects p at a token's kind byte, with the payload right behind it. Name tokens are read up to
// their terminating zero, while kinds 20 to 25 carry a 16-bit length at p + 1 and are cut by that
// length.
std::string token_text(const std::uint8_t* p) {
  const char* text = reinterpret_cast<const char*>(p + 1);
  char buf[16];
  switch (p[0]) {
    case tok::kLine: return "line(" + std::to_string(read_u16(p + 1)) + ")";
    case tok::kName: return "name(" + std::string(text) + ")";
    case tok::kObjectName: return "object(" + std::string(text) + ")";
    case tok::kColumnName: return "column(" + std::string(text) + ")";
    case tok::kSecondary:
      keyword_text(tok::kSecondary, p[1], buf);
      return buf[0] != '\0' ? std::string(buf) : "sec(" + std::to_string(p[1]) + ")";
    case tok::kObjectPlaceholder: return "objph";
    case tok::kValuePlaceholder: return "ph";
    case tok::kNullPrefix: return "null-prefix";
    case 20:
    case 21:
      // The value bytes start at p + 5, after the length, the byte at p[3] and one byte that is
      // not printed. Kind 20 with length 3, p[3] of 2 and bytes 01 00 05 gives
      // "decimal(3,2)x010005".
      return std::string(p[0] == 20 ? "decimal(" : "money(") + std::to_string(read_u16(p + 1)) +
             "," + std::to_string(p[3]) + ")x" + hex_bytes(p + 5, read_u16(p + 1));
    case 22: return "text(" + std::string(text + 2, read_u16(p + 1)) + ")";
    case 23:
    case 24:
    case 25: return "bytes" + std::to_string(p[0]) + "(x" + hex_bytes(p + 3, read_u16(p + 1)) + ")";
    default: break;
  }
  std::uint32_t size = codestream_token_size(p);
  // Without a payload the size is 1 and the token is printed by its keyword, or by its number if
  // it has none. A kind 30 token that gets here with size 3 and payload 01 02 prints as
  // "lit30(x0102)".
  if (p[0] >= 10 && p[0] <= 38 && size > 1)
    return "lit" + std::to_string(p[0]) + "(x" + hex_bytes(p + 1, size - 1) + ")";
  keyword_text(p[0], 0, buf);
  return buf[0] != '\0' ? std::string(buf) : "kind(" + std::to_string(p[0]) + ")";
}

// A number with its name beside it, when it has one: "67(declare-variable)".
std::string named(unsigned number, const char* name) {
  return name ? std::to_string(number) + "(" + name + ")" : std::to_string(number);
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
  // The end token is the only stop, so the stream must have one. It is tested before token_text
  // and is never stepped over; a stream holding nothing else gives "end".
  for (const std::uint8_t* p = stream;; p += codestream_token_size(p)) {
    if (!out.empty()) out += ' ';
    if (p[0] == tok::kEnd) return out + "end";
    out += token_text(p);
  }
}

std::string dump_program(const StatementNode* first) {
  std::map<const StatementNode*, int> index;
  int i = 0;
  // Numbering needs its own pass because a jump may point forward to a node not yet printed.
  for (const StatementNode* n = first; n != nullptr; n = n->next) index[n] = i++;
  // Operand 0 is "none"; a pointer to a node outside this list prints as "?" and is not followed.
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
                       named(n->kind, node_kind_name(n->kind));
    const std::string opcode = "/" + named(n->opcode, opcode_name(n->opcode));
    switch (n->kind) {
      case node::kStatement: case node::kApartStatement: case node::kExecute: case node::kRemote:
      case node::kSql: case node::kDatabase:
        line += opcode;
        // The low 16 bits and the next 8 bits of a are printed as separate numbers: 0x20005 gives
        // " attr 5,2".
        if (n->a != 0) line += " attr " + std::to_string(n->a & 0xFFFF) + "," + std::to_string((n->a >> 16) & 0xFF);
        line += " " + stream(n->b);
        break;
      case node::kSourceStatement:
        line += opcode + " " + stream(n->a) + " text " +
                (n->b != 0 ? "<" + name(n->b) + ">" : std::string("none"));
        break;
      case node::kJump: case node::kJumpUnlessTrue: case node::kCaseTest: line += " -> " + ref(n->a); break;
      case node::kLoopHead: line += opcode + " " + stream(n->a) + " exit " + ref(n->b); break;
      case node::kLiteral: line += " " + literal_dump(operand_ptr<const ValueRecord>(n->a)); break;
      case node::kCall: line += " call " + name(n->a) + " args " + std::to_string(n->b); break;
      case node::kProcedure: line += " " + stream(n->a) + " last " + ref(n->b); break;
      case node::kReturn: line += " count " + std::to_string(n->a); break;
      case node::kArgument: line += " arg " + name(n->a) + " default " + ref(n->b); break;
      case node::kVariable: line += " var " + name(n->a); break;
      case node::kNameOrColumn: line += " name " + name(n->a); break;
      case node::kUnary: case node::kBinary: line += " op " + word_hex(n->a); break;
      case node::kCast: line += " cast " + stream(n->a) + " sizes " + std::to_string(n->b); break;
      default: break;
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace brenvox
