// The self-drawn tree: its band, its marks and its text place, from grabs.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "support/builtin_pictures.h"
#include "support/qt_app.h"
#include "harness/temp_dir.h"
#include "support/widget_input.h"
#include "ui/toolkit/draw_list_painter.h"
#include "ui/toolkit/skin_set.h"
#include "ui/toolkit/vivid_tree.h"

namespace vantor::ui {
namespace {

class VividTreeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }
  void SetUp() override {
    const QString builtin = QString::fromStdString(dir_.path().string()) + "/builtin";
    ASSERT_TRUE(WriteBuiltInPictures(builtin));
    skins_.SetBuiltInDir(builtin);
    window_.resize(320, 220);
    other_ = new QLineEdit(&window_);
    other_->setGeometry(0, 180, 100, 20);
    tree_ = new VividTree(&skins_, &window_);
    tree_->setGeometry(10, 10, 295, 160);
    search_ = new QTreeWidgetItem(tree_, QStringList{"Search"});
    media_ = new QTreeWidgetItem(tree_, QStringList{"Media"});
    play_ = new QTreeWidgetItem(media_, QStringList{"Play/Pause"});
    ShowActive(&window_);
  }

  QImage Shot() { return tree_->viewport()->grab().toImage(); }
  QColor At(QTreeWidgetItem* item, int x) {
    const QRect row = tree_->visualItemRect(item);
    return Shot().pixelColor(x, row.center().y());
  }

  TempDir dir_{"vantor-tree"};
  SkinSet skins_{QString()};
  QWidget window_;
  QLineEdit* other_;
  VividTree* tree_;
  QTreeWidgetItem* search_;
  QTreeWidgetItem* media_;
  QTreeWidgetItem* play_;
};

TEST_F(VividTreeTest, BandOnlyWithFocusUnlessSelectionIsAlwaysShown) {
  const QColor band = ToQColor(VividTree::kHighlight);
  const QColor background = ToQColor(VividTree::kBackground);
  tree_->setCurrentItem(search_);
  struct Case {
    bool tree_focused;
    bool always;
    bool band;
  };
  for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{false, true, true},
                       Case{true, true, true}}) {
    tree_->setShowSelectionAlways(c.always);
    if (c.tree_focused) {
      tree_->setFocus();
    } else {
      other_->setFocus();
    }
    QApplication::processEvents();
    ASSERT_EQ(tree_->hasFocus(), c.tree_focused);
    // The band runs from the left edge across the whole width.
    EXPECT_EQ(At(search_, 0), c.band ? band : background) << c.tree_focused << c.always;
    EXPECT_EQ(At(search_, tree_->viewport()->width() - 1), c.band ? band : background);
    // Only the selected item has it.
    EXPECT_EQ(At(media_, 0), background);
  }
}

TEST_F(VividTreeTest, GroupsShowPlusThenMinusAndTheMarkToggles) {
  const QColor plus = BuiltInTestColour(builtin::kTreePlus);
  const QColor minus = BuiltInTestColour(builtin::kTreeMinus);
  EXPECT_TRUE(tree_->MarkRect(search_).isEmpty());  // no children, no mark
  const QRect mark = tree_->MarkRect(media_);
  const QRect text = tree_->visualItemRect(media_);
  EXPECT_EQ(mark.size(), QSize(9, 9));
  EXPECT_EQ(mark.topLeft(), QPoint(text.left() + 7 - 9 - 2, text.top() + 4));
  EXPECT_EQ(Shot().pixelColor(mark.center()), plus);

  media_->setExpanded(true);
  EXPECT_EQ(Shot().pixelColor(tree_->MarkRect(media_).center()), minus);
  EXPECT_FALSE(tree_->visualItemRect(play_).isEmpty());

  Click(tree_->viewport(), tree_->MarkRect(media_).center());
  EXPECT_FALSE(media_->isExpanded());
  Click(tree_->viewport(), tree_->MarkRect(media_).center());
  EXPECT_TRUE(media_->isExpanded());
}

TEST_F(VividTreeTest, TextIsWhiteSevenPixelsIn) {
  const QRect row = tree_->visualItemRect(search_);
  const QImage shot = Shot();
  int first_lit = -1;
  for (int x = 0; x < row.right() && first_lit < 0; ++x) {
    for (int y = row.top(); y <= row.bottom(); ++y) {
      if (shot.pixelColor(x, y).lightness() > 128) {
        first_lit = x;
        break;
      }
    }
  }
  ASSERT_GE(first_lit, 0);
  EXPECT_GE(first_lit, row.left() + VividTree::kTextShift);
  EXPECT_LE(first_lit, row.left() + VividTree::kTextShift + 3);
}

TEST_F(VividTreeTest, KeepsTheIconItIsGiven) {
  EXPECT_TRUE(tree_->GetItemIcon().isNull());
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  tree_->SetItemIcon(QIcon(pixmap));
  EXPECT_FALSE(tree_->GetItemIcon().isNull());
  EXPECT_EQ(tree_->backgroundMode(), VividTree::kSolidBackground);
}

}  // namespace
}  // namespace vantor::ui
