// Statement opcodes and request kinds. The compiler writes opcodes into
// statement nodes and the interpreter dispatches on them. Numbers without a
// name are unused.
#pragma once

#include <cstdint>

namespace brenvox {

namespace op {
constexpr std::uint8_t kOpenDbms = 1, kCloseDbms = 2, kUseDbms = 3;
constexpr std::uint8_t kOpenDatabase = 4, kCloseDatabase = 5, kUseDatabase = 6;
constexpr std::uint8_t kDescribeDbms = 13, kDescribeOpenDbms = 14;
constexpr std::uint8_t kDescribeDatabases = 15, kDescribeOpenDatabases = 16;
constexpr std::uint8_t kDescribeTables = 17, kDescribeColumns = 18;
constexpr std::uint8_t kDescribePrivileges = 19, kDescribeColumnPrivileges = 20;
constexpr std::uint8_t kDescribeLinksets = 21, kComment = 22;
constexpr std::uint8_t kCreateDomain = 23, kDropDomain = 24, kCreateTable = 25, kDropTable = 26;
constexpr std::uint8_t kAlterTable = 27, kReorg = 28, kBackupTable = 29, kCheckTable = 30;
constexpr std::uint8_t kOpenTable = 31, kCloseTable = 32, kCreateKey = 33, kDropKey = 34;
constexpr std::uint8_t kCreateDefault = 35, kDropDefault = 36, kCreateIndex = 37, kDropIndex = 38;
constexpr std::uint8_t kCreateRule = 39, kDropRule = 40, kCreateView = 41, kDropView = 42;
constexpr std::uint8_t kCreateVariable = 43, kSetVariable = 44, kDropVariable = 45;
constexpr std::uint8_t kDropObject = 46;  // DROP of objects named without their kind
constexpr std::uint8_t kRename = 47, kAddUser = 48, kAlterUser = 49, kRemoveUser = 50;
constexpr std::uint8_t kAddToGroup = 51, kRemoveFromGroup = 52, kCreateGroup = 53, kDropGroup = 54;
constexpr std::uint8_t kGrant = 55, kRevoke = 56, kSelect = 57, kCursorStatusInto = 58;
constexpr std::uint8_t kFetch = 59, kDeselect = 60, kUpdate = 61, kDelete = 62, kInsert = 63;
constexpr std::uint8_t kCursorStatus = 64, kEachOpen = 65, kEachStep = 66;
constexpr std::uint8_t kDeclareVariable = 67, kDeclareCursor = 68, kUndeclare = 69;
constexpr std::uint8_t kAssign = 70, kReturning = 71, kPrint = 72, kPrintRow = 73;
constexpr std::uint8_t kPrintAll = 74, kPrintF = 75, kPrintInfo = 76, kErrorCtl = 77;
constexpr std::uint8_t kPrintCtl = 78, kControlParameters = 79;
constexpr std::uint8_t kCommit = 86, kRollback = 87, kBegin = 88, kSuppressIndex = 89, kError = 90;

constexpr int kCount = 92;  // size of the opcode handler table
}  // namespace op

// The kind byte of a request (wire::kRequestKindOffset). A statement request
// carries its statement's opcode as its kind (op::kSelect, op::kOpenDatabase
// ...); the requests that are no statement have the kinds below. Page fetch
// and release reuse the numbers of two opcodes that never travel as a
// request of their own.
namespace request_kind {
// The login message on a fresh connection; after it, token text or, with
// body form 4, a long-value segment.
constexpr std::uint8_t kLoginTextOrLongValue = 0;
constexpr std::uint8_t kServerCall = 12;
constexpr std::uint8_t kPageFetch = op::kCursorStatusInto;
constexpr std::uint8_t kRelease = op::kDeselect;
// An open sent again with the room the dataserver asked for.
constexpr std::uint8_t kOpenDatabaseAgain = 83;
}  // namespace request_kind

// The opcode's name for dumps ("print", "declare-variable" ...), null when
// the number is unused.
const char* opcode_name(std::uint8_t opcode);

}  // namespace brenvox
