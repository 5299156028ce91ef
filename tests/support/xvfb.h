// Test support: the private X server (harness/xvfb.h) for tests, which skip
// where it cannot run, except under CI=true, where that is a failure.
//
//   TEST(Something, UnderX) {
//     VANTOR_REQUIRE_XVFB();               // skips, or fails under CI=true
//     QApplication& app = TestApplication();  // on xcb, on the private server
//     ...
//   }
#pragma once

#include <gtest/gtest.h>

#include "harness/xvfb.h"

// Starts the process's Xvfb and points Qt at it (xcb platform), or skips the
// test saying why; under CI=true a missing server is a failure.
#define VANTOR_REQUIRE_XVFB()                                                       \
  do {                                                                              \
    const ::vantor::xtest::Xvfb& vantor_xvfb = ::vantor::xtest::ProcessXvfb();      \
    if (!vantor_xvfb.running()) {                                                   \
      if (::vantor::xtest::InCi()) FAIL() << "CI=true but " << vantor_xvfb.error(); \
      GTEST_SKIP() << "needs Xvfb: " << vantor_xvfb.error();                        \
    }                                                                               \
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);                                          \
  } while (0)

// Skips a test that types with xdotool when it is not installed; under
// CI=true that is a failure.
#define VANTOR_REQUIRE_XDOTOOL()                                                  \
  do {                                                                            \
    if (::vantor::xtest::FindProgram("xdotool").empty()) {                        \
      if (::vantor::xtest::InCi()) FAIL() << "CI=true but xdotool is not installed"; \
      GTEST_SKIP() << "needs xdotool (package xdotool)";                          \
    }                                                                             \
  } while (0)
