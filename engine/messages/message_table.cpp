// The message table. Texts are kept exactly as the engine has always shipped
// them, spelling included: installations and scripts compare them.
#include "engine/messages/message_table.h"

namespace brenvox {

namespace {
const MessageText kTable[] = {
#define BRENVOX_MESSAGE(name, code, text) {code, text},
#define BRENVOX_CODE(name, code)
#include "engine/base/error_code_list.h"
#undef BRENVOX_CODE
#undef BRENVOX_MESSAGE
};
}  // namespace

std::span<const MessageText> message_table() { return kTable; }

}  // namespace brenvox
