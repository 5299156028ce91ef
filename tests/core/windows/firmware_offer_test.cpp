// The firmware offer at the end of a refresh, from VER.bin as the program
// reads it to the question and the updater launch.
#include "windows/firmware_offer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "store/files.h"
#include "support/fake_prompts.h"
#include "harness/temp_dir.h"

namespace vantor {
namespace {

TEST(FirmwareOfferTest, AsksOnlyOnAFullRefreshWhenTheFileIsNewer) {
  struct Case {
    const char* ver_bin;  // nullptr: no VER.bin
    FirmwareVersion keyboard;
    bool full_refresh;
    bool asked;
  };
  // The question comes only on a full refresh when VER.bin exists and holds a higher version than
  // the keyboard: 1.2 over 1.1 and 2.0 over 1.9 ask, equal or older do not. With no file nothing
  // is asked, whatever the keyboard reports.
  const std::vector<Case> cases = {
      {"VER  1.2", {1, 1}, true, true},    {"VER  1.2", {1, 2}, true, false},
      {"VER  1.2", {2, 0}, true, false},   {"VER  2.0", {1, 9}, true, true},
      {nullptr, {0, 0}, true, false},      {nullptr, {1, 1}, true, false},
      {nullptr, {200, 0}, true, false},    {"VER  1.0", {0, 0}, true, true},
      {"VER  9.0", {200, 0}, true, false}, {"VER  1.2", {1, 1}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ver_bin ? c.ver_bin : "no VER.bin") + " against " +
                 std::to_string(c.keyboard.major) + "." + std::to_string(c.keyboard.minor) +
                 (c.full_refresh ? ", full refresh" : ", display refresh"));
    TempDir temp("vantor-offer");
    const DataDir dir(temp.path());
    // The file gets the case string's first eight bytes, which is the whole text.
    if (c.ver_bin) WriteBytes(dir.Ver(), std::vector<Byte>(c.ver_bin, c.ver_bin + 8));
    const FirmwareVersion file = LoadFirmwareFileVersion(dir);

    // Each case runs once with a yes and once with a no. The updater runs only when asked and
    // confirmed, and the return value says whether it ran.
    for (const bool ok : {true, false}) {
      FakePrompts prompts;
      prompts.confirm_answers = {ok};
      int launches = 0;
      const bool launched = OfferFirmwareUpdate(c.full_refresh, file, c.keyboard, prompts,
                                                [&] { ++launches; });
      std::vector<FakePrompts::Shown> expected;
      if (c.asked) expected.push_back({"confirm", "Update new firmware\uFF1F", "Firmware Update"});
      EXPECT_EQ(prompts.shown, expected);
      EXPECT_EQ(launches, c.asked && ok ? 1 : 0);
      EXPECT_EQ(launched, c.asked && ok);
    }
  }
}

}  // namespace
}  // namespace vantor
