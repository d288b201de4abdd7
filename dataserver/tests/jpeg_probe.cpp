// jpeg_probe write PATH WIDTH HEIGHT | check PATH: writes a gray JPEG
// picture, or decodes one whole and prints its size ("WIDTHxHEIGHT"),
// exiting 1 when the file is not a readable JPEG image. For the tests that
// keep pictures in long columns.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

// The library's header needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "renderer/tests/support/jpeg_fixture.h"

namespace {

struct FailingErrors {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

void fail(j_common_ptr info) { std::longjmp(reinterpret_cast<FailingErrors*>(info->err)->back, 1); }

int check(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return 1;
  jpeg_decompress_struct info{};
  FailingErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = fail;
  if (setjmp(errors.back)) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return 1;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  // The row lives in the library's pool, so a failure frees it too.
  JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                             info.output_width * static_cast<JDIMENSION>(info.output_components), 1);
  while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, row, 1);
  jpeg_finish_decompress(&info);
  std::printf("%ux%u\n", info.output_width, info.output_height);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "check" && argc == 3) return check(argv[2]);
  if (command == "write" && argc == 5) {
    brenvox::testing::write_jpeg(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), 128);
    return 0;
  }
  std::fprintf(stderr, "usage: jpeg_probe write PATH WIDTH HEIGHT | check PATH\n");
  return 2;
}
