// Test support: FUSE tests skip where FUSE is missing, except under CI=true,
// where that is a failure (CI has it).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "harness/sim_harness.h"

// Skips a test that needs FUSE where it is not available; under CI=true that
// is a failure, because CI has it.
#define VANTOR_REQUIRE_FUSE()                                                  \
  do {                                                                         \
    const std::string why = ::vantor::simtest::FuseUnavailable();              \
    if (!why.empty()) {                                                        \
      if (::vantor::simtest::InCi()) FAIL() << "CI=true but " << why;         \
      GTEST_SKIP() << "needs FUSE: " << why;                                   \
    }                                                                          \
  } while (0)
