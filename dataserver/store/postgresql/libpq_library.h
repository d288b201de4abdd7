// libpq, loaded at the first PostgreSQL connection instead of linked: a
// program that never opens a PostgreSQL database does not map it, nor the
// TLS, Kerberos and LDAP libraries it brings. Types and constants come from
// libpq's header; its functions are reached through the table here, which
// lists every one this layer calls. Loaded once per process, never unloaded.
#pragma once

#include <libpq-fe.h>

#include <optional>
#include <string>

namespace dataserver::postgresql {

#define DATASERVER_LIBPQ_FUNCTIONS(X)                                                                        \
  X(PQclear) X(PQcmdTuples) X(PQconnectdbParams) X(PQconninfoFree) X(PQconninfoParse) X(PQconsumeInput)      \
  X(PQenterPipelineMode) X(PQerrorMessage) X(PQexec) X(PQexitPipelineMode) X(PQfinish) X(PQfreemem)          \
  X(PQftype) X(PQgetResult) X(PQgetisnull) X(PQgetlength) X(PQgetvalue) X(PQisBusy) X(PQnfields)            \
  X(PQnotifies) X(PQntuples) X(PQparameterStatus) X(PQpipelineSync) X(PQresultErrorField)                    \
  X(PQresultErrorMessage) X(PQresultStatus) X(PQsendPrepare) X(PQsendQueryParams) X(PQsendQueryPrepared)     \
  X(PQsetNoticeReceiver) X(PQsocket) X(PQstatus) X(PQtransactionStatus) X(PQunescapeBytea)

struct LibpqFunctions {
#define DATASERVER_LIBPQ_MEMBER(name) decltype(&::name) name = nullptr;
  DATASERVER_LIBPQ_FUNCTIONS(DATASERVER_LIBPQ_MEMBER)
#undef DATASERVER_LIBPQ_MEMBER
};

// The shared object a PostgreSQL installation's client package provides.
inline constexpr const char* kLibpqFile = "libpq.so.5";

// Loads the library from file and resolves every function; nothing, with
// *message saying which file could not be loaded or which function it
// lacks, when that fails.
std::optional<LibpqFunctions> load_libpq_from(const char* file, std::string* message);

// libpq itself, loaded at the first call: false, with the reason in
// *message, when it cannot be used (the answer stays the same afterwards).
bool load_libpq(std::string* message);
// The functions; only after load_libpq answered true.
const LibpqFunctions& libpq();

}  // namespace dataserver::postgresql
