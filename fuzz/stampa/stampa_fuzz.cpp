// Runs arbitrary bytes as a print script into a fresh document and saves
// it. It works in the current folder, which should be one of its own: the
// script is written there as script.txt (so it can include itself, which
// must be skipped), next to one small JPEG picture, logo.jpg, for image
// lines to find, and the PDF is saved there. Nothing a script does may
// crash, leak or hang.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/pdf/document.h"
#include "renderer/script_runner.h"
#include "renderer/tests/support/jpeg_fixture.h"

namespace {

void ignore(const std::string&) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  brenvox::testing::write_jpeg("logo.jpg", 8, 4, 128);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream("script.txt", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  brenvox::pdf::Document doc({}, ignore);
  doc.set_compression(true);
  brenvox::stampa::ScriptRunner runner(doc, ignore);
  runner.run_script("script.txt");
  doc.save("script.txt.pdf");
  return 0;
}
