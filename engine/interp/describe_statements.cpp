// DESCRIBE results over the session's open databases and their cached
// dictionaries, and COMMENT, which the dataserver stores.
#include "engine/interp/describe_statements.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "engine/base/error_codes.h"
#include "engine/compiler/keywords.h"
#include "engine/cursors/cursor_handles.h"
#include "engine/cursors/cursor_state.h"
#include "engine/dictionary/describe_objects.h"
#include "engine/dictionary/dictionary_accessors.h"
#include "engine/dictionary/dictionary_lookups.h"
#include "engine/dictionary/session_databases.h"
#include "engine/interp/cursor_statements.h"
#include "engine/interp/database_statements.h"
#include "engine/interp/dbms_statements.h"
#include "engine/interp/object_names.h"
#include "engine/sql/object_references.h"
#include "engine/interp/operands.h"
#include "engine/interp/raise.h"
#include "engine/net/dbms_connections.h"
#include "engine/net/request_exchange.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/values/value.h"
#include "engine/values/value_lifetime.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/database_list_request.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/row_block.h"

namespace brenvox {
namespace {

using dictionary::DescribeResult;
using dictionary::RowWriter;
using namespace dictionary::describe_type;

// Describe options (the low bits of the session's option word).
constexpr std::uint32_t kListDatabaseIds = 1;       // DESCRIBE DATABASES adds the id column
constexpr std::uint32_t kListDatabaseAccess = 2;    // ... and the access column
constexpr std::uint32_t kIncludeSystemObjects = 4;  // DESCRIBE TABLES lists the system's own tables
// Shown as the brand of an open database whose entry has no connection.
constexpr const char* kNotConnected = "<< Not Connected >>";
constexpr std::uint32_t kSharedMode = 2;  // shrmode and updmode of every open database
constexpr std::size_t kCommentMax = 120;
// The limit as error text; it must change together with kCommentMax.
constexpr const char* kCommentMaxText = "120";
constexpr std::uint32_t kCommentReplySize = 152;
// Comment request body: database number, object key, text length, column, text.
constexpr std::size_t kCommentDatabaseAt = 48, kCommentKeyAt = 52, kCommentLengthAt = 56;
// The fields lie back to back: three 32-bit values at 48, 52 and 56, the 16-bit column at 60, then
// the text from 62 on.
constexpr std::size_t kCommentColumnAt = 60, kCommentTextAt = 62;

// Passes the statement's words up to its object operand, INTO or the end.
void skip_words() {
  // Stops on the operand without consuming it, so the caller can resolve it next. INTO and the end
  // also stop the walk, which leaves the operand out and lets the current database apply.
  for (;;) {
    const std::uint8_t kind = current_token_kind();
    if (kind == tok::kEnd || kind == tok::kInto || at_name_operand()) return;
    skip_token();
  }
}

// Hands the rows to the statement's result cursor, which its INTO clause
// names when it has one.
std::uintptr_t to_cursor(DescribeResult&& result) {
  while (current_token_kind() != tok::kEnd && current_token_kind() != tok::kInto) skip_token();
  // Stays empty when there are no rows; the cursor takes that as a complete result without any.
  std::vector<std::uint8_t> block;
  if (result.row_count != 0) {
    // Room for the header comes first, is then filled in place, and the rows are appended behind
    // it.
    block.assign(wire::kRowBlockHeaderBytes, 0);
    wire::RowBlockHeader header;
    header.last = true;
    // One block carries the result, so the count is capped at the block's maximum. The copy below
    // uses this capped count, not the result's own, to keep header and bytes in step: 3 rows of 40
    // bytes append 120 bytes.
    header.row_count = static_cast<std::uint16_t>(std::min<std::uint32_t>(result.row_count, wire::kRowBlockMaxRows));
    header.row_length = result.row_size;
    wire::row_block_write_header(header, wire::host_order(), block);
    block.insert(block.end(), result.rows.begin(),
                 result.rows.begin() + std::ptrdiff_t{header.row_count} * result.row_size);
  }
  make_describe_cursor(std::move(result.columns), result.row_size, true, std::move(block));
  return 0;
}

// The database a DESCRIBE of the whole database works on, when it keeps a
// dictionary.
OpenDatabaseEntry* described_database() {
  skip_words();
  OpenDatabaseEntry* db = statement_database();
  // Null has two meanings: statement_database has raised an error, or the database keeps no
  // dictionary. In the second case nothing is raised and the statement ends without a result.
  return db && has_dictionary(db) ? db : nullptr;
}

}  // namespace

std::uintptr_t exec_describe_databases() {
  skip_token();  // DESCRIBE
  DbmsConnection* connection = resolve_statement_connection();
  // A null connection has already raised its error; one without a dictionary ends the statement
  // quietly.
  if (!connection || !connection->has_dictionary) return 0;
  skip_token();  // DATABASES
  if (current_token_kind() == tok::kIn) skip_token();
  if (current_token_kind() == tok::kLocation) {
    // The location is evaluated for its errors; the server lists its own databases.
    skip_token();
    ValueRecord* location = fetch_operand_value(1);
    if (!location) return 0;
    value_release(location);
  }

  const std::uint32_t options = current_session()->option_word;
  const bool with_id = options & kListDatabaseIds, with_access = options & kListDatabaseAccess;
  std::vector<ColumnDescriptor> columns;
  const auto add = [&](const char* name, TypeWord type) {
    ColumnDescriptor d;
    str_copy_bounded(sizeof d.name, d.name, name);
    d.type = type;
    columns.push_back(d);
  };
  if (with_id) add("id", kInteger);
  add("name", kVarchar31);
  if (with_access) add("access", kChar3);
  // Sets the data and null offsets that the request copies below, so it must run after the last
  // column is added and before the offsets are read.
  const std::uint32_t row_length = compute_row_layout(static_cast<std::uint16_t>(columns.size()), columns.data());

  wire::DatabaseListRequest request;
  request.row_length = row_length;
  // Listed in the request's field order: id, name, access. The name is always asked for.
  const bool present[wire::kListColumnCount] = {with_id, true, with_access};
  // c walks the request's fields and i the columns that were really added. With access but no id,
  // field 0 keeps its default, field 1 takes columns[0] and field 2 takes columns[1].
  for (std::size_t c = 0, i = 0; c < wire::kListColumnCount; ++c) {
    if (!present[c]) continue;
    request.fields[c] = {true, static_cast<std::uint16_t>(columns[i].data_offset),
                         static_cast<std::uint16_t>(columns[i].null_offset)};
    ++i;
  }
  auto* message = static_cast<std::uint8_t*>(std::calloc(1, wire::kDatabaseListRequestBytes));
  if (!message) return raise_error(err::kOutOfMemory), 0;
  wire::write_database_list_request(request, wire::host_order(), message);

  while (current_token_kind() != tok::kEnd && current_token_kind() != tok::kInto) skip_token();
  // Created as incomplete, because the rows come from the server later. The columns are moved away
  // here, which is why the request was written first.
  SymbolRecord* target = make_describe_cursor(std::move(columns), row_length, false, {});
  // This is the only place that frees the message; once it is passed to request_queue_statement,
  // this function leaves it alone.
  if (!target) return std::free(message), 0;
  // The server's row blocks fill the cursor as they arrive.
  CursorState* cursor = cursor_from_handle(target->cursor);
  // Connection and reply size are set before the request is queued, so the cursor is ready when
  // the first block arrives.
  cursor->connection = connection;
  cursor->fetch_reply_size = wire::kDatabaseListReplySize;
  SessionRecord* session = current_session();
  // Remembered so that a newly appended request can be told from one that was already last in the
  // queue.
  const RequestRecord* tail_before = session->request_tail;
  const int sent = request_queue_statement(connection, message, wire::kDatabaseListReplySize, target);
  const RequestRecord* queued = session->request_tail;
  // The exchange raises its own failures; a request queued behind another
  // goes out when that one is answered.
  const bool waiting = queued && queued != tail_before && queued->request == message;
  // The cursor is closed when the message was not queued, or when it heads the queue and could not
  // be sent. Behind another request, not yet sent is normal: with A at the head and this one at
  // the tail, a 0 from the call leaves the cursor open.
  if (!waiting || (!sent && session->request_head == queued)) cursor_close(target, false);
  return 0;
}

std::uintptr_t exec_describe_open_databases() {
  SessionRecord* s = current_session();
  DescribeResult result;
  // Positions in the column list below; both must keep the same order.
  enum { O_ORDER, O_ALIAS, O_BRAND, O_SHRMODE, O_UPDMODE, O_OWNER };
  result.set_columns({{"order", kSmallint}, {"alias", kVarchar31}, {"brand", kVarchar31},
                      {"shrmode", kSmallint}, {"updmode", kSmallint}, {"owner", kVarchar31}});
  const auto add = [&](const OpenDatabaseEntry* e, std::uint32_t order) {
    RowWriter row(result.add_row(), result.columns);
    row.number(O_ORDER, order);
    row.text(O_ALIAS, e->alias);
    row.text(O_BRAND, e->connection ? e->connection->name : kNotConnected);
    row.number(O_SHRMODE, kSharedMode);
    row.number(O_UPDMODE, kSharedMode);
    row.text(O_OWNER, "");
  };
  std::uint32_t order = 0;
  // The current database is numbered 0 and the others from 1 in list order. With A, B and C open
  // and B current, the rows are B 0, A 1, C 2; without a current one, numbering still starts at 1.
  if (s->current_database) add(s->current_database, order);
  for (const OpenDatabaseEntry* e = s->databases; e; e = e->next)
    if (e != s->current_database) add(e, ++order);
  return to_cursor(std::move(result));
}

std::uintptr_t exec_describe_tables() {
  OpenDatabaseEntry* db = described_database();
  if (!db) return 0;
  dictionary::TableDescription result;
  const bool include_system = (current_session()->option_word & kIncludeSystemObjects) != 0;
  if (const auto error = dictionary::dd_describe_tables(*db->dictionary, include_system, &result))
    return raise_error(error), 0;
  return to_cursor(std::move(result));
}

std::uintptr_t exec_describe_columns() {
  skip_words();
  // Accepts a table or a view. A missing database or key ends the statement before the dictionary
  // pointer is used.
  const ObjectReference ref = resolve_object(wire::OK_TABLE | wire::OK_VIEW, false);
  if (!ref.database || !ref.key) return 0;
  DescribeResult result;
  if (const auto error = dictionary::dd_describe_columns(*ref.database->dictionary, ref.key, &result))
    return raise_error_text(error, ref.name), 0;
  return to_cursor(std::move(result));
}

std::uintptr_t exec_describe_database_privileges() {
  OpenDatabaseEntry* db = described_database();
  if (!db) return 0;
  DescribeResult result;
  std::string name;
  // Key 0 asks for the privileges on the database as a whole; the column variant passes a table's
  // key to the same function. The call supplies the name that goes into the error.
  if (const auto word = dictionary::describe_privileges(*db->dictionary, 0, &result, &name))
    return raise_word(word, name), 0;
  return to_cursor(std::move(result));
}

std::uintptr_t exec_describe_column_privileges() {
  skip_words();
  // Only tables qualify here, unlike DESCRIBE COLUMNS, which also takes views.
  const ObjectReference ref = resolve_object(wire::OK_TABLE, false);
  if (!ref.database || !ref.key) return 0;
  DescribeResult result;
  std::string name;
  if (const auto word = dictionary::describe_privileges(*ref.database->dictionary, ref.key, &result, &name))
    return raise_word(word, name), 0;
  return to_cursor(std::move(result));
}

std::uintptr_t exec_describe_linksets() {
  // Called for its checks and the errors they raise; the entry itself is not needed, since the
  // result has columns but no rows.
  if (!described_database()) return 0;
  DescribeResult result;
  result.set_columns({{"name", kVarchar31}, {"parent", kVarchar31}, {"child", kVarchar31}, {"ordered", kBoolean}});
  return to_cursor(std::move(result));
}

std::uintptr_t exec_comment() {
  skip_token();  // COMMENT
  skip_token();  // ON
  const bool on_column = current_token_kind() == tok::kSecondary && current_token_sub() == sec::kColumn;
  if (on_column) skip_token();
  // For a column, the object to find is the table or view holding it; otherwise the statement's
  // own keyword decides the kind.
  const std::uint32_t kind_bits = on_column ? wire::OK_TABLE | wire::OK_VIEW : object_kind_keyword();
  const ObjectReference ref = resolve_object(kind_bits, on_column);
  if (!ref.database || !ref.key) return 0;
  // Stays 0 when the comment is on the object itself; the lookup replaces it for a column.
  std::uint16_t column = 0;
  const dictionary::DatabaseUserEntry& user = *ref.database->dictionary;
  if (on_column) {
    if (const auto word = dictionary::lookup_table_column(user, ref.key, ref.column, &column))
      return raise_word(word, ref.column), 0;
  }
  // Only the object's owner or an administrator may change it.
  if (!user.is_dba() && dictionary::dd_object_owner_id(user, ref.key) != user.user_id)
    return raise_word(dictionary::code::error_word(0, err::kObjectPrivilege), ref.name), 0;
  skip_token();  // IS
  ValueRecord* v = fetch_operand_value(1);
  if (!v) return 0;
  if (!v->is_null() && v->storage() != SC_CHAR && v->storage() != SC_VARCHAR) return raise_error(err::kCharTypeExpected), 0;
  std::string text;
  // A NULL leaves the text empty, and the request is still sent, with length 0.
  if (!v->is_null()) {
    // VARCHAR carries its own length in front of the characters, while CHAR takes its length from
    // the value's type.
    if (v->storage() == SC_VARCHAR)
      text.assign(reinterpret_cast<const char*>(v->data()) + 2, counted_length(v->data()));
    else
      text.assign(reinterpret_cast<const char*>(v->data()), v->length());
  }
  // Longer text is refused, not cut: 120 bytes pass, 121 raise the error.
  if (text.size() > kCommentMax) return raise_error_text(err::kCommentTooLong, kCommentMaxText), 0;

  // The extra byte is a terminating zero, already there because calloc clears the buffer. The text
  // "abc" gives 62 + 3 + 1 = 66 bytes, while the length field below holds 3.
  const std::size_t size = kCommentTextAt + text.size() + 1;
  auto* m = static_cast<std::uint8_t*>(std::calloc(1, size));
  if (!m) return raise_error(err::kOutOfMemory), 0;
  const auto put32 = [&](std::size_t at, std::uint32_t x) { wire::store_u32(m + at, x, wire::host_order()); };
  put32(wire::kRequestLengthOffset, static_cast<std::uint32_t>(size));
  m[wire::kRequestKindOffset] = op::kComment;
  put32(kCommentDatabaseAt, ref.database->database_number);
  put32(kCommentKeyAt, ref.key);
  put32(kCommentLengthAt, static_cast<std::uint32_t>(text.size()));
  wire::store_u16(m + kCommentColumnAt, column, wire::host_order());
  std::memcpy(m + kCommentTextAt, text.data(), text.size());
  // No cursor is attached, as the reply brings no rows. The result is not tested because the
  // exchange raises its own failures.
  request_queue_statement(ref.database->connection, m, kCommentReplySize, nullptr);
  return 0;
}

}  // namespace brenvox
