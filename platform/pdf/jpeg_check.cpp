#include "platform/pdf/jpeg_check.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace brenvox::pdf {
namespace {

// libjpeg reports through callbacks that must not return on an error; they
// jump back to the decoding call instead. Warnings count as errors here.
struct ErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

[[noreturn]] void give_up(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->back, 1);
}

void on_message(j_common_ptr info, int level) {
  if (level < 0) give_up(info);  // a warning: corrupt or truncated data
}

// Only plain C objects live across the jumps.
bool decode(jpeg_decompress_struct& info, ErrorTrap& trap, const unsigned char* data,
            unsigned long size) {
  if (setjmp(trap.back)) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, size);
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  // Every coefficient of the picture read is where corrupt or truncated
  // data shows; turning them into pixels adds nothing to the check and
  // costs most of a decoding.
  if (!jpeg_read_coefficients(&info)) return false;
  jpeg_finish_decompress(&info);
  return info.image_width > 0 && info.image_height > 0;
}

}  // namespace

bool decodes_as_jpeg(std::string_view bytes) {
  if (bytes.empty()) return false;
  jpeg_decompress_struct info{};
  ErrorTrap trap{};
  info.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = give_up;
  trap.manager.emit_message = on_message;
  const bool whole = decode(info, trap, reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<unsigned long>(bytes.size()));
  jpeg_destroy_decompress(&info);
  return whole;
}

}  // namespace brenvox::pdf
