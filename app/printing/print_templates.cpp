// The shipped print templates (see print_templates.h).
#include "app/printing/print_templates.h"

#include <filesystem>
#include <fstream>
#include <system_error>

// Generated at build time from templates/*.txt, NUL included.
namespace tavrel::printing {
extern const unsigned char kTemplate_Scheda[];
extern const std::size_t kTemplate_Scheda_size;
}  // namespace tavrel::printing

namespace tavrel::printing {
namespace {

namespace fs = std::filesystem;

struct ShippedTemplate {
  const char* file_name;
  const unsigned char* bytes;
  std::size_t size;  // the closing NUL included
};

const ShippedTemplate kTemplates[] = {
    {"Scheda.txt", kTemplate_Scheda, kTemplate_Scheda_size},
};

}  // namespace

bool install_print_templates(const std::string& report_folder, std::string* error) {
  std::error_code code;
  fs::create_directories(report_folder, code);
  if (code) {
    *error = report_folder + ": " + code.message();
    return false;
  }
  for (const ShippedTemplate& shipped : kTemplates) {
    const fs::path path = fs::path(report_folder) / shipped.file_name;
    if (fs::exists(path, code)) continue;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(shipped.bytes), std::streamsize(shipped.size - 1));
    if (!out.flush()) {
      *error = path.string() + ": the template cannot be written";
      return false;
    }
  }
  return true;
}

}  // namespace tavrel::printing
