// Engine sessions of tavrel-admin.
#include "app/admin/dal_session.h"

namespace tavrel::admin {
namespace {

// No hosts-file line names it, so the in-process dataserver answers.
constexpr const char* kSessionHost = "tavrel-site";
// CLGetItem's answers for a value read, as text or as NULL.
constexpr int16_t kItemRead = 0, kItemNull = 1;

}  // namespace

// A failed login leaves open_ false and there is nothing to end. The class cannot be copied, so a
// session is ended once.
DalSession::~DalSession() {
  if (open_) CLEnd(handle_);
}

std::string DalSession::last_error() const {
  int32_t code = 0, code2 = 0;
  char t1[64] = "", t2[64] = "", message[256] = "";
  if (CLGetErr(handle_, &code, &code2, t1, t2, message) != 0) return "the engine gave no error report";
  return "error " + std::to_string(code) + ": " + message;
}

// Call it once per object, before run: handle_ holds a single session, the one the destructor
// ends.
bool DalSession::open(const std::string& user, const std::string& password, std::string* error) {
  if (CLInit(&handle_, kSessionHost, user.c_str(), password.c_str(), "") != 0) {
    *error = last_error();
    return false;
  }
  open_ = true;
  return true;
}

// Items are appended to *printed in print order, without row marks, so a caller that selects two
// columns reads them in pairs. After a failure it may hold the items fetched so far.
bool DalSession::run(const std::string& program, std::vector<std::string>* printed, std::string* error) {
  // Zero-terminated: CLSend counts only 16 bits of a given length.
  if (CLSend(handle_, program.c_str(), -1) != 0 || CLExec(handle_) != 0) {
    *error = last_error();
    return false;
  }
  std::string buffer(65536, '\0');
  for (;;) {
    // Set afresh for each item, because the call writes its answers over them; 65535 is the most a
    // 16-bit length can say.
    uint16_t type = CL_TYPE_ANY, length = 65535, scale = 0, flags = 0;
    const int16_t r = CLGetItem(handle_, -1, &type, &length, &scale, &flags, buffer.data());
    if (r == kItemRead || r == kItemNull) {
      // NULL becomes an empty string, which query_value's callers take as no value.
      printed->emplace_back(buffer.data(), r == kItemNull ? 0 : length);
    } else if (r == CL_ENDED) {
      return true;
    } else if (r != CL_NO_ITEM) {
      *error = last_error();
      return false;
    }
  }
}

bool DalSession::run(const std::string& program, std::string* error) {
  std::vector<std::string> ignored;
  return run(program, &ignored, error);
}

// For example, O'Neil becomes 'O''Neil', so a quote in the text cannot end the literal.
std::string dal_text(const std::string& text) {
  std::string literal = "'";
  for (char c : text) {
    if (c == '\'') literal += '\'';
    literal += c;
  }
  return literal + "'";
}

}  // namespace tavrel::admin
