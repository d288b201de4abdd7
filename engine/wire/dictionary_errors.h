// Error codes of dictionary buffers, the dictionary cache and privilege
// checks. Texts live in
// the engine's message table.
#pragma once

#include <cstdint>

namespace brenvox::wire::dict_code {

using Code = std::int16_t;

constexpr Code kOk = 0;
// A buffer that cannot be loaded: a bad pointer, count, name or order, a
// duplicate key or (owner, name).
constexpr Code kCannotLoad = -12622;
// Growth of the record pool or of the object arrays failed.
constexpr Code kPoolAllocFailed = -12591;
constexpr Code kArrayAllocFailed = -12592;
// A buffer still in the other byte order: the byte-order layer converts a
// reply before it is opened, so only a caller that skips it meets this.
constexpr Code kOtherByteOrder = -10114;

// Privilege violations (low half) and the missing privilege (high half).
constexpr Code kObjectPrivilegeViolation = -551;
constexpr Code kColumnPrivilegeViolation = -12099;
constexpr Code kSelectRequired = -12079;
constexpr Code kInsertRequired = -12080;
constexpr Code kUpdateRequired = -12077;
constexpr Code kDeleteRequired = -12078;
constexpr Code kReferenceRequired = -12076;
constexpr Code kGrantRequired = -12075;

}  // namespace brenvox::wire::dict_code
