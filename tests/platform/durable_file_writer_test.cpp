#include "platform/linux/durable_file_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "support/temp_dir.h"

namespace vantor::platform {
namespace {

namespace fs = std::filesystem;

class DurableWriterTest : public ::testing::Test {
 protected:
  TempDir temp_{"vantor-durable"};
  const fs::path dir_ = temp_.path();
};

TEST_F(DurableWriterTest, WritesAndReplacesThroughTheSyncedPath) {
  const fs::path target = dir_ / "keymap.bin";
  std::array<Byte, 4> first{1, 2, 3, 4};
  std::array<Byte, 2> second{9, 8};
  ASSERT_TRUE(WriteFileAtomically(target, {first}, DurableWriter()));
  ASSERT_TRUE(WriteFileAtomically(target, {second}, DurableWriter()));
  std::array<Byte, 4> back{};
  std::size_t n = 0;
  ASSERT_TRUE(ReadFileInto(target, back, &n));
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(back[0], 9);
  EXPECT_EQ(back[1], 8);
  // Only the target is left in the folder: no temporaries.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(DurableWriterTest, AMissingFileCannotBeFlushed) {
  const WriteResult r = DurableFileWriter().Sync(dir_ / "gone");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("gone"), std::string::npos);
}

}  // namespace
}  // namespace vantor::platform
