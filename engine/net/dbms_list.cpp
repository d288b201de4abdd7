// Building the server list's columns and row block.
#include "engine/net/dbms_list.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "engine/net/addressed_connection.h"
#include "engine/net/brand_table.h"
#include "engine/net/connect_options.h"
#include "engine/net/connection_definitions.h"
#include "engine/net/connection_manager.h"
#include "engine/net/dbms_connections.h"
#include "engine/net/host_file.h"
#include "engine/net/ipc/ipc_driver.h"
#include "engine/net/protocol_numbers.h"
#include "engine/session/session.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/row_block.h"

namespace brenvox {
namespace {

// Builds a server list straight into a row block: column descriptors first, then a block that
// holds only its header, then rows added by growing the block and writing at the descriptors'
// offsets. dbms_list_new has to run before any row is added, because it sets the columns, the row
// length and the parameter bits that later steps read back from the list. The row count lives only
// in the block's header, which is read and rewritten for each row. The listing functions differ in
// where their rows come from (definitions, browsed servers, open connections), but all add them
// through dbms_list_add_row.
constexpr std::uint32_t kNameChars = 31;
constexpr std::uint32_t kOptionsChars = 255;
constexpr std::size_t kOptionValueMax = 255;
constexpr std::size_t kZoneMax = 32;
constexpr TypeWord kOrderType = type_word_of(SC_SIGNED, 2);

// The 2 extra bytes hold the length word in front of the characters, so 31 characters make a type
// length of 33. put_text takes the same 2 off again to find the room for text.
constexpr TypeWord varchar_of(std::uint32_t chars) { return type_word_of(SC_VARCHAR, chars + 2); }

// The list columns without the order column, and the first of those that
// are renamed "unused1".. "unused6" under kUnusedColumnNames.
constexpr const char* kColumnNames[] = {"brand", "rev",    "brparms", "dbparms", "tbparms", "struct",
                                        "txns",  "types",  "stmts",   "queries", "aggfcns", "brtype",
                                        "prot",  "options", "zone",   "server",  "unused6"};
// These are indexes into kColumnNames, so both must keep the same order. kBrparms to kAggfcns must
// also stay adjacent, since dbms_list_add_row fills them by counting up from kBrparms, and the
// columns from kBrtype on are the ones that can be renamed.
enum ListColumn : std::size_t {
  kBrand, kRev, kBrparms, kDbparms, kTbparms, kStruct, kTxns, kTypes, kStmts, kQueries, kAggfcns,
  kBrtype, kProt, kOptions, kZone, kServer, kUnused6, kListColumns
};

// Writes a length word and then the characters, without a terminator, cutting the text to the
// column's width. A null text writes nothing, and the row's zero bytes then read as length 0.
// `column` is a ListColumn; the shift by one skips the order column when the list has it.
void put_text(DbmsList* list, std::uint8_t* row, std::size_t column, const char* text) {
  if (!text) return;
  const ColumnDescriptor& c = list->columns[column + (list->with_order ? 1 : 0)];
  const std::uint32_t chars = type_length(c.type) - 2;
  const std::uint16_t n = static_cast<std::uint16_t>(std::min<std::size_t>(std::strlen(text), chars));
  wire::store_u16(row + c.data_offset, n, wire::host_order());
  std::memcpy(row + c.data_offset + 2, text, n);
}

// An option that is present with an empty value counts as missing, so listed_options will still
// add its own.
bool has_option(const std::string& options, char letter) {
  return !net::connect_option(options.c_str(), letter, kOptionValueMax).empty();
}

// The options text with the additions that the bits ask for, each made
// only while the text is shorter than 256 characters, then cut to 255.
std::string listed_options(const DbmsListRow& row, std::uint16_t cp8) {
  std::string text = row.options ? row.options : "";
  // Each addition looks at the text built so far, so an option the row already carries is kept and
  // not given twice. With the brand and protocol bits set, empty options, brand Quorvant and
  // protocol tcp give \bQuorvant\ptcp.
  const auto add = [&](bool wanted, char letter, const char* value) {
    if (!wanted || !value || text.size() > kOptionsChars || has_option(text, letter)) return;
    text += '\\';
    text += letter;
    text += value;
    if (text.size() > kOptionsChars) text.resize(kOptionsChars);
  };
  add(cp8 & dbms_list_bit::kOptionsWithBrand, 'b', row.brand);
  add(cp8 & dbms_list_bit::kOptionsWithProtocol, 'p', row.protocol);
  add(cp8 & dbms_list_bit::kOptionsWithName, 'n', row.name);
  return text;
}

// The header of the list's block; a list without a block reads as one
// without rows.
wire::RowBlockHeader block_header(const DbmsList& list) {
  wire::RowBlockHeader header;
  wire::row_block_read_header(list.block, wire::host_order(), header);
  return header;
}

// The one row of naming mode 2: the default brand's name.
bool add_default_brand_row(DbmsList* list) {
  // The row holds only pointers, so this string has to live until the row has been added. The name
  // can come from the environment while the brand is fixed, so the two columns may differ.
  const std::string name = default_brand_name();
  DbmsListRow row;
  row.name = name.c_str();
  row.brand = kListDefaultBrand;
  row.protocol = row.options = row.zone = "";
  return dbms_list_add_row(list, row);
}

}  // namespace

bool dbms_list_new(DbmsList* list, bool with_order, bool last_block, std::uint16_t option_cp8) {
  try {
    list->with_order = with_order;
    list->option_cp8 = option_cp8;
    list->columns.clear();
    if (with_order) {
      ColumnDescriptor order;
      std::strcpy(order.name, "order");
      order.type = kOrderType;
      list->columns.push_back(order);
    }
    for (std::size_t i = 0; i < kListColumns; ++i) {
      ColumnDescriptor c;
      // Counting starts at kBrtype: index 11 becomes unused1 and index 16 becomes unused6, the
      // name the last column has in either case.
      if ((option_cp8 & dbms_list_bit::kUnusedColumnNames) && i >= kBrtype)
        std::snprintf(c.name, sizeof c.name, "unused%zu", i - kBrtype + 1);
      else
        std::snprintf(c.name, sizeof c.name, "%s", kColumnNames[i]);
      // The options column gets its 255 characters only when dbms_list_add_row will fill it; under
      // kNoServerColumns it stays as narrow as the rest.
      const bool wide_options = i == kOptions && !(option_cp8 & dbms_list_bit::kNoServerColumns);
      c.type = varchar_of(wide_options ? kOptionsChars : kNameChars);
      list->columns.push_back(c);
    }
    // The layout needs the complete column set, so it comes after the loop; put_text relies on the
    // resulting offsets and dbms_list_add_row on the row length.
    list->row_length = compute_row_layout(static_cast<std::uint16_t>(list->columns.size()), list->columns.data());
    list->block.assign(wire::kRowBlockHeaderBytes, 0);
  } catch (const std::bad_alloc&) {
    // A failed call leaves neither columns nor block behind, even if the list held some before.
    list->columns.clear();
    list->block.clear();
    return false;
  }
  // A local block: no statement behind it, rows kept fixed.
  wire::RowBlockHeader header;
  header.last = last_block;
  header.row_length = list->row_length;
  wire::row_block_write_header(header, wire::host_order(), list->block);
  return true;
}

std::uint16_t dbms_list_row_count(const DbmsList& list) { return block_header(list).row_count; }

bool dbms_list_last_block(const DbmsList& list) { return block_header(list).last; }

std::string dbms_list_name(const char* name, const char* protocol, const char* brand, const char* zone,
                           std::uint16_t cp8) {
  std::string text = name ? name : "";
  const auto append = [&](bool wanted, const char* part) {
    if (wanted && part) text += std::string(":") + part;
  };
  // The order of the parts is fixed whatever bits are set: name srv with protocol tcp and zone z1,
  // and those two bits, gives srv:tcp:z1.
  append(cp8 & dbms_list_bit::kNameWithProtocol, protocol);
  append(cp8 & dbms_list_bit::kNameWithBrand, brand);
  append(cp8 & dbms_list_bit::kNameWithZone, zone);
  // Done after the parts are appended so that the colons are converted too, and before the cut so
  // that the limit applies to the final text.
  if (cp8 & dbms_list_bit::kIdentifierNames) make_identifier_name(&text);
  if (text.size() > kNameChars) text.resize(kNameChars);
  return text;
}

bool dbms_list_add_row(DbmsList* list, const DbmsListRow& row) {
  wire::RowBlockHeader header = block_header(*list);
  const std::uint16_t count = header.row_count;
  if (count >= wire::kRowBlockMaxRows) return false;
  const std::uint16_t cp8 = list->option_cp8;
  try {
    // Growing comes before any other change, so a failure here leaves the old block and its count
    // intact. The new bytes are zero, which makes every column that is not written below an empty
    // text.
    list->block.resize(list->block.size() + list->row_length, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Taken only after the resize, which may move the block. Rows lie back to back behind the
  // header, so with two rows present the new one starts two row lengths past it.
  std::uint8_t* r = list->block.data() + wire::kRowBlockHeaderBytes + std::size_t{count} * list->row_length;
  std::string first = row.name ? row.name : "";
  // A list with the order column numbers its rows from 1 and shows the plain name; the naming bits
  // shape the first text column only in lists without it.
  if (list->with_order)
    wire::store_u16(r + list->columns[0].data_offset, static_cast<std::uint16_t>(count + 1), wire::host_order());
  else
    first = dbms_list_name(row.name, row.protocol, row.brand, row.zone, cp8);
  put_text(list, r, kBrand, first.c_str());
  put_text(list, r, kRev, std::to_string(row.revision).c_str());
  // Without a brand, or with one that has no record, the nine capability columns stay empty and
  // the row is still added.
  if (const net::BrandRecord* b = row.brand ? net::brand_record_by_name(row.brand) : nullptr) {
    const char* capabilities[] = {b->brparms, b->dbparms, b->tbparms, b->structure, b->txns,
                                  b->types,   b->stmts,   b->queries, b->aggfcns};
    for (std::size_t i = 0; i < std::size(capabilities); ++i) put_text(list, r, kBrparms + i, capabilities[i]);
  }
  // The server column takes the name as given, without the appended parts or identifier form that
  // the first column may have.
  if (!(cp8 & dbms_list_bit::kNoServerColumns)) {
    put_text(list, r, kBrtype, row.brand);
    put_text(list, r, kProt, row.protocol);
    put_text(list, r, kOptions, listed_options(row, cp8).c_str());
    put_text(list, r, kZone, row.zone);
    put_text(list, r, kServer, row.name);
  }
  // The count is raised last, once the row's contents are in place.
  header.row_count = static_cast<std::uint16_t>(count + 1);
  wire::row_block_write_header(header, wire::host_order(), list->block);
  return true;
}

// The current connection is added first and skipped when the walk reaches it, so a list A, B, C
// with B current comes out as B, A, C. A null `current` gives plain list order. Rows added before
// a failure remain in the list.
bool dbms_list_add_connections(DbmsList* list, const DbmsConnection* current, const DbmsConnection* all) {
  const auto add = [&](const DbmsConnection* c) {
    DbmsListRow row;
    row.name = c->name;
    row.revision = static_cast<std::int32_t>(c->revision);
    row.brand = c->brand;
    row.protocol = net::conn_protocol_name(c->connection_number);
    row.options = "";
    row.zone = c->zone;
    return dbms_list_add_row(list, row);
  };
  if (current && !add(current)) return false;
  for (const DbmsConnection* c = all; c; c = c->next)
    if (c != current && !add(c)) return false;
  return true;
}

bool dbms_list_known_servers(DbmsList* list, std::uint8_t naming_mode, std::uint16_t option_cp8) {
  if (!dbms_list_new(list, false, true, option_cp8)) return false;
  if (naming_mode == kDbmsNamingDefaultBrand) return add_default_brand_row(list);
  const std::string path = net::host_file_folder() + net::kConnectionDefinitionFile;
  // The row's pointers refer to strings of this definition and are good for one pass only; that is
  // enough because put_text copies the characters into the block.
  for (const net::ConnectionDefinition& d : net::read_connection_definitions(path)) {
    DbmsListRow row;
    row.name = d.name.c_str();
    row.brand = d.brand.c_str();
    row.protocol = d.protocol.c_str();
    row.options = "";
    row.zone = d.zone.c_str();
    if (!dbms_list_add_row(list, row)) return false;
  }
  return true;
}

namespace {

// Where a TCP server published on this machine is reached: the loopback
// address, at the port its name gives. A name the options cannot carry
// (a control byte ends an option) gives none.
std::optional<std::string> local_tcp_options(const std::string& name) {
  std::string options = "\\z127.0.0.1\\n";
  for (const char c : name) {
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and be
    // refused as control bytes.
    if (static_cast<unsigned char>(c) < ' ') return std::nullopt;
    options += c;
    // A backslash introduces an option, so one inside the name is doubled to stay part of the
    // value: a\b is written as a\\b.
    if (c == '\\') options += c;
  }
  return options;
}

}  // namespace

bool dbms_list_published_servers(DbmsList* list, const std::string& protocol, const std::string& brand,
                                 std::uint16_t option_cp8) {
  if (!dbms_list_new(list, false, true, option_cp8)) return false;
  // -1 stands for no protocol filter and lets both searches below run, shared-memory servers first
  // and TCP servers after them.
  const std::int32_t wanted = protocol.empty() ? -1 : net::protocol_number(protocol.c_str());
  if (wanted == -1 || wanted == net::kProtocolIpc) {
    for (const net::BrowsedServer& server : net::ipc_browse_servers(net::kProtocolIpc, 0, brand)) {
      DbmsListRow row;
      row.name = server.name.c_str();
      row.brand = server.brand.c_str();
      row.protocol = "ipc";
      row.options = "";
      if (!dbms_list_add_row(list, row)) return false;
    }
  }
  if (wanted == -1 || wanted == net::kProtocolTcp) {
    for (const net::BrowsedServer& server : net::ipc_browse_servers(net::kProtocolTcp, 0, brand)) {
      const std::optional<std::string> options = local_tcp_options(server.name);
      // A name that cannot be written as an option drops only that server; the listing goes on.
      if (!options) continue;
      // The zone is read back from the options just built, so the zone column and the \z option
      // show the same address.
      const std::string zone = net::connect_option(options->c_str(), 'z', kZoneMax);
      DbmsListRow row;
      row.name = server.name.c_str();
      row.brand = server.brand.c_str();
      row.protocol = "tcp";
      row.options = options->c_str();
      row.zone = zone.c_str();
      if (!dbms_list_add_row(list, row)) return false;
    }
  }
  return true;
}

bool dbms_list_open_connections(DbmsList* list, const SessionRecord* s) {
  // Of the three listings, this one alone asks for the order column, so its rows are numbered and
  // carry plain names.
  if (!dbms_list_new(list, true, true, s->option_cp8)) return false;
  if (s->option_cp11 == kDbmsNamingDefaultBrand) return add_default_brand_row(list);
  return dbms_list_add_connections(list, s->current_connection, s->connections);
}

}  // namespace brenvox
