// The skin set the build draws: every picture the manifest lists is there,
// opaque and at its size; the lit keyboard differs from the plain one on each
// key and nowhere else; the built-in pictures load from the program's
// resources; and the generator draws the same bytes on every run.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "keys/catalogue.h"
#include "support/qt_app.h"
#include "harness/temp_dir.h"
#include "toolkit/skin_manifest.h"
#include "ui/toolkit/skin_set.h"

namespace vantor::ui {
namespace {

QString ToQString(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

QString SkinFile(const SkinPicture& picture) {
  return QStringLiteral(VANTOR_GENERATED_SKIN_DIR) + ToQString(SkinFolderPath(picture.folder)) +
         ToQString(picture.name);
}

QSize SizeOf(const SkinPicture& picture) { return {picture.size.width, picture.size.height}; }

// No alpha channel, or every pixel at full alpha.
bool Opaque(const QImage& image) {
  if (!image.hasAlphaChannel()) return true;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) != 255) return false;
    }
  }
  return true;
}

class SkinsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }
};

TEST_F(SkinsTest, EveryManifestPictureIsThereOpaqueAtItsSize) {
  SkinSet builtins(QStringLiteral(":/builtin"));
  for (const SkinPicture& picture : SkinManifest()) {
    SCOPED_TRACE(std::string(SkinFolderPath(picture.folder)) + std::string(picture.name));
    const bool built_in = picture.folder == SkinFolder::kBuiltIn;
    // The file as it was written (its own format), for the alpha check.
    const QImage file(built_in ? QStringLiteral(":/builtin/") + ToQString(picture.name)
                               : SkinFile(picture));
    ASSERT_FALSE(file.isNull());
    EXPECT_EQ(file.size(), SizeOf(picture));
    EXPECT_TRUE(Opaque(file));
    if (built_in) {
      // Through the skin loader, as the controls get them.
      const QImage* loaded = builtins.Picture(picture.folder, picture.name);
      ASSERT_NE(loaded, nullptr);
      EXPECT_EQ(loaded->size(), SizeOf(picture));
    }
  }
}

TEST_F(SkinsTest, LitKeyboardDiffersOnEachKeyAndNowhereElse) {
  const SkinPicture* plain_entry = FindSkinPicture(SkinFolder::kMain, "kb_BK.png");
  const SkinPicture* lit_entry = FindSkinPicture(SkinFolder::kMain, "kb_hl.png");
  ASSERT_NE(plain_entry, nullptr);
  ASSERT_NE(lit_entry, nullptr);
  const QImage plain = QImage(SkinFile(*plain_entry)).convertToFormat(QImage::Format_RGB32);
  const QImage lit = QImage(SkinFile(*lit_entry)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(plain.isNull());
  ASSERT_EQ(plain.size(), lit.size());

  std::vector<bool> on_key(std::size_t(plain.width() * plain.height()), false);
  int keys = 0;
  for (int key = 0; key < int(kKeyCount); ++key) {
    const KeyRect r = Rectangle(key);
    if (r.IsEmpty()) continue;
    ++keys;
    SCOPED_TRACE("key " + std::to_string(key));
    // Rectangles are in picture pixels, both edges included.
    ASSERT_TRUE(plain.rect().contains(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom))));
    int differing = 0;
    for (int y = r.top; y <= r.bottom; ++y) {
      for (int x = r.left; x <= r.right; ++x) {
        on_key[std::size_t(y * plain.width() + x)] = true;
        differing += plain.pixel(x, y) != lit.pixel(x, y);
      }
    }
    EXPECT_GT(differing, 0);
  }
  EXPECT_EQ(keys, 87);

  int differing_elsewhere = 0;
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      if (!on_key[std::size_t(y * plain.width() + x)]) {
        differing_elsewhere += plain.pixel(x, y) != lit.pixel(x, y);
      }
    }
  }
  EXPECT_EQ(differing_elsewhere, 0);
}

double MeanLuminance(const QImage& image) {
  double sum = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) sum += qGray(image.pixel(x, y));
  }
  return sum / (image.width() * image.height());
}

// Every hovered picture ("...-over.png" beside "...-normal.png") is brighter.
TEST_F(SkinsTest, HoverPicturesAreBrighterThanTheirNormalOnes) {
  int pairs = 0;
  for (const SkinPicture& normal : SkinManifest()) {
    std::string name(normal.name);
    const std::size_t at = name.find("-normal.png");
    if (at == std::string::npos) continue;
    const SkinPicture* over = FindSkinPicture(normal.folder, name.replace(at, 11, "-over.png"));
    if (over == nullptr) continue;
    SCOPED_TRACE(name);
    ++pairs;
    EXPECT_GT(MeanLuminance(QImage(SkinFile(*over))), MeanLuminance(QImage(SkinFile(normal))) + 2);
  }
  EXPECT_GE(pairs, 8);
}

// Relative path -> bytes of every file below `root`, in path order.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Tree(
    const std::filesystem::path& root) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    files.emplace_back(std::filesystem::relative(entry.path(), root).string(),
                       ReadBytes(entry.path()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(SkinsTest, GeneratorDrawsTheSameBytesOnEveryRun) {
  TempDir first("vantor-skins");
  TempDir second("vantor-skins");
  for (const TempDir* dir : {&first, &second}) {
    const QString root = QString::fromStdString(dir->path().string());
    ASSERT_EQ(QProcess::execute(QStringLiteral(VANTOR_SKIN_GENERATOR),
                                {root + "/png/english", root + "/builtin"}),
              0);
  }
  const auto a = Tree(first.path());
  const auto b = Tree(second.path());
  // Every picture of the manifest, and the resource list.
  EXPECT_EQ(a.size(), SkinManifest().size() + 1);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].first, b[i].first);
    EXPECT_TRUE(a[i].second == b[i].second) << a[i].first << " differs between runs";
  }
}

}  // namespace
}  // namespace vantor::ui
