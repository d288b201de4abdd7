// Opening, finding and closing a session's DBMS connections.
#include "engine/net/dbms_connections.h"

#include <string.h>
#include <strings.h>

#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/envstore/env_store.h"
#include "engine/messages/error_record.h"
#include "engine/net/connect_options.h"
#include "engine/net/host_file.h"
#include "engine/net/login_exchange.h"
#include "engine/net/mem/inprocess_server.h"
#include "engine/net/protocol_numbers.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"

namespace brenvox {
namespace {


// Keeps a session's DBMS connections as a linked list, newest first, with a separate pointer to
// the current one. dbms_connect checks the names, merges options from the host file and the
// caller, logs in, and links the connection only once the login has succeeded. The find functions
// search that list by name. Closing runs the registered hooks, unlinks the connection, and deletes
// it, so pointers to it must not be kept.
constexpr std::size_t kProtocolOptionMax = 32;
constexpr std::uint16_t kIdentifierServerNames = 0x0008;  // control parameter 8
constexpr const char* kDictionaryBrands[] = {"Vardune", "Quorvant"};
constexpr std::int16_t kItemDefaultBrand = 191;
constexpr const char* kFallbackBrand = "Quorvant";

bool is_punct_or_blank(unsigned char c) { return c == ' ' || (c >= '!' && c <= '~' && !std::isalnum(c)); }

// Does nothing when the symbol is missing or its value is shorter than length; the value's own
// length is not changed.
void set_system_value(const char* name, const void* bytes, std::size_t length) {
  SymbolRecord* symbol = symbol_find(true, name);
  ValueRecord* v = symbol ? symbol->value : nullptr;  // in place: read-only to programs
  if (!v || v->length() < length) return;
  std::memcpy(v->data(), bytes, length);
  v->null = 0;
}

void copy_field(char (&out)[32], const std::string& text) { str_copy_bounded(sizeof out, out, text.c_str()); }

}  // namespace

// Replaces characters one for one, so the length stays the same: "1-db#2" becomes "$_db#2". A
// digit or # is kept except in first place, and $ is kept in first place alone.
void make_identifier_name(std::string* name) {
  for (std::size_t i = 0; i < name->size(); ++i) {
    const auto c = static_cast<unsigned char>((*name)[i]);
    const bool keep = std::isalpha(c) || c == '_' || (i == 0 ? c == '$' : std::isdigit(c) || c == '#');
    if (!keep) (*name)[i] = is_punct_or_blank(c) ? '_' : (i == 0 ? '$' : '#');
  }
}

std::string default_brand_name() {
  char text[kNameBuffer] = {};
  if (env_get_text(kItemDefaultBrand, text, sizeof text) != 0 || !*text) return kFallbackBrand;
  return text;
}

DbmsCloseHooks& dbms_close_hooks() {
  static DbmsCloseHooks hooks;
  return hooks;
}

// *error is written on failure alone, so a caller that tests it must clear it beforehand. A name
// that is already open returns that connection without a new login.
DbmsConnection* dbms_connect(SessionRecord* s, const char* password, const char* host, const char* connect,
                             bool at_session_start, ErrorCode* error, std::int16_t* origin,
                             wire::ResumeToken* resume) {
  *origin = kOriginClient;
  const auto fail = [&](ErrorCode e) -> DbmsConnection* {
    *error = e;
    return nullptr;
  };
  if (!host || !*host) return fail(err::kHostNameRequired);
  if (!*s->user) return fail(err::kUserNameRequired);
  // The login's password field holds at most 8 characters: a longer one is
  // refused before anything is built or sent.
  if (std::strlen(s->user) > kNameMax || std::strlen(host) > kNameMax ||
      (password && strnlen(password, sizeof s->password) > wire::kLoginPasswordMax))
    return fail(err::kNameOrPasswordTooLong);

  // form_a is the name the connection is listed under and form_b the host as given. With the
  // identifier option at session start, "srv-1" gives "srv_1" and "srv-1".
  std::string form_a = std::string(host).substr(0, kNameMax);
  if (at_session_start && (s->option_cp8 & kIdentifierServerNames)) make_identifier_name(&form_a);
  const std::string form_b = host;

  std::string options;
  net::append_connect_options(&options, connect);
  const std::string wanted = [&] {
    const std::string p = net::connect_option(options.c_str(), 'p', kProtocolOptionMax);
    return p.empty() ? p : net::canonical_protocol_name(p.c_str());
  }();
  std::string protocol;
  if (auto line = net::find_host_line(net::host_file_path(), form_a, form_b, wanted)) {
    protocol = line->protocol;
    // connect_option takes the first non-empty value, so the text placed first wins for it: the
    // host line's at session start with option_cp12 at 0, the caller's otherwise.
    if (at_session_start && s->option_cp12 == 0) {
      std::string merged;
      net::append_connect_options(&merged, line->options.c_str());
      merged += options;
      options = merged;
    } else {
      net::append_connect_options(&options, line->options.c_str());
    }
  }
  if (protocol.empty()) protocol = net::inprocess_server() ? "mem" : "tcp";

  // form_a cannot be empty here, so connection_find does not fall back on the current connection.
  // The one found does not become current.
  if (DbmsConnection* open = connection_find(s, form_a.c_str())) return open;

  auto* c = new (std::nothrow) DbmsConnection{};
  if (!c) return fail(err::kOutOfMemory);
  copy_field(c->name, form_a);
  wire::LoginRequest request;
  request.user = s->user;
  // Slots count from 0 and session numbers from 1, so slot 0 is sent as 1.
  request.session_number = static_cast<std::uint16_t>(s->slot + 1);
  net::scramble_password(password, &c->password);
  request.password = c->password;
  if (resume) {
    request.resume = *resume;
    // The caller's token is wiped once copied. A successful login stores the new one in its place;
    // a failed login leaves it zeroed.
    explicit_bzero(resume->data(), resume->size());
  }
  net::fill_login_options(&request, options.c_str());
  net::LoginResult r = net::dbms_login(form_b.c_str(), protocol.c_str(), std::move(request), nullptr, nullptr);
  if (resume && !r.error) *resume = r.reply.resume;
  explicit_bzero(r.reply.resume.data(), r.reply.resume.size());
  if (r.error) {
    delete c;
    *origin = static_cast<std::int16_t>(r.origin);
    return fail(wire::status_code(r.error));
  }
  str_copy_bounded(sizeof c->user, c->user, s->user);
  c->connection_number = r.connection;
  c->peer_order = r.reply.same_order ? wire::kSameByteOrder : 0;
  c->swap_bytes = !r.reply.same_order;
  c->revision = r.reply.revision;
  c->reply_word_36 = r.reply.word_36;
  c->reply_word_40 = r.reply.word_40;
  copy_field(c->brand, r.reply.brand);
  copy_field(c->zone, r.reply.zone);
  for (const char* brand : kDictionaryBrands)
    if (strcasecmp(c->brand, brand) == 0) c->has_dictionary = true;

  // These values are set after the login has succeeded, so a refused attempt leaves the former
  // ones in place.
  const auto connection_id = static_cast<std::int32_t>(r.reply.word_28);
  set_system_value("$connid", &connection_id, sizeof connection_id);
  set_system_value("$logintime", r.reply.login_time.data(), r.reply.login_time.size());
  // Linked last, when the fields are filled, and at the head of the list; the new connection also
  // becomes current.
  c->next = s->connections;
  s->connections = c;
  s->current_connection = c;
  return c;
}

// A null or empty name means the current connection here, whereas dbms_connection_by_name finds
// nothing for null.
DbmsConnection* connection_find(SessionRecord* s, const char* name) {
  if (!s) return nullptr;
  if (!name || !*name) return s->current_connection;
  return dbms_connection_by_name(s, name);
}

DbmsConnection* dbms_connection_by_name(SessionRecord* s, const char* name) {
  if (!s || !name) return nullptr;
  for (DbmsConnection* c = s->connections; c; c = c->next)
    if (names_differ(c->name, name) == 0) return c;
  return nullptr;
}

void dbms_connection_close(SessionRecord* s, DbmsConnection* c) {
  net::conn_close(c->connection_number);
  // The hooks run while the connection is still linked and allocated, so they can use its fields
  // and find it in the list.
  if (auto drop = dbms_close_hooks().drop_database_refs) drop(s, c);
  if (auto detach = dbms_close_hooks().detach_cursors) detach(c);
  for (DbmsConnection** link = &s->connections; *link; link = &(*link)->next)
    if (*link == c) {
      *link = c->next;
      break;
    }
  // The list head takes over, which is the newest connection left, or null when none is.
  if (s->current_connection == c) s->current_connection = s->connections;
  // Wiped before the delete, since the memory may not be touched afterwards.
  explicit_bzero(c->password.data(), c->password.size());
  delete c;
}

void dbms_connections_close_all() {
  SessionRecord* s = current_session();
  if (!s) return;
  // Each close unlinks one connection, so the loop ends when the list is empty.
  while (DbmsConnection* c = s->current_connection ? s->current_connection : s->connections)
    dbms_connection_close(s, c);
  s->current_connection = nullptr;
}

}  // namespace brenvox
