#include "platform/pdf/resource_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "renderer/tests/support/jpeg_fixture.h"

namespace brenvox::pdf {
namespace {

namespace fs = std::filesystem;

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Documents of one batch share the cache; a picture changed between them
// must reach the later ones as it is now, whatever way it was changed.
TEST(ResourceCacheTest, PictureChangedBetweenDocumentsIsReadAgain) {
  std::string pattern = (fs::temp_directory_path() / "resource-cache-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const std::string logo = (dir / "logo.jpg").string();
  ResourceCache cache;

  testing::write_jpeg(logo, 20, 10, 0);
  auto first = cache.picture(logo);
  ASSERT_TRUE(first && first->decodes);
  EXPECT_EQ(cache.picture(logo), first) << "an unchanged file is not read again";

  // Rewritten in place with the same size and another picture.
  testing::write_jpeg(logo, 20, 10, 255);
  ASSERT_EQ(fs::file_size(logo), first->bytes.size());
  auto rewritten = cache.picture(logo);
  ASSERT_TRUE(rewritten && rewritten->decodes);
  EXPECT_EQ(rewritten->bytes, bytes_of(logo));
  EXPECT_NE(rewritten->bytes, first->bytes);

  // Replaced by another file under its name, cut short, then removed.
  testing::write_jpeg((dir / "new.jpg").string(), 30, 30, 128);
  fs::rename(dir / "new.jpg", logo);
  EXPECT_EQ(cache.picture(logo)->bytes, bytes_of(logo));
  fs::resize_file(logo, 100);
  auto cut = cache.picture(logo);
  ASSERT_TRUE(cut);
  EXPECT_FALSE(cut->decodes);
  fs::remove(logo);
  EXPECT_EQ(cache.picture(logo), nullptr);
  fs::create_directory(logo);
  EXPECT_EQ(cache.picture(logo), nullptr);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace brenvox::pdf
