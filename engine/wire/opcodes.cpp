// The names of the statement opcodes, for dumps.
#include "engine/wire/opcodes.h"

namespace brenvox {

namespace {
// Turns an opcode number into readable text by searching a constant table of number and name
// pairs. The table has one row for each opcode constant of namespace op, and a number without a
// row gives null. Nothing here changes at run time, so calls need no order and share no mutable
// state.
struct OpcodeName {
  std::uint8_t opcode;
  const char* name;
};
}  // namespace

const char* opcode_name(std::uint8_t opcode) {
  // A new opcode needs its own row here, since nothing at compile time reports a missing one and
  // the lookup would just answer null. The texts are written by hand because they do not all
  // follow the constants' spelling: kPrintF is "printf" and kErrorCtl is "errorctl", without a
  // hyphen.
  static constexpr OpcodeName kNames[] = {
      {op::kOpenDbms, "open-dbms"},
      {op::kCloseDbms, "close-dbms"},
      {op::kUseDbms, "use-dbms"},
      {op::kOpenDatabase, "open-database"},
      {op::kCloseDatabase, "close-database"},
      {op::kUseDatabase, "use-database"},
      {op::kDescribeDbms, "describe-dbms"},
      {op::kDescribeOpenDbms, "describe-open-dbms"},
      {op::kDescribeDatabases, "describe-databases"},
      {op::kDescribeOpenDatabases, "describe-open-databases"},
      {op::kDescribeTables, "describe-tables"},
      {op::kDescribeColumns, "describe-columns"},
      {op::kDescribePrivileges, "describe-privileges"},
      {op::kDescribeColumnPrivileges, "describe-column-privileges"},
      {op::kDescribeLinksets, "describe-linksets"},
      {op::kComment, "comment"},
      {op::kCreateDomain, "create-domain"},
      {op::kDropDomain, "drop-domain"},
      {op::kCreateTable, "create-table"},
      {op::kDropTable, "drop-table"},
      {op::kAlterTable, "alter-table"},
      {op::kReorg, "reorg"},
      {op::kBackupTable, "backup-table"},
      {op::kCheckTable, "check-table"},
      {op::kOpenTable, "open-table"},
      {op::kCloseTable, "close-table"},
      {op::kCreateKey, "create-key"},
      {op::kDropKey, "drop-key"},
      {op::kCreateDefault, "create-default"},
      {op::kDropDefault, "drop-default"},
      {op::kCreateIndex, "create-index"},
      {op::kDropIndex, "drop-index"},
      {op::kCreateRule, "create-rule"},
      {op::kDropRule, "drop-rule"},
      {op::kCreateView, "create-view"},
      {op::kDropView, "drop-view"},
      {op::kCreateVariable, "create-variable"},
      {op::kSetVariable, "set-variable"},
      {op::kDropVariable, "drop-variable"},
      {op::kDropObject, "drop-object"},
      {op::kRename, "rename"},
      {op::kAddUser, "add-user"},
      {op::kAlterUser, "alter-user"},
      {op::kRemoveUser, "remove-user"},
      {op::kAddToGroup, "add-to-group"},
      {op::kRemoveFromGroup, "remove-from-group"},
      {op::kCreateGroup, "create-group"},
      {op::kDropGroup, "drop-group"},
      {op::kGrant, "grant"},
      {op::kRevoke, "revoke"},
      {op::kSelect, "select"},
      {op::kCursorStatusInto, "cursor-status-into"},
      {op::kFetch, "fetch"},
      {op::kDeselect, "deselect"},
      {op::kUpdate, "update"},
      {op::kDelete, "delete"},
      {op::kInsert, "insert"},
      {op::kCursorStatus, "cursor-status"},
      {op::kEachOpen, "each-open"},
      {op::kEachStep, "each-step"},
      {op::kDeclareVariable, "declare-variable"},
      {op::kDeclareCursor, "declare-cursor"},
      {op::kUndeclare, "undeclare"},
      {op::kAssign, "assign"},
      {op::kReturning, "returning"},
      {op::kPrint, "print"},
      {op::kPrintRow, "print-row"},
      {op::kPrintAll, "print-all"},
      {op::kPrintF, "printf"},
      {op::kPrintInfo, "print-info"},
      {op::kErrorCtl, "errorctl"},
      {op::kPrintCtl, "printctl"},
      {op::kControlParameters, "control-parameters"},
      {op::kCommit, "commit"},
      {op::kRollback, "rollback"},
      {op::kBegin, "begin"},
      {op::kSuppressIndex, "suppress-index"},
      {op::kError, "error"},
  };
  // No number occurs twice, so the first match is the only one and the order of rows does not
  // matter. Request kinds that reuse an opcode get that opcode's name: a page fetch, 58, reads
  // "cursor-status-into".
  for (const OpcodeName& n : kNames)
    if (n.opcode == opcode) return n.name;
  // Reached for the gaps in the numbering, such as 0, 7 to 12 and 80 to 85, and for anything above
  // 90. A caller must test for null before printing the result as a string.
  return nullptr;
}

}  // namespace brenvox
