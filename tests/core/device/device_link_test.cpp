// The device link against the simulated keyboard in process. The recording
// pacer never sleeps; at every pause it hands the keyboard's listener reports
// to the acknowledge flag, as the listener thread would while the pause runs.
#include "device/device_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "device/listener.h"
#include "device/pacer.h"
#include "firmware/firmware.h"
#include "firmware/in_process_transport.h"

namespace vantor {
namespace {

using sim::Firmware;
using sim::InProcessTransport;
using ReadFault = InProcessTransport::ReadFault;

// Reports are logged as spaced upper-case hex, three characters per byte, so byte i starts at
// character 3 * i. substr(3, 2) is byte 1, the command code; substr(12, 2) is byte 4.
std::string Hex(std::span<const Byte> bytes) { return HexBytes(bytes); }

class DeviceLinkTest : public ::testing::Test {
 protected:
  // Installs a hook that every pacer pause or yield runs. It logs the pause and delivers the
  // keyboard's pending listener reports, so a run that waits for confirmation sees the
  // acknowledgement after the pause in which it arrives.
  DeviceLinkTest() {
    pacer_.SetHook([this] {
      // The hook reads back(), so the event just taken is already in the pacer's list when the
      // hook runs.
      const RecordingPacer::Event& e = pacer_.events().back();
      log_.push_back(e.yield ? "Y" : "P" + std::to_string(e.ms.count()));
      // Each queued listener report goes through Dispatch: acknowledgements reach link_.ack(), and
      // key codes are collected in keys_.
      while (auto report = firmware_.TakeListener())
        Dispatch(*report, link_.ack(), [this](Byte code) { keys_.push_back(code); });
      // The test's own hook runs after the reports are delivered. It can then silence the keyboard
      // or unplug the transport for everything that follows.
      if (on_pause_) on_pause_();
    });
    link_.SetTrace([this](const TraceRecord& r) {
      switch (r.kind) {
        case TraceKind::kSetFeature:
          // Only byte 1, the command code, goes into the log (S08, S94 and so on); sets_ keeps the
          // full report for byte-level checks.
          log_.push_back("S" + Hex(r.bytes.subspan(1, 1)));
          sets_.push_back(Hex(r.bytes));
          break;
        case TraceKind::kGetFeature: log_.push_back("G"); break;
        case TraceKind::kWrite:
          log_.push_back("W");
          writes_.emplace_back(r.bytes.begin(), r.bytes.end());
          break;
        // A read that did not return kOk is logged as R!, so a test can tell that nothing followed
        // a missing report.
        case TraceKind::kRead: log_.push_back(r.status == IoStatus::kOk ? "R" : "R!"); break;
        // Input reports are left out of the log; key codes reach keys_ through the pause hook
        // instead.
        case TraceKind::kInput: break;
      }
    });
  }

  // Image and device copy as the keyboard holds them; the log starts empty.
  void StartInSync() {
    FirmwareVersion version;
    // The read-back sets image and device copy from the keyboard, so a later Synchronise sends
    // only the edits a test makes after this.
    ASSERT_TRUE(link_.StartupReadBack(state_, version).ok);
    ClearLog();
  }
  void ClearLog() {
    // Clearing the pacer resets both its event list and total(), which several tests compare
    // against bounds.
    pacer_.Clear();
    log_.clear();
    sets_.clear();
    writes_.clear();
  }
  std::string Log() const {
    std::string out;
    for (const std::string& entry : log_) out += (out.empty() ? "" : " ") + entry;
    return out;
  }

  // StartupReadBack is expected to report version 2.7. The four members are built in declaration
  // order, each from the one before it, so that order must stay.
  Firmware firmware_{FirmwareVersion{2, 7}};
  InProcessTransport transport_{firmware_};
  RecordingPacer pacer_;
  DeviceLink link_{transport_, pacer_};
  ConfigState state_;
  std::vector<std::string> log_;   // S<code> G W R P<ms> Y, in order
  std::vector<std::string> sets_;  // every set-feature report in full
  std::vector<std::vector<Byte>> writes_;
  std::vector<Byte> keys_;
  std::function<void()> on_pause_;
};

// Joins n copies with single spaces: Repeat("W", 3) is "W W W", and n of 0 gives an empty string.
std::string Repeat(const std::string& item, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? " " : "") + item;
  return out;
}

// ---- Reports and their checksums -------------------------------------------------

TEST_F(DeviceLinkTest, WorkedReports) {
  SettingsImage& image = state_.image;
  // Effect 5, speed 3, brightness 50, colour 8, direction 2. Phase 1 sends 05 07 00 08 02, with
  // the speed as 10 - 3 = 07 and the brightness as 00. Phase 2 sends the brightness as 0x32 = 50.
  image.lighting = {5, 3, 50, 8, 2};
  image.palette[6] = {0xFF, 0x00, 0x80};
  struct Case {
    const char* what;
    std::function<void()> send;
    const char* report;
  };
  // In every expected report, bytes 1 to 8 add up to 0xFF modulo 256. For GET_DEVICE_INFO, 0x80 +
  // 0x7F = 0xFF. For lighting phase 1, 08+01+05+07+00+08+02 = 0x1F, and 0x1F + 0xE0 = 0xFF. For
  // palette colour 6, 0x14+0x06+0xFF+0x80+0x66 = 0x1FF, which leaves 0xFF.
  const std::vector<Case> cases = {
      {"GET_DEVICE_INFO", [&] { FirmwareVersion v; link_.GetDeviceInfo(v); },
       "00 80 00 00 00 00 00 00 7F"},
      {"SET_GAME_MODE constant", [&] { link_.SetGameModeConstant(); },
       "00 09 01 00 00 00 00 00 F5"},
      {"RESTORE_DEFAULTS", [&] { link_.RestoreDefaults(); }, "00 13 FF 00 00 00 00 00 ED"},
      {"GET_PALETTE_COLOUR 2", [&] { link_.GetPaletteColour(image, 2); },
       "00 94 00 02 00 00 00 00 69"},
      {"SET_LIGHTING phase 1", [&] { link_.SetLighting(image, LightingPhase::kOpen); },
       "00 08 01 05 07 00 08 02 E0"},
      {"SET_LIGHTING phase 2", [&] { link_.SetLighting(image, LightingPhase::kClose); },
       "00 08 02 05 07 32 08 02 AD"},
      {"SET_PALETTE_COLOUR 6", [&] { link_.SetPaletteColour(image, 6); },
       "00 14 00 06 FF 00 80 00 66"},
      {"WRITE_MACRO 31", [&] { link_.WriteMacro(image, 31); }, "00 11 00 1F 03 00 00 00 CC"},
      {"READ_KEY_COLOURS 4", [&] { link_.ReadKeyColours(image, 4); },
       "00 92 00 04 08 00 00 00 61"},
      {"WRITE_KEY_MATRIX", [&] { link_.WriteKeyMatrix(image); }, "00 0D 00 00 08 00 00 00 EA"},
      {"READ_KEY_MATRIX", [&] { link_.ReadKeyMatrix(image); }, "00 8D 00 00 00 00 00 00 72"},
      {"WRITE_KEY_BITMAP", [&] { link_.WriteKeyBitmap(image); }, "00 0E 00 00 12 00 00 00 DF"},
      {"READ_KEY_BITMAP", [&] { link_.ReadKeyBitmap(image); }, "00 8E 00 00 12 00 00 00 5F"},
      {"READ_MACRO 0", [&] { link_.ReadMacro(image, 0); }, "00 91 00 00 00 00 00 00 6E"},
      {"WRITE_KEY_COLOURS 0", [&] { link_.WriteKeyColours(image, 0); },
       "00 12 00 00 08 00 00 00 E5"},
  };
  for (const Case& c : cases) {
    ClearLog();
    c.send();
    // A case that sent no feature report fails here, before front() would read an empty sets_.
    ASSERT_FALSE(sets_.empty()) << c.what;
    EXPECT_EQ(sets_.front(), c.report) << c.what;
  }
}

TEST(ChecksumTest, BytesOneToEightAddUpToFF) {
  for (int code : {0x00, 0x01, 0x7F, 0x80, 0xFF})
    for (int p : {0x00, 0x01, 0x80, 0xFF}) {
      const FeatureReport r = MakeFeatureReport(
          static_cast<Byte>(code), {static_cast<Byte>(p), 0xFF, static_cast<Byte>(p), 7, 0x80, 1});
      unsigned sum = 0;
      for (int i = 1; i <= 8; ++i) sum += r[i];
      EXPECT_EQ(sum % 256, 0xFFu);
      EXPECT_EQ(r[0], 0);
      EXPECT_TRUE(ChecksumValid(r));
    }
}

TEST_F(DeviceLinkTest, SpeedTravelsInvertedBothWays) {
  for (Byte speed : {0, 1, 5, 9}) {
    state_.image.lighting = {3, speed, 20, 2, 1};
    ClearLog();
    link_.SetLighting(state_.image, LightingPhase::kClose);
    // Byte 4 of the phase-2 report is 10 - speed: speed 9 sends 01, and speed 0 sends 0A.
    EXPECT_EQ(sets_.front().substr(12, 2), Hex(std::array<Byte, 1>{Byte(10 - speed)}));
    // The speed is set to 77 before the read, so equality afterwards proves that GetLighting wrote
    // back the un-inverted speed.
    state_.image.lighting.speed = 77;
    ASSERT_EQ(link_.GetLighting(state_.image), IoStatus::kOk);
    EXPECT_EQ(state_.image.lighting, (Lighting{3, speed, 20, 2, 1}));
  }
}

// ---- Order and pauses of every command and run -----------------------------------

TEST_F(DeviceLinkTest, OrderAndPausesOfEveryCommandAndRun) {
  SettingsImage& im = state_.image;
  struct Case {
    const char* what;
    std::function<IoStatus()> run;
    std::string log;
  };
  // Each log lists the set-feature code, pauses in milliseconds, gets (G), block writes (W), reads
  // (R) and yields (Y) exactly as issued. Pauses differ per command: a game-mode set waits 20 ms,
  // and a palette get waits 1 ms on each side of G. A macro slot goes as three writes with yields
  // between, and a colour table as eight writes, each followed by 5 ms.
  const std::vector<Case> cases = {
      {"GET_DEVICE_INFO", [&] { FirmwareVersion v; return link_.GetDeviceInfo(v); },
       "S80 P10 G P10"},
      {"SET_REPORT_RATE", [&] { return link_.SetReportRate(im); }, "S01 P10"},
      {"GET_REPORT_RATE", [&] { return link_.GetReportRate(im); }, "S81 P10 G P10"},
      {"SET_RESPONSE_TIME", [&] { return link_.SetResponseTime(im); }, "S04 P10"},
      {"GET_RESPONSE_TIME", [&] { return link_.GetResponseTime(im); }, "S84 P10 G P10"},
      {"SET_LIGHTING", [&] { return link_.SetLighting(im, LightingPhase::kOpen); }, "S08 P10"},
      {"GET_LIGHTING", [&] { return link_.GetLighting(im); }, "S88 P10 G"},
      {"SET_GAME_MODE", [&] { return link_.SetGameMode(im); }, "S09 P20"},
      {"SET_GAME_MODE 1", [&] { return link_.SetGameModeConstant(); }, "S09 P20"},
      {"GET_GAME_MODE", [&] { return link_.GetGameMode(im); }, "S89 P5 G"},
      {"RESTORE_DEFAULTS", [&] { return link_.RestoreDefaults(); }, "S13"},
      {"SET_PALETTE_COLOUR", [&] { return link_.SetPaletteColour(im, 1); }, "S14 P20"},
      {"GET_PALETTE_COLOUR", [&] { return link_.GetPaletteColour(im, 1); }, "S94 P1 G P1"},
      {"WRITE_KEY_MATRIX", [&] { return link_.WriteKeyMatrix(im); },
       "S0D P50 " + Repeat("W", 8) + " P60"},
      {"READ_KEY_MATRIX", [&] { return link_.ReadKeyMatrix(im); }, "S8D G " + Repeat("R", 8)},
      {"WRITE_KEY_BITMAP", [&] { return link_.WriteKeyBitmap(im); }, "S0E P10 W"},
      {"READ_KEY_BITMAP", [&] { return link_.ReadKeyBitmap(im); }, "S8E G R"},
      {"WRITE_MACRO", [&] { return link_.WriteMacro(im, 5); }, "S11 P1 W Y W Y W"},
      {"READ_MACRO", [&] { return link_.ReadMacro(im, 5); }, "S91 G R R R"},
      {"WRITE_KEY_COLOURS", [&] { return link_.WriteKeyColours(im, 2); },
       "S12 P5 " + Repeat("W P5", 8)},
      {"READ_KEY_COLOURS", [&] { return link_.ReadKeyColours(im, 2); },
       "S92 P5 G P5 " + Repeat("R P5", 8)},
  };
  for (const Case& c : cases) {
    ClearLog();
    EXPECT_EQ(c.run(), IoStatus::kOk) << c.what;
    EXPECT_EQ(Log(), c.log) << c.what;
  }
}

TEST_F(DeviceLinkTest, BlockWritesCarryTheRegionZeroFilled) {
  SettingsImage& im = state_.image;
  for (std::size_t i = 0; i < im.key_bitmap.size(); ++i) im.key_bitmap[i] = Byte(0xA0 + i);
  im.win_lock = 0x77;  // the byte after the bitmap never travels in its report
  im.key_colour_tables[0].fill(0x11);
  ASSERT_EQ(link_.WriteKeyBitmap(im), IoStatus::kOk);
  ASSERT_EQ(writes_.size(), 1u);
  EXPECT_EQ(writes_[0][0], 0);
  // Byte 0 of the report is 0 and the bitmap starts at byte 1. Everything from byte 19 on must be
  // zero, so neither win_lock's 0x77 nor the colour tables' 0x11 gets into the report.
  EXPECT_TRUE(std::equal(im.key_bitmap.begin(), im.key_bitmap.end(), writes_[0].begin() + 1));
  EXPECT_TRUE(std::all_of(writes_[0].begin() + 19, writes_[0].end(), [](Byte b) { return b == 0; }));

  // Each byte of slot 9 holds its own index, so the k-th of the three writes must carry k * 64 + i
  // at position 1 + i. The third write therefore carries bytes 128 to 191.
  for (std::size_t s = 0; s < kMacroSlotSize; ++s) im.macro_slots[9][s] = Byte(s);
  ClearLog();
  ASSERT_EQ(link_.WriteMacro(im, 9), IoStatus::kOk);
  ASSERT_EQ(writes_.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k)
    for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(writes_[k][1 + i], Byte(k * 64 + i));
  EXPECT_EQ(firmware_.Memory().macro_slots[9], im.macro_slots[9]);
}

TEST_F(DeviceLinkTest, WriteMacroSendsTheSlotAsItStoodWhenTheRunBegan) {
  state_.image.macro_slots[4].fill(0x42);
  const auto original = state_.image.macro_slots[4];
  // The 1 ms pause after the set-feature comes before the first write, yet the keyboard still ends
  // with 0x42. So the whole slot is taken before anything is sent.
  on_pause_ = [this] { state_.image.macro_slots[4].fill(0x99); };  // edited during the run
  ASSERT_EQ(link_.WriteMacro(state_.image, 4), IoStatus::kOk);
  EXPECT_EQ(firmware_.Memory().macro_slots[4], original);
}

TEST_F(DeviceLinkTest, OutOfRangeIndexSendsNothing) {
  // Indices one past the last slot, table and colour (32, 5 and 7) fail with kFailed before any
  // transfer or pause, so the log stays empty.
  EXPECT_EQ(link_.WriteMacro(state_.image, 32), IoStatus::kFailed);
  EXPECT_EQ(link_.ReadKeyColours(state_.image, 5), IoStatus::kFailed);
  EXPECT_EQ(link_.SetPaletteColour(state_.image, 7), IoStatus::kFailed);
  EXPECT_TRUE(log_.empty());
}

// ---- Synchronise -------------------------------------------------------------------

TEST_F(DeviceLinkTest, SynchroniseSendsOnlyWhatChanged) {
  const std::string open = "S08 P10 P10";  // phase 1, its pause, the sequence's pause; acked
  const std::string close = "S08 P10";     // phase 2, nothing awaited
  struct Case {
    const char* what;
    std::function<void(SettingsImage&)> edit;
    std::string log;
  };
  // The edits pile up on one image across the cases. Each case ends with device_copy equal to the
  // image, so each Synchronise sees only its own change. A lighting change alone needs no opening
  // phase, since the closing frame carries the lighting. One palette colour sends all seven
  // colours. One macro byte sends its whole slot. A win-lock change goes out as a key-bitmap
  // write.
  const std::vector<Case> cases = {
      {"nothing", [](SettingsImage&) {}, ""},
      {"lighting alone", [](SettingsImage& im) { im.lighting.brightness = 7; }, close},
      {"game mode", [](SettingsImage& im) { im.game_mode ^= 1; }, open + " S09 P20 " + close},
      {"report rate", [](SettingsImage& im) { im.report_rate = 1; }, open + " S01 P10 " + close},
      {"response time", [](SettingsImage& im) { im.response_time = 9; },
       open + " S04 P10 " + close},
      {"palette colour 3", [](SettingsImage& im) { im.palette[3][1] ^= 0x10; },
       open + " " + Repeat("S14 P20", 7) + " " + close},
      {"one byte of macro slot 7", [](SettingsImage& im) { im.macro_slots[7][100] ^= 1; },
       open + " S11 P1 W Y W Y W P10 " + close},
      {"key matrix", [](SettingsImage& im) { im.key_matrix[40] ^= 1; },
       open + " S0D P50 " + Repeat("W", 8) + " P60 " + close},
      {"win lock", [](SettingsImage& im) { im.win_lock ^= 1; }, open + " S0E P10 W P10 " + close},
      {"colour tables 1 and 4",
       [](SettingsImage& im) {
         im.key_colour_tables[4][0] ^= 1;
         im.key_colour_tables[1][511] ^= 1;
       },
       open + " S12 P5 " + Repeat("W P5", 8) + " S12 P5 " + Repeat("W P5", 8) + " " + close},
  };
  StartInSync();
  for (const Case& c : cases) {
    c.edit(state_.image);
    ClearLog();
    const Status status = link_.Synchronise(state_);
    EXPECT_TRUE(status.ok) << c.what << ": " << status.error;
    EXPECT_EQ(Log(), c.log) << c.what;
    EXPECT_EQ(state_.device_copy, state_.image) << c.what;
    // Twice in a row without edits sends nothing the second time.
    ClearLog();
    // A second run without edits sends nothing at all, not even the lighting frame.
    EXPECT_TRUE(link_.Synchronise(state_).ok);
    EXPECT_EQ(Log(), "") << c.what;
  }
}

TEST_F(DeviceLinkTest, SynchroniseSendsEveryRegionInOrderAndTheKeyboardHoldsTheImage) {
  StartInSync();
  SettingsImage& im = state_.image;
  im.lighting = {5, 3, 50, 8, 2};
  im.palette[0] = {1, 2, 3};
  im.game_mode ^= 1;
  im.report_rate = 2;
  im.response_time = 6;
  im.key_matrix[0] = 4;
  im.key_bitmap[5] = 0x0F;
  im.macro_slots[31][0] = 1;
  im.macro_slots[2][191] = 1;
  im.key_colour_tables[3][7] = 0xCC;
  ClearLog();
  ASSERT_TRUE(link_.Synchronise(state_).ok);
  std::vector<std::string> codes;
  for (const std::string& set : sets_) {
    const std::string code = set.substr(3, 2);
    // Consecutive palette reports (code 14) fold into one entry. The list then reads as region
    // order: opening lighting, palette, game mode, report rate, response time, key matrix, key
    // bitmap, two macro slots, a colour table, closing lighting.
    if (codes.empty() || codes.back() != code || code != "14") codes.push_back(code);
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"08", "14", "09", "01", "04", "0D", "0E", "11", "11",
                                             "12", "08"}));
  EXPECT_EQ(sets_.front(), "00 08 01 05 07 00 08 02 E0");
  EXPECT_EQ(sets_.back(), "00 08 02 05 07 32 08 02 AD");
  // Byte 3 of the two macro set reports names the slot: 02 for slot 2, then 1F for slot 31.
  EXPECT_EQ(sets_[sets_.size() - 4].substr(9, 2), "02");  // macro slots ascending
  EXPECT_EQ(sets_[sets_.size() - 3].substr(9, 2), "1F");
  // The simulated keyboard's memory must equal the image's travelling fields, so every region
  // arrived whole.
  EXPECT_EQ(firmware_.Memory(), sim::TravellingFields(im));
}

TEST_F(DeviceLinkTest, WinLockFoldAndDeriveSurviveARoundTrip) {
  StartInSync();
  for (Byte lock : {1, 0}) {
    state_.image.win_lock = lock;
    ASSERT_TRUE(link_.Synchronise(state_).ok);
    // Lock 1 clears bit 0x02 of the first bitmap byte in the keyboard; lock 0 sets it.
    EXPECT_EQ(firmware_.Memory().key_bitmap[0] & 0x02, lock ? 0 : 0x02);
    SettingsImage read{};
    // 0x55 is neither 0 nor 1, so the check below proves that ReadAll derived win_lock from the
    // bitmap it read.
    read.win_lock = 0x55;
    ASSERT_TRUE(link_.ReadAll(read).ok);
    EXPECT_EQ(read.win_lock, lock);
  }
}

TEST_F(DeviceLinkTest, SetGameModeWithTheImageValueFoldsTheLock) {
  state_.image.win_lock = 1;
  state_.image.key_bitmap[0] = 0xFF;
  link_.SetGameMode(state_.image);
  // With lock 1, 0xFF becomes 0xFD: only bit 0x02 is cleared, and in the image itself. The
  // constant variant below leaves the bitmap untouched.
  EXPECT_EQ(state_.image.key_bitmap[0], 0xFD);
  state_.image.key_bitmap[0] = 0xFF;
  link_.SetGameModeConstant();
  EXPECT_EQ(state_.image.key_bitmap[0], 0xFF);
}

TEST_F(DeviceLinkTest, MissingAcknowledgementStopsAndKeepsTheDeviceCopy) {
  StartInSync();
  const SettingsImage before = state_.device_copy;
  firmware_.SetSilent(true);
  state_.image.game_mode ^= 1;
  state_.image.macro_slots[3][0] ^= 1;
  ClearLog();
  const Status status = link_.Synchronise(state_);
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(status.error, kNoConfirmationError);
  EXPECT_EQ(state_.device_copy, before);
  // Phase 1, then 100 polls of 10 ms (the 1000 ms bound counted in pauses),
  // then the lighting frame is closed; nothing else is sent.
  EXPECT_EQ(Log(), "S08 P10 P10 " + Repeat("P10", 100) + " S08 P10");
  // The total is 1030 ms: 10 for phase 1, 10 for the sequence pause, 100 × 10 for the polls, and
  // 10 after the closing phase.
  EXPECT_EQ(pacer_.total(), std::chrono::milliseconds(1030));

  // The keyboard answers again: the next Save sends everything that differs.
  firmware_.SetSilent(false);
  ClearLog();
  ASSERT_TRUE(link_.Synchronise(state_).ok);
  // With the keyboard answering again, both pending edits go out in one run: game mode, then the
  // macro slot.
  EXPECT_EQ(Log(), "S08 P10 P10 S09 P20 S11 P1 W Y W Y W P10 S08 P10");
  EXPECT_EQ(state_.device_copy, state_.image);
}

TEST_F(DeviceLinkTest, AnAcknowledgementLostHalfWayStopsThere) {
  StartInSync();
  const SettingsImage before = state_.device_copy;
  state_.image.report_rate ^= 1;
  state_.image.key_colour_tables[0][0] ^= 1;
  // The keyboard confirms the report rate, then falls silent.
  on_pause_ = [this] {
    // Silence begins at the pause after the report-rate set (code 01). The colour table is still
    // written, and then the confirmation wait runs out after 100 polls.
    if (!sets_.empty() && sets_.back().substr(3, 2) == "01") firmware_.SetSilent(true);
  };
  ClearLog();
  const Status status = link_.Synchronise(state_);
  EXPECT_EQ(status.error, kNoConfirmationError);
  // The report rate went out before the silence, yet none of the device copy is taken.
  EXPECT_EQ(state_.device_copy, before);
  EXPECT_EQ(Log(), "S08 P10 P10 S01 P10 S12 P5 " + Repeat("W P5", 8) + " " + Repeat("P10", 100) +
                       " S08 P10");  // the frame is closed, nothing awaited
  // Both regions still differ from the device copy, so the next Save sends both.
  on_pause_ = nullptr;
  firmware_.SetSilent(false);
  ClearLog();
  ASSERT_TRUE(link_.Synchronise(state_).ok);
  EXPECT_EQ(Log(), "S08 P10 P10 S01 P10 S12 P5 " + Repeat("W P5", 8) + " S08 P10");
}

TEST_F(DeviceLinkTest, AnInputReportOfKindFourIsAnAcknowledgementNeverAKey) {
  StartInSync();
  firmware_.SetSilent(true);
  // 0x41 is queued as a listener report and dispatched at a pause. It lands in keys_, and the
  // silent keyboard sends no acknowledgement.
  firmware_.Press(0x41);
  state_.image.response_time = 3;
  // Only the key press arrives: it must not count as the confirmation.
  EXPECT_FALSE(link_.Synchronise(state_).ok);
  EXPECT_EQ(keys_, std::vector<Byte>{0x41});
}

// ---- Reading ------------------------------------------------------------------------

TEST_F(DeviceLinkTest, ReadAllOrderAndPauses) {
  SettingsImage image{};
  ASSERT_TRUE(link_.ReadAll(image).ok);
  // ReadAll opens with a game-mode set and its pauses. It then reads the lighting, the seven
  // palette colours, game mode, report rate, response time, the key matrix (eight reads), the key
  // bitmap, 32 macro slots of three reads each, and five colour tables of eight reads each.
  std::string expected = "S09 P20 P10 S88 P10 G " + Repeat("S94 P1 G P1", 7) +
                         " S89 P5 G S81 P10 G P10 S84 P10 G P10 S8D G " + Repeat("R", 8) +
                         " S8E G R " + Repeat("S91 G R R R", 32) + " " +
                         Repeat("S92 P5 G P5 " + Repeat("R P5", 8), 5);
  EXPECT_EQ(Log(), expected);
  SettingsImage keyboard = firmware_.Memory();
  keyboard.key_bitmap[1] |= 0x01;  // the lock bit as the keyboard reports it
  EXPECT_EQ(sim::TravellingFields(image), keyboard);
  EXPECT_EQ(image.win_lock, 0);
}

TEST_F(DeviceLinkTest, StartupReadBackReadsTheVersionYieldsAfterMacrosAndTakesTheCopies) {
  state_.image.reserved_0.fill(0x3C);  // what the file gave stays
  state_.key_table.records[5].kind = 3;
  FirmwareVersion version;
  ASSERT_TRUE(link_.StartupReadBack(state_, version).ok);
  EXPECT_EQ(version, (FirmwareVersion{2, 7}));
  // Unlike ReadAll, the read-back asks for the version (S80) right after the game-mode set. It has
  // no 10 ms pause of its own before the lighting, and it yields after every macro slot.
  std::string expected = "S09 P20 S80 P10 G P10 S88 P10 G " + Repeat("S94 P1 G P1", 7) +
                         " S89 P5 G S81 P10 G P10 S84 P10 G P10 S8D G " + Repeat("R", 8) +
                         " S8E G R " + Repeat("S91 G R R R Y", 32) + " " +
                         Repeat("S92 P5 G P5 " + Repeat("R P5", 8), 5);
  EXPECT_EQ(Log(), expected);
  // reserved_0 is not read from the keyboard, so the 0x3C set beforehand stays.
  EXPECT_EQ(state_.image.reserved_0[10], 0x3C);
  EXPECT_EQ(state_.device_copy, state_.image);
  EXPECT_EQ(state_.key_table_copy, state_.key_table);
}

TEST_F(DeviceLinkTest, FactoryResetCommands) {
  firmware_.SetVersion({1, 1});
  StartInSync();
  state_.image.lighting.effect = 12;
  state_.image.macro_slots[0][0] = 9;
  ASSERT_TRUE(link_.Synchronise(state_).ok);
  SettingsImage image = state_.image;
  image.win_lock = 1;
  ClearLog();
  ASSERT_TRUE(link_.FactoryResetCommands(image).ok);
  const std::string log = Log();
  // The log opens with the restore (S13) and 300 ms. Three game-mode sets of 20 ms follow, the
  // first two each followed by 300 ms; the log ends with the key-bitmap read.
  EXPECT_EQ(log.substr(0, 45), "S13 P300 S09 P20 P300 S09 P20 P300 S09 P20 P1");
  EXPECT_EQ(log.substr(log.size() - 7), "S8E G R");
  SettingsImage expected = sim::FactoryDefaults();
  expected.game_mode = 1;  // the opening commands after the reset set it
  // The image ends as the factory defaults with game mode 1, and win_lock goes from 1 to 0.
  EXPECT_EQ(sim::TravellingFields(image), expected);
  EXPECT_EQ(image.win_lock, 0);
}

TEST_F(DeviceLinkTest, AResetCutShortByAnUnplugStopsAtOnceAndSaysTheResetWasSent) {
  StartInSync();
  transport_.SetNodeNames("/dev/hidraw0", "/dev/hidraw1");
  SettingsImage image{};
  // The keyboard goes during the first pause after the reset.
  on_pause_ = [this] {
    // events().size() is 1 during the first pause, the 300 ms one after the restore.
    if (pacer_.events().size() == 1) transport_.SetConnected(false);
  };
  const Status status = link_.FactoryResetCommands(image);
  EXPECT_FALSE(status.ok);
  // rfind(x, 0) == 0 checks that the error starts with kResetButReadFailed.
  EXPECT_EQ(status.error.rfind(kResetButReadFailed, 0), 0u) << status.error;
  EXPECT_NE(status.error.find("/dev/hidraw0: not open"), std::string::npos) << status.error;
  // No further pauses after the failed transfer.
  EXPECT_EQ(pacer_.events().size(), 1u);

  // A reset whose read-back fails midway says so too.
  transport_.SetConnected(true);
  on_pause_ = [this] {
    // The eighth pause comes after the seven pauses of the opening commands shown above.
    if (pacer_.events().size() == 8) transport_.SetConnected(false);
  };
  const Status read = link_.FactoryResetCommands(image);
  EXPECT_EQ(read.error.rfind(kResetButReadFailed, 0), 0u) << read.error;
}

TEST_F(DeviceLinkTest, ShortReportLeavesItsRegionAndTheRestIsRead) {
  SettingsImage image{};
  image.key_matrix.fill(0x5A);
  image.macro_slots[0].fill(0x5A);
  // Read 3 is the fourth report of the key matrix; read 10 the second of macro slot 0.
  transport_.FaultRead(3, ReadFault::kShort);
  transport_.FaultRead(10, ReadFault::kShort);
  const Status status = link_.ReadAll(image);
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.error.find("key matrix (short report)"), std::string::npos) << status.error;
  EXPECT_NE(status.error.find("macro slot 0 (short report)"), std::string::npos);
  // A short report fails only its own region. The error names both regions but does not say that
  // later regions were not read.
  EXPECT_EQ(status.error.find("were not read"), std::string::npos);
  // Both regions keep their 0x5A filler rather than half-read data.
  EXPECT_TRUE(std::ranges::all_of(image.key_matrix, [](Byte b) { return b == 0x5A; }));
  EXPECT_TRUE(std::ranges::all_of(image.macro_slots[0], [](Byte b) { return b == 0x5A; }));
  // The rest of each run was still read, so every later region is the keyboard's.
  const SettingsImage keyboard = firmware_.Memory();
  EXPECT_EQ(image.key_bitmap[0], keyboard.key_bitmap[0]);
  EXPECT_EQ(image.macro_slots[1], keyboard.macro_slots[1]);
  EXPECT_EQ(image.key_colour_tables, keyboard.key_colour_tables);
  EXPECT_EQ(image.palette, keyboard.palette);
}

TEST_F(DeviceLinkTest, MissingReportStopsTheReadAndLeavesTheRest) {
  SettingsImage filler{};
  for (auto& slot : filler.macro_slots) slot.fill(0x5A);
  for (auto& table : filler.key_colour_tables) table.fill(0x5A);
  SettingsImage keyboard = filler;
  keyboard.macro_slots[0].fill(1);
  keyboard.macro_slots[7].fill(7);
  keyboard.macro_slots[8].fill(8);
  keyboard.key_colour_tables[0].fill(3);
  firmware_.LoadMemory(keyboard);
  SettingsImage image = filler;
  // Fault indices count reads from 0. The 8 key-matrix reads, 1 bitmap read and 7 slots × 3 reads
  // make 30 reads before slot 7, so read 31 is slot 7's second report.
  transport_.FaultRead(8 + 1 + 7 * 3 + 1, ReadFault::kDrop);  // second report of macro slot 7
  const Status status = link_.ReadAll(image);
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.error.find("macro slot 7 (no answer in time)"), std::string::npos);
  EXPECT_NE(status.error.find("were not read"), std::string::npos);
  // Slot 0 was read before the drop. Slot 7, slot 8 and the colour tables keep the filler, because
  // a missing report ends the whole read.
  EXPECT_EQ(image.macro_slots[0], keyboard.macro_slots[0]);
  EXPECT_EQ(image.macro_slots[7], filler.macro_slots[7]);
  EXPECT_EQ(image.macro_slots[8], filler.macro_slots[8]);
  EXPECT_EQ(image.key_colour_tables, filler.key_colour_tables);
  EXPECT_EQ(log_.back(), "R!");  // nothing was asked after the missing report
}

TEST_F(DeviceLinkTest, AReportThatComesLateIsNotTakenForTheNextRun) {
  SettingsImage keyboard = firmware_.Memory();
  keyboard.macro_slots[1].fill(1);
  keyboard.macro_slots[2].fill(2);
  firmware_.LoadMemory(keyboard);
  // Slot 1's second report comes after the bound, or after a read that failed.
  const std::vector<std::pair<ReadFault, IoStatus>> cases = {
      {ReadFault::kLate, IoStatus::kTimeout}, {ReadFault::kFail, IoStatus::kFailed}};
  for (const auto& [fault, status] : cases) {
    SettingsImage image{};
    transport_.FaultRead(transport_.reads() + 1, fault);
    // Slot 1 fails and keeps its zeros. Its straggling report must then not end up in slot 2, and
    // slot 1 read again comes back whole.
    EXPECT_EQ(link_.ReadMacro(image, 1), status);
    EXPECT_EQ(image.macro_slots[1], SettingsImage{}.macro_slots[1]);
    EXPECT_EQ(link_.ReadMacro(image, 2), IoStatus::kOk);
    EXPECT_EQ(image.macro_slots[2], keyboard.macro_slots[2]);
    EXPECT_EQ(link_.ReadMacro(image, 1), IoStatus::kOk);
    EXPECT_EQ(image.macro_slots[1], keyboard.macro_slots[1]);
  }
}

// Wraps a transport and makes chosen feature transfers go wrong.
class SpoiltFeatureTransport : public Transport {
 public:
  explicit SpoiltFeatureTransport(Transport& inner) : inner_(inner) {}
  IoStatus set_result = IoStatus::kOk;
  IoStatus get_result = IoStatus::kOk;

  bool CommandOpen() const override { return inner_.CommandOpen(); }
  bool ListenerOpen() const override { return inner_.ListenerOpen(); }
  IoStatus SetFeature(std::span<const Byte, kFeatureReportSize> report) override {
    const IoStatus status = inner_.SetFeature(report);
    // A transfer the inner transport completed is reported as set_result, while an inner failure
    // passes through unchanged; either way the simulated keyboard saw the report.
    return status == IoStatus::kOk ? set_result : status;
  }
  IoStatus GetFeature(std::span<Byte, kFeatureReportSize> report) override {
    const IoStatus status = inner_.GetFeature(report);
    return status == IoStatus::kOk ? get_result : status;
  }
  IoStatus Write(std::span<const Byte, kBlockReportSize> report) override {
    return inner_.Write(report);
  }
  IoStatus Read(std::span<Byte, kBlockReportSize> report,
                std::chrono::milliseconds bound) override {
    return inner_.Read(report, bound);
  }
  IoStatus ReadListener(std::span<Byte, kListenerReportSize> report,
                        std::chrono::milliseconds bound) override {
    return inner_.ReadListener(report, bound);
  }

 private:
  Transport& inner_;
};

TEST(DeviceLinkPauses, AFeatureTransferThatWentWrongStillGetsItsPause) {
  using Event = RecordingPacer::Event;
  const Event p10{false, std::chrono::milliseconds(10)};
  struct Case {
    IoStatus set;
    IoStatus get;
    std::vector<Event> pauses;
  };
  // A failed set ends GetReportRate after its 10 ms pause, with no get. A failed get comes after
  // both pauses, so two are recorded.
  const std::vector<Case> cases = {
      {IoStatus::kShort, IoStatus::kOk, {p10}},
      {IoStatus::kTimeout, IoStatus::kOk, {p10}},
      {IoStatus::kFailed, IoStatus::kOk, {p10}},
      {IoStatus::kOk, IoStatus::kShort, {p10, p10}},
      {IoStatus::kOk, IoStatus::kTimeout, {p10, p10}},
  };
  for (const Case& c : cases) {
    sim::Firmware firmware;
    sim::InProcessTransport inner(firmware);
    SpoiltFeatureTransport transport(inner);
    RecordingPacer pacer;
    DeviceLink link(transport, pacer);
    transport.set_result = c.set;
    transport.get_result = c.get;
    SettingsImage image{};
    image.report_rate = 0x33;
    EXPECT_NE(link.GetReportRate(image), IoStatus::kOk);
    EXPECT_EQ(image.report_rate, 0x33);  // the old value stays
    EXPECT_EQ(pacer.events(), c.pauses) << ToString(c.set) << " " << ToString(c.get);
  }
  // A closed handle sent nothing and waits for nothing.
  sim::Firmware firmware;
  sim::InProcessTransport transport(firmware);
  transport.SetConnected(false);
  RecordingPacer pacer;
  DeviceLink link(transport, pacer);
  SettingsImage image{};
  // kNotOpen comes before any transfer, so no pause is recorded.
  EXPECT_EQ(link.SetReportRate(image), IoStatus::kNotOpen);
  EXPECT_EQ(link.GetReportRate(image), IoStatus::kNotOpen);
  EXPECT_TRUE(pacer.events().empty());
}

TEST_F(DeviceLinkTest, FailedGetKeepsTheOldValue) {
  state_.image.game_mode = 0x33;
  FirmwareVersion version{9, 9};
  transport_.SetConnected(false);
  EXPECT_EQ(link_.GetGameMode(state_.image), IoStatus::kNotOpen);
  EXPECT_EQ(link_.GetDeviceInfo(version), IoStatus::kNotOpen);
  EXPECT_EQ(state_.image.game_mode, 0x33);
  // Neither the game mode nor the version is written when the get cannot run.
  EXPECT_EQ(version, (FirmwareVersion{9, 9}));
}

TEST_F(DeviceLinkTest, WithoutKeyboardEverythingIsRefusedAndNothingChanges) {
  state_.image.macro_slots[1][1] = 1;
  state_.image.win_lock = 1;
  struct Case {
    const char* what;
    std::function<Status()> run;
    bool listener_only;
  };
  FirmwareVersion version{3, 4};
  const std::vector<Case> cases = {
      {"synchronise", [&] { return link_.Synchronise(state_); }, false},
      {"synchronise without listener", [&] { return link_.Synchronise(state_); }, true},
      {"read all", [&] { return link_.ReadAll(state_.image); }, false},
      {"read-back", [&] { return link_.StartupReadBack(state_, version); }, false},
      {"factory reset", [&] { return link_.FactoryResetCommands(state_.image); }, false},
  };
  for (const Case& c : cases) {
    // One case runs with the transport disconnected but its listener flagged open, the other
    // connected with the listener closed. Synchronise is refused in both.
    transport_.SetConnected(c.listener_only);
    transport_.SetListenerOpen(!c.listener_only);
    const ConfigState before = state_;
    ClearLog();
    pacer_.Clear();
    // Refusal comes before anything travels: no report in the log, no pause, and image and device
    // copy as they were.
    const Status status = c.run();
    EXPECT_FALSE(status.ok) << c.what;
    EXPECT_EQ(status.error, kNoKeyboardError) << c.what;
    EXPECT_EQ(state_.image, before.image) << c.what;
    EXPECT_EQ(state_.device_copy, before.device_copy) << c.what;
    EXPECT_TRUE(log_.empty()) << c.what;
    EXPECT_TRUE(pacer_.events().empty()) << c.what;
  }
  EXPECT_EQ(version, (FirmwareVersion{3, 4}));
}

TEST_F(DeviceLinkTest, KeyboardLostDuringReadStopsAtOnce) {
  SettingsImage image{};
  image.key_colour_tables[2].fill(0x5A);
  on_pause_ = [this] {
    if (sets_.size() == 3) transport_.SetConnected(false);  // during the palette
  };
  const Status status = link_.ReadAll(image);
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.error.find("(not open)"), std::string::npos) << status.error;
  // Colour table 2 is read after the palette, so its 0x5A shows the read stopped at the lost
  // keyboard instead of running on.
  EXPECT_TRUE(std::ranges::all_of(image.key_colour_tables[2], [](Byte b) { return b == 0x5A; }));
}

TEST_F(DeviceLinkTest, ASecondLongOperationIsRefusedWhileOneRuns) {
  Status inner;
  bool tried = false;
  on_pause_ = [&] {
    if (tried) return;
    tried = true;
    // The nested Synchronise runs on the same thread during ReadAll's first pause and is refused
    // with kBusyError; ReadAll itself still succeeds.
    inner = link_.Synchronise(state_);
  };
  SettingsImage image{};
  EXPECT_TRUE(link_.ReadAll(image).ok);
  EXPECT_EQ(inner.error, kBusyError);
}

// ---- Other programs, the reservation, stopping -------------------------------------

TEST_F(DeviceLinkTest, LongOperationsWaitForAnotherProgramsLockThenGiveUp) {
  StartInSync();
  // Let go of after three tries: the operation waits three polls, then runs
  // with the lock, and lets go of it at its end.
  transport_.HoldLockElsewhere(3);
  SettingsImage image = state_.image;
  bool locked_during = false;
  on_pause_ = [&] { locked_during = locked_during || transport_.Locked(); };
  ASSERT_TRUE(link_.ReadAll(image).ok);
  EXPECT_TRUE(locked_during);
  EXPECT_FALSE(transport_.Locked());
  ASSERT_GE(log_.size(), 4u);
  // Three 10 ms polls run while the other program holds the lock. The first command, the game-mode
  // set S09, is then the fourth entry.
  EXPECT_EQ(Log().substr(0, 12), "P10 P10 P10 ");
  EXPECT_EQ(log_[3], "S09");

  // Held for good: every long operation gives up after kLockBound of pauses,
  // as busy, and sends nothing.
  on_pause_ = nullptr;
  transport_.HoldLockElsewhere(-1);
  transport_.SetNodeNames("/dev/hidraw0", "/dev/hidraw1");
  FirmwareVersion version;
  state_.image.game_mode ^= 1;
  const std::vector<std::pair<const char*, std::function<Status()>>> cases = {
      {"synchronise", [&] { return link_.Synchronise(state_); }},
      {"read all", [&] { return link_.ReadAll(image); }},
      {"read-back", [&] { return link_.StartupReadBack(state_, version); }},
      {"factory reset", [&] { return link_.FactoryResetCommands(image); }},
      {"reservation", [&] { return link_.Reserve(); }},
  };
  for (const auto& [what, run] : cases) {
    ClearLog();
    const ConfigState before = state_;
    const Status status = run();
    EXPECT_TRUE(status.busy()) << what;
    // The busy error names the command node given by SetNodeNames.
    EXPECT_EQ(status.error, std::string(kInUseError) + " (/dev/hidraw0)") << what;
    EXPECT_TRUE(sets_.empty()) << what;
    // Every operation gives up after exactly kLockBound of pauses.
    EXPECT_EQ(pacer_.total(), kLockBound) << what;
    EXPECT_EQ(state_.device_copy, before.device_copy) << what;
  }
}

TEST_F(DeviceLinkTest, AReservationHoldsTheLockAcrossOperations) {
  StartInSync();
  ASSERT_TRUE(link_.Reserve().ok);
  ASSERT_TRUE(link_.Reserve().ok);  // nests
  EXPECT_TRUE(transport_.Locked());
  SettingsImage image{};
  EXPECT_TRUE(link_.ReadAll(image).ok);
  state_.image.report_rate ^= 1;
  EXPECT_TRUE(link_.Synchronise(state_).ok);
  EXPECT_TRUE(transport_.Locked()) << "an operation inside a reservation keeps its lock";

  // Another thread's operations are refused while this one holds it.
  Status other;
  // Another thread's ReadAll is refused as busy while this thread's reservation stands.
  std::thread([&] { other = link_.ReadAll(image); }).join();
  EXPECT_TRUE(other.busy());
  EXPECT_EQ(other.error, kBusyError);

  link_.Release();
  // Two Reserve calls need two Release calls, so the lock stays after the first.
  EXPECT_TRUE(transport_.Locked());
  link_.Release();
  EXPECT_FALSE(transport_.Locked());
  link_.Release();  // one too many does nothing
  EXPECT_TRUE(link_.ReadAll(image).ok);
}

TEST_F(DeviceLinkTest, StartupReadBackStopsWhenAskedAndKeepsTheDeviceCopy) {
  // The flag is looked at before every command and every run: set during
  // the n-th command, no command follows it.
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{20}}) {
    SCOPED_TRACE(n);
    ConfigState state;
    state.device_copy.game_mode = 0x77;
    // With n of 0 the flag is already set, so not even the first command is sent.
    std::atomic<bool> stop{n == 0};
    ClearLog();
    on_pause_ = [&] {
      // The flag is raised at the first pause after the n-th set-feature report, so exactly n
      // reports go out.
      if (sets_.size() == n) stop.store(true);
    };
    FirmwareVersion version;
    const Status status = link_.StartupReadBack(state, version, &stop);
    EXPECT_TRUE(status.stopped()) << status.error;
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(sets_.size(), n);
    // However early the stop came, the device copy keeps 0x77 and the lock is let go.
    EXPECT_EQ(state.device_copy.game_mode, 0x77);
    EXPECT_FALSE(transport_.Locked());
  }
  // A flag that stays clear changes nothing.
  on_pause_ = nullptr;
  std::atomic<bool> stop{false};
  FirmwareVersion version;
  EXPECT_TRUE(link_.StartupReadBack(state_, version, &stop).ok);
  EXPECT_EQ(state_.device_copy, state_.image);
}

TEST_F(DeviceLinkTest, AKeyboardUnpluggedDuringAConfirmationIsSaidToBeDisconnected) {
  StartInSync();
  transport_.SetNodeNames("/dev/hidraw0", "/dev/hidraw1");
  firmware_.SetSilent(true);
  state_.image.report_rate ^= 1;
  const ConfigState before = state_;
  // The listener notices that its node is gone while the first wait runs.
  on_pause_ = [&] {
    // ENODEV on the acknowledge flag stands for the listener losing its node. The error then names
    // the listener node, /dev/hidraw1, and carries the errno.
    if (pacer_.events().size() == 3) link_.ack().SetListenerFailure(ENODEV);
  };
  const Status status = link_.Synchronise(state_);
  EXPECT_EQ(status.error,
            "the keyboard was disconnected before it confirmed the new settings "
            "(/dev/hidraw1: No such device)");
  EXPECT_EQ(status.errnum, ENODEV);
  EXPECT_LT(pacer_.total(), kAckBound) << "the wait ends when the listener fails";
  EXPECT_EQ(state_.device_copy, before.device_copy);
}

TEST_F(DeviceLinkTest, DeviceErrorsNameTheNode) {
  StartInSync();
  transport_.SetNodeNames("/dev/hidraw0", "/dev/hidraw1");
  on_pause_ = [this] {
    // The third set-feature of ReadAll is the first palette colour, so the error names palette
    // colour 0 and the command node.
    if (sets_.size() == 3) transport_.SetConnected(false);
  };
  SettingsImage image{};
  EXPECT_NE(link_.ReadAll(image).error.find("palette colour 0 (/dev/hidraw0: not open)"),
            std::string::npos);

  transport_.SetConnected(true);
  on_pause_ = [this] {
    // The unplug happens at the pause after the opening lighting phase, so the report-rate set
    // fails and Synchronise names the command node.
    if (sets_.size() == 1) transport_.SetConnected(false);
  };
  state_.image.report_rate ^= 1;
  ClearLog();
  EXPECT_EQ(link_.Synchronise(state_).error,
            "could not send the settings to the keyboard (/dev/hidraw0: not open)");
}

}  // namespace
}  // namespace vantor
