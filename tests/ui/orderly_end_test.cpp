// The orderly end inside one process: the stages' order, and a quit asked for
// from a nested event loop or before the main loop has started. The signals
// are tested with real processes (single_instance_test.cpp).
#include "ui/shell/orderly_end.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/qt_app.h"

namespace vantor::ui {
namespace {

TEST(OrderlyEndTest, StagesRunInTheirOrderOnce) {
  OrderlyEnd end;
  std::vector<std::string> ran;
  end.At(EndStage::kHandles, [&] { ran.push_back("close command"); });
  end.At(EndStage::kJoins, [&] { ran.push_back("join listener"); });
  end.At(EndStage::kStopFlags, [&] { ran.push_back("stop listener"); });
  end.At(EndStage::kJoins, [&] { ran.push_back("join read-back"); });
  end.At(EndStage::kHotPlug, [&] { ran.push_back("hot-plug"); });
  end.At(EndStage::kStopFlags, [&] { ran.push_back("stop read-back"); });
  end.At(EndStage::kTrayIcon, [&] { ran.push_back("tray"); });
  end.At(EndStage::kHandles, [&] { ran.push_back("close listener"); });
  end.RunDestruction();
  end.RunDestruction();
  EXPECT_EQ(ran, (std::vector<std::string>{"tray", "hot-plug", "stop listener", "stop read-back",
                                           "join listener", "join read-back", "close command",
                                           "close listener"}));
}

TEST(OrderlyEndTest, AQuitFromANestedLoopLeavesEveryLoopWithZero) {
  TestApplication();
  OrderlyEnd end;
  bool destroyed = false;
  end.At(EndStage::kTrayIcon, [&] { destroyed = true; });
  bool nested_returned = false;
  QTimer::singleShot(0, [&] {
    // A message box's loop, and the quit comes while it runs.
    QEventLoop nested;
    QTimer::singleShot(0, &end, &OrderlyEnd::RequestQuit);
    nested.exec();
    nested_returned = true;
    EXPECT_FALSE(destroyed);  // never from inside a handler still on the stack
  });
  EXPECT_EQ(end.RunEventLoop(), 0);
  EXPECT_TRUE(nested_returned);
  EXPECT_TRUE(end.QuitRequested());
  EXPECT_FALSE(destroyed);
  end.RunDestruction();
  EXPECT_TRUE(destroyed);
}

TEST(OrderlyEndTest, AQuitBeforeTheMainLoopEndsItAtOnce) {
  TestApplication();
  OrderlyEnd end;
  end.RequestQuit();  // e.g. a signal handled by a message box's loop during start-up
  QTimer stuck;
  stuck.callOnTimeout([] { QCoreApplication::exit(1); });
  stuck.start(5000);
  EXPECT_EQ(end.RunEventLoop(), 0);
}

}  // namespace
}  // namespace vantor::ui
