// Remote long values over the long-value requests.
#include "engine/cursors/remote_long_values.h"

#include <algorithm>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/cursors/large_objects.h"
#include "engine/net/long_value_exchange.h"
#include "engine/session/session.h"
#include "engine/values/runtime_hooks.h"
#include "engine/wire/long_value_request.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/protocol_errors.h"

namespace brenvox {
namespace {

using wire::ErrorOrigin;
using wire::long_field16;
using wire::long_field32;
using wire::set_long_field16;
using wire::set_long_field32;

std::uint16_t flags_of(const std::uint8_t* d) { return long_field16(d, wire::kLongFlagsAt); }
void set_flags(std::uint8_t* d, std::uint16_t flags) { set_long_field16(d, wire::kLongFlagsAt, flags); }
std::uint32_t length_of(const std::uint8_t* d) { return long_field32(d, wire::kLongLengthAt); }

// The open database a remote value belongs to, with a connection. A
// descriptor read straight from a row buffer names no open database yet:
// its server number then finds it, unless two connections share it.
const OpenDatabaseEntry* database_of(const std::uint8_t* d) {
  if (const std::uint32_t id = long_field32(d, wire::kLongDatabaseIdAt)) {
    const OpenDatabaseEntry* e = find_database_by_id(id);
    return e && e->connection ? e : nullptr;
  }
  const SessionRecord* s = current_session();
  const OpenDatabaseEntry* found = nullptr;
  for (const OpenDatabaseEntry* e = s ? s->databases : nullptr; e; e = e->next) {
    if (!e->connection || e->database_number != long_field32(d, wire::kLongServerDatabaseAt)) continue;
    if (found && found->connection != e->connection) return nullptr;
    found = e;
  }
  return found;
}

// Gives up a transfer: the flag cleared and, for a fetch, the new object.
void abandon(std::uint8_t* d, bool fetching) {
  set_flags(d, static_cast<std::uint16_t>(flags_of(d) & ~wire::kLongFlagInTransfer));
  if (!fetching) return;
  lob_release(long_field32(d, wire::kLongHandleAt));
  set_long_field32(d, wire::kLongHandleAt, 0);
}

// The value layer's hook: length bytes from offset, read segment by
// segment; bytes past what the server has read as zeros.
ErrorWord remote_long_read(const std::uint8_t* descriptor, std::uint32_t offset, std::uint32_t length,
                           std::uint8_t* buffer) {
  std::uint32_t done = 0;
  while (done < length) {
    std::uint32_t n = std::min(length - done, wire::kLongSegmentMax);
    const std::uint32_t asked = n;
    ErrorOrigin origin;
    if (const ErrorCode e = blob_request(descriptor, offset + done, &n, buffer + done, &origin))
      return make_error_word(e, 0);
    done += n;
    if (n < asked) break;
  }
  std::fill(buffer + done, buffer + length, 0);
  return 0;
}

}  // namespace

ErrorCode blob_request(const std::uint8_t* descriptor, std::uint32_t offset, std::uint32_t* length,
                       std::uint8_t* buffer, ErrorOrigin* origin) {
  *origin = ErrorOrigin::client;
  const OpenDatabaseEntry* db = database_of(descriptor);
  if (!db) {
    *length = 0;
    return err::kUnknownDatabase;
  }
  return long_segment_read(db->connection, db->database_number, descriptor, offset, length, buffer, origin);
}

namespace {

// One segment of a remote value into its new local object, the object made
// with the first; *complete once the value is local.
ErrorCode fetch_segment(std::uint8_t* d, std::vector<std::uint8_t>& segment, bool* complete, ErrorOrigin* origin) {
  *complete = false;
  std::uint32_t at;
  if (flags_of(d) & wire::kLongFlagInTransfer) {
    at = long_field32(d, wire::kLongProgressAt);
  } else {
    ErrorCode error = 0;
    const std::uint32_t handle = lob_create(error);
    if (handle == 0) return error;
    set_flags(d, flags_of(d) | wire::kLongFlagInTransfer);
    set_long_field32(d, wire::kLongHandleAt, handle);
    set_long_field32(d, wire::kLongProgressAt, at = 0);
  }
  const std::uint32_t total = length_of(d);
  const std::uint32_t n = std::min(total - std::min(at, total), wire::kLongSegmentMax);
  if (n > 0) {
    segment.resize(wire::kLongSegmentMax);
    std::uint32_t got = n;
    if (const ErrorCode e = blob_request(d, at, &got, segment.data(), origin)) {
      abandon(d, true);
      return e;
    }
    // A value that ends early cannot be made whole.
    if (got != n) {
      abandon(d, true);
      *origin = ErrorOrigin::server;
      return err::kWeirdReply;
    }
    if (const ErrorWord w = lob_write_range(long_field32(d, wire::kLongHandleAt), at, n, segment.data())) {
      abandon(d, true);
      *origin = ErrorOrigin::client;
      return error_code_of(w);
    }
  }
  if (at + n >= total) {
    set_flags(d, wire::kLongFlagLocal);
    set_long_field32(d, wire::kLongProgressAt, 0);
    *complete = true;
    return 0;
  }
  set_long_field32(d, wire::kLongProgressAt, at + n);
  return 0;
}

// One segment of a local value up to the database, the transfer begun with
// the first; *complete once the database keeps it and the local object is
// let go.
ErrorCode upload_segment(const OpenDatabaseEntry* db, std::uint8_t* d, bool* complete, ErrorOrigin* origin) {
  *complete = false;
  if (!(flags_of(d) & wire::kLongFlagInTransfer)) {
    set_long_field32(d, wire::kLongDatabaseIdAt, db->id);
    set_long_field32(d, wire::kLongServerDatabaseAt, db->database_number);
    set_long_field32(d, wire::kLongProgressAt, 0);
    set_flags(d, flags_of(d) | wire::kLongFlagInTransfer);
  }
  const std::uint32_t at = long_field32(d, wire::kLongProgressAt);
  const std::uint32_t total = length_of(d);
  const std::uint32_t n = std::min(total - std::min(at, total), wire::kLongSegmentMax);
  if (const ErrorCode e = blob_send_segment(db, d, at, n, origin)) {
    abandon(d, false);
    return e;
  }
  if (at + n < total) {
    set_long_field32(d, wire::kLongProgressAt, at + n);
    return 0;
  }
  lob_release(long_field32(d, wire::kLongHandleAt));
  set_long_field32(d, wire::kLongHandleAt, 0);
  set_long_field32(d, wire::kLongProgressAt, 0);
  set_flags(d, wire::kLongFlagRemote);
  *complete = true;
  return 0;
}

bool kept_by(const OpenDatabaseEntry* db, const std::uint8_t* d) {
  return (flags_of(d) & wire::kLongFlagRemote) && long_field16(d, wire::kLongInStoreAt) == wire::kLongInStore &&
         long_field32(d, wire::kLongDatabaseIdAt) == db->id;
}

}  // namespace

ErrorCode blob_fetch_local(std::uint8_t* d, ErrorOrigin* origin) {
  *origin = ErrorOrigin::client;
  if (flags_of(d) & wire::kLongFlagLocal) return 0;
  std::vector<std::uint8_t> segment;
  for (bool complete = false; !complete;)
    if (const ErrorCode e = fetch_segment(d, segment, &complete, origin)) return e;
  return 0;
}

ErrorCode blob_send_segment(const OpenDatabaseEntry* db, std::uint8_t* d, std::uint32_t offset, std::uint32_t length,
                            ErrorOrigin* origin) {
  *origin = ErrorOrigin::client;
  if (length == 0) return 0;
  std::vector<std::uint8_t> bytes(length);
  if (const ErrorWord w = lob_read_range(long_field32(d, wire::kLongHandleAt), offset, length, bytes.data()))
    return error_code_of(w);
  const ErrorCode e = long_segment_upload(db->connection, db->database_number, d, offset, bytes, origin);
  if (e == 0) set_long_field32(d, wire::kLongDatabaseIdAt, db->id);
  return e;
}

ErrorCode blob_upload(const OpenDatabaseEntry* db, std::uint8_t* d, ErrorOrigin* origin) {
  *origin = ErrorOrigin::client;
  if (!db || !db->connection) return err::kUnknownDatabase;
  if (flags_of(d) & wire::kLongFlagRemote) {
    if (kept_by(db, d)) return 0;
    if (const ErrorCode e = blob_fetch_local(d, origin)) return e;
  }
  for (bool complete = false; !complete;)
    if (const ErrorCode e = upload_segment(db, d, &complete, origin)) return e;
  return 0;
}

// An empty value has no segment to send (the dataserver takes it from its
// descriptor), so it never comes to be kept and would be sent forever.
bool blob_needs_transfer(const OpenDatabaseEntry* db, const std::uint8_t* d) {
  return !db || (length_of(d) != 0 && !kept_by(db, d));
}

ErrorCode blob_transfer_segment(const OpenDatabaseEntry* db, std::uint8_t* d, ErrorOrigin* origin) {
  *origin = ErrorOrigin::client;
  if (!db || !db->connection) return err::kUnknownDatabase;
  bool complete = false;
  if (flags_of(d) & wire::kLongFlagRemote) {
    if (kept_by(db, d)) return 0;
    std::vector<std::uint8_t> segment;
    return fetch_segment(d, segment, &complete, origin);
  }
  return upload_segment(db, d, &complete, origin);
}

void long_value_from_row(std::uint8_t* d, const DbmsConnection* connection, std::uint32_t server_database) {
  const SessionRecord* s = current_session();
  for (const OpenDatabaseEntry* e = s ? s->databases : nullptr; e; e = e->next)
    if (e->connection == connection && e->database_number == server_database) {
      set_long_field32(d, wire::kLongDatabaseIdAt, e->id);
      return;
    }
}

void install_remote_long_hooks() {
  RuntimeHooks hooks = runtime_hooks();
  hooks.remote_long_read = remote_long_read;
  set_runtime_hooks(hooks);
}

}  // namespace brenvox
