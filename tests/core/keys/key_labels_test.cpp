#include "keys/key_labels.h"

#include <gtest/gtest.h>

#include "keys/catalogue.h"

namespace vantor {
namespace {

// Every key on the picture has exactly one label, written inside its own
// rectangle (picture coordinates), and no key off the picture has one.
TEST(KeyLabels, OneLabelInsideEveryPictureKey) {
  int previous = -1;
  for (const KeyLabel& label : KeyLabelTable()) {
    EXPECT_GT(label.key, previous);
    previous = label.key;
    const KeyRect rect = Rectangle(label.key);
    ASSERT_FALSE(rect.IsEmpty()) << label.key;
    EXPECT_GE(label.x, rect.left) << label.key;
    EXPECT_LE(label.x, rect.right) << label.key;
    EXPECT_GE(label.y, rect.top) << label.key;
    EXPECT_LE(label.y, rect.bottom) << label.key;
    EXPECT_FALSE(label.name.empty());
  }
  int on_picture = 0;
  for (int key = 0; key < int(kKeyCount); ++key) {
    const bool has_rect = !Rectangle(key).IsEmpty();
    on_picture += has_rect;
    EXPECT_EQ(FindKeyLabel(key) != nullptr, has_rect) << key;
  }
  EXPECT_EQ(on_picture, 87);
  EXPECT_EQ(FindKeyLabel(54)->name, u"\\");
  EXPECT_EQ(FindKeyLabel(62)->name, u"Caps Lock");
}

}  // namespace
}  // namespace vantor
