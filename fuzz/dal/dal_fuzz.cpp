// Feeds arbitrary bytes to the DAL compiler. Byte 0x01 splits the input into
// separately submitted chunks; the first byte's low bit lets strings span
// lines. Every compilation must end in a program or one error, and freeing
// must leave nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/compiler/driver.h"
#include "engine/compiler/keywords.h"

namespace {

class FuzzSession : public brenvox::CompileSession {
 public:
  explicit FuzzSession(std::uint32_t options) : options_(options) {}
  void record_error(int, std::uint16_t, const char*, const char*) override {
    if (++errors_ > 1) std::abort();  // only the first error may be recorded
  }
  std::uint32_t option_word() const override { return options_; }

 private:
  std::uint32_t options_;
  int errors_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int init = brenvox::init_keyword_hash();
  (void)init;
  std::uint32_t options = size > 0 && (data[0] & 1) ? brenvox::kOptionStringLineBreaks : 0;
  brenvox::CompileFrame frame;
  brenvox::SubmittedText** link = &frame.text;
  const char* text = reinterpret_cast<const char*>(data);
  std::size_t start = 0;
  for (std::size_t i = 0; i <= size; ++i) {
    if (i < size && data[i] != 0x01) continue;
    *link = brenvox::submitted_text_new(text + start, i - start, nullptr);
    if (*link == nullptr) break;
    link = &(*link)->next;
    start = i + 1;
  }
  FuzzSession session(options);
  int rc = brenvox::dal_compile(session, frame);
  if ((rc == 0) != (frame.first != nullptr) || frame.text != nullptr) std::abort();
  brenvox::program_free(frame);
  return 0;
}
