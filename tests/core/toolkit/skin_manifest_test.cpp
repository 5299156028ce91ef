#include "toolkit/skin_manifest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vantor {
namespace {

TEST(SkinManifest, EveryPictureIsListedOnceWithASize) {
  std::set<std::pair<int, std::string>> seen;
  for (const SkinPicture& picture : SkinManifest()) {
    EXPECT_TRUE(seen.insert({int(picture.folder), std::string(picture.name)}).second) << picture.name;
    EXPECT_GT(picture.size.width, 0) << picture.name;
    EXPECT_GT(picture.size.height, 0) << picture.name;
    EXPECT_TRUE(std::string(picture.name).ends_with(".png")) << picture.name;
    EXPECT_EQ(FindSkinPicture(picture.folder, picture.name), &picture);
  }
}

TEST(SkinManifest, LayoutsFitThePictures) {
  // The main window's size must hold the layout's furthest corner (close
  // button at 978..994, bottom buttons down to 635); the keyboard picture the
  // furthest key rectangle (668, 359).
  const SkinPicture* main = FindSkinPicture(SkinFolder::kMain, "main.png");
  ASSERT_NE(main, nullptr);
  EXPECT_GE(main->size.width, 997);
  EXPECT_GE(main->size.height, 636);
  const SkinPicture* keyboard = FindSkinPicture(SkinFolder::kMain, "kb_BK.png");
  ASSERT_NE(keyboard, nullptr);
  EXPECT_GE(keyboard->size.width, 669);
  EXPECT_GE(keyboard->size.height, 360);
  // Names differing only in letter case are distinct files ("Enable.png" and
  // "enable.png" of the key map panel).
  EXPECT_NE(FindSkinPicture(SkinFolder::kCustom, "Enable.png"),
            FindSkinPicture(SkinFolder::kCustom, "enable.png"));
  EXPECT_EQ(FindSkinPicture(SkinFolder::kMain, "nothing.png"), nullptr);
  EXPECT_EQ(SkinFolderPath(SkinFolder::kMacroManagement), "MacroManagement/");
}

}  // namespace
}  // namespace vantor
