// The keyboard's command set as data: the 9-byte feature report with its
// checksum, every feature command with the pauses the keyboard needs after it,
// and every block run with its announcement, chunking and pacing.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <span>
#include <string_view>

#include "device/transport.h"
#include "format/settings_image.h"

namespace vantor {

// A pause the keyboard needs between two transfers: nothing, a yield of the
// time slice (a zero-length pause), or a pause of some milliseconds.
struct Pace {
  enum class Kind : Byte { kNone, kYield, kPause };
  Kind kind = Kind::kNone;
  std::chrono::milliseconds ms{0};

  static constexpr Pace None() { return {}; }
  static constexpr Pace Yield() { return {Kind::kYield, std::chrono::milliseconds(0)}; }
  static constexpr Pace Ms(int ms) { return {Kind::kPause, std::chrono::milliseconds(ms)}; }
  bool operator==(const Pace&) const = default;
};

// Runs the pace on the pacer (nothing for kNone).
void Apply(const Pace& pace, Pacer& pacer);

// The six parameter bytes 2..7 of a feature report.
using Params = std::array<Byte, 6>;

// (0xFF - (byte 1 + ... + byte 7)) mod 256: bytes 1..8 of every report add up
// to 0xFF mod 256.
Byte Checksum(std::span<const Byte, kFeatureReportSize> report);
// Report ID 0, the code, the parameters, the checksum.
FeatureReport MakeFeatureReport(Byte code, const Params& params = {});
// True when bytes 1..8 add up to 0xFF mod 256.
bool ChecksumValid(std::span<const Byte, kFeatureReportSize> report);

// A get command is its set command with bit 7 set.
inline constexpr Byte kGetBit = 0x80;

enum class Command : Byte {
  GET_DEVICE_INFO = 0x80,
  SET_REPORT_RATE = 0x01,
  GET_REPORT_RATE = 0x81,
  SET_RESPONSE_TIME = 0x04,
  GET_RESPONSE_TIME = 0x84,
  SET_LIGHTING = 0x08,
  GET_LIGHTING = 0x88,
  SET_GAME_MODE = 0x09,
  GET_GAME_MODE = 0x89,
  RESTORE_DEFAULTS = 0x13,
  SET_PALETTE_COLOUR = 0x14,
  GET_PALETTE_COLOUR = 0x94,
};

// One feature command: the pause after its set-feature report and, for get
// commands, the pause after the get-feature request that fetches the answer.
struct CommandSpec {
  Command command;
  std::string_view name;
  Pace after_set;
  Pace after_get;
};

inline constexpr std::array<CommandSpec, 12> kCommands = {{
    {.command = Command::GET_DEVICE_INFO, .name = "GET_DEVICE_INFO",
     .after_set = Pace::Ms(10), .after_get = Pace::Ms(10)},
    {.command = Command::SET_REPORT_RATE, .name = "SET_REPORT_RATE",
     .after_set = Pace::Ms(10), .after_get = Pace::None()},
    {.command = Command::GET_REPORT_RATE, .name = "GET_REPORT_RATE",
     .after_set = Pace::Ms(10), .after_get = Pace::Ms(10)},
    {.command = Command::SET_RESPONSE_TIME, .name = "SET_RESPONSE_TIME",
     .after_set = Pace::Ms(10), .after_get = Pace::None()},
    {.command = Command::GET_RESPONSE_TIME, .name = "GET_RESPONSE_TIME",
     .after_set = Pace::Ms(10), .after_get = Pace::Ms(10)},
    {.command = Command::SET_LIGHTING, .name = "SET_LIGHTING",
     .after_set = Pace::Ms(10), .after_get = Pace::None()},
    {.command = Command::GET_LIGHTING, .name = "GET_LIGHTING",
     .after_set = Pace::Ms(10), .after_get = Pace::None()},
    {.command = Command::SET_GAME_MODE, .name = "SET_GAME_MODE",
     .after_set = Pace::Ms(20), .after_get = Pace::None()},
    {.command = Command::GET_GAME_MODE, .name = "GET_GAME_MODE",
     .after_set = Pace::Ms(5), .after_get = Pace::None()},
    // The caller of RESTORE_DEFAULTS waits (300 ms) itself.
    {.command = Command::RESTORE_DEFAULTS, .name = "RESTORE_DEFAULTS",
     .after_set = Pace::None(), .after_get = Pace::None()},
    {.command = Command::SET_PALETTE_COLOUR, .name = "SET_PALETTE_COLOUR",
     .after_set = Pace::Ms(20), .after_get = Pace::None()},
    {.command = Command::GET_PALETTE_COLOUR, .name = "GET_PALETTE_COLOUR",
     .after_set = Pace::Ms(1), .after_get = Pace::Ms(1)},
}};

const CommandSpec& Spec(Command command);

// RESTORE_DEFAULTS carries this in byte 2.
inline constexpr Byte kRestoreDefaultsMagic = 0xFF;
// SET_LIGHTING byte 2.
enum class LightingPhase : Byte { kOpen = 1, kClose = 2 };
// Speed travels inverted: wire byte = 10 - speed, speed = 10 - wire byte.
inline constexpr Byte kSpeedBase = 10;

enum class BlockCommand : Byte {
  WRITE_KEY_MATRIX = 0x0D,
  READ_KEY_MATRIX = 0x8D,
  WRITE_KEY_BITMAP = 0x0E,
  READ_KEY_BITMAP = 0x8E,
  WRITE_MACRO = 0x11,
  READ_MACRO = 0x91,
  WRITE_KEY_COLOURS = 0x12,
  READ_KEY_COLOURS = 0x92,
};

enum class Region : Byte { kKeyMatrix, kKeyBitmap, kMacroSlot, kColourTable };

inline constexpr std::size_t kBlockDataSize = kBlockReportSize - 1;  // 64 data bytes

// One block run. The announcement is a feature report with the index (macro
// slot or colour table) in byte 3 when `indexed` and `announced_length` in
// byte 4.
//   Write: announce, after_announce, then per chunk one 65-byte write followed
//          by between_chunks (all but the last) or after_last (the last).
//   Read:  announce, after_announce, a get-feature request whose answer is not
//          used, after_get, then per chunk one 65-byte read followed by
//          between_chunks (all but the last) or after_last (the last).
struct BlockSpec {
  BlockCommand command;
  std::string_view name;
  Region region;
  bool write;
  bool indexed;
  Byte announced_length;  // byte 4: the run's reports (bytes for the key bitmap), or 0
  std::size_t reports;
  Pace after_announce;
  Pace after_get;
  Pace between_chunks;
  Pace after_last;
};

inline constexpr std::array<BlockSpec, 8> kBlockCommands = {{
    {.command = BlockCommand::WRITE_KEY_MATRIX, .name = "WRITE_KEY_MATRIX",
     .region = Region::kKeyMatrix, .write = true, .indexed = false, .announced_length = 8,
     .reports = 8, .after_announce = Pace::Ms(50), .after_get = Pace::None(),
     .between_chunks = Pace::None(), .after_last = Pace::Ms(60)},
    {.command = BlockCommand::READ_KEY_MATRIX, .name = "READ_KEY_MATRIX",
     .region = Region::kKeyMatrix, .write = false, .indexed = false, .announced_length = 0,
     .reports = 8, .after_announce = Pace::None(), .after_get = Pace::None(),
     .between_chunks = Pace::None(), .after_last = Pace::None()},
    {.command = BlockCommand::WRITE_KEY_BITMAP, .name = "WRITE_KEY_BITMAP",
     .region = Region::kKeyBitmap, .write = true, .indexed = false, .announced_length = 18,
     .reports = 1, .after_announce = Pace::Ms(10), .after_get = Pace::None(),
     .between_chunks = Pace::None(), .after_last = Pace::None()},
    {.command = BlockCommand::READ_KEY_BITMAP, .name = "READ_KEY_BITMAP",
     .region = Region::kKeyBitmap, .write = false, .indexed = false, .announced_length = 18,
     .reports = 1, .after_announce = Pace::None(), .after_get = Pace::None(),
     .between_chunks = Pace::None(), .after_last = Pace::None()},
    {.command = BlockCommand::WRITE_MACRO, .name = "WRITE_MACRO",
     .region = Region::kMacroSlot, .write = true, .indexed = true, .announced_length = 3,
     .reports = 3, .after_announce = Pace::Ms(1), .after_get = Pace::None(),
     .between_chunks = Pace::Yield(), .after_last = Pace::None()},
    {.command = BlockCommand::READ_MACRO, .name = "READ_MACRO",
     .region = Region::kMacroSlot, .write = false, .indexed = true, .announced_length = 0,
     .reports = 3, .after_announce = Pace::None(), .after_get = Pace::None(),
     .between_chunks = Pace::None(), .after_last = Pace::None()},
    {.command = BlockCommand::WRITE_KEY_COLOURS, .name = "WRITE_KEY_COLOURS",
     .region = Region::kColourTable, .write = true, .indexed = true, .announced_length = 8,
     .reports = 8, .after_announce = Pace::Ms(5), .after_get = Pace::None(),
     .between_chunks = Pace::Ms(5), .after_last = Pace::Ms(5)},
    {.command = BlockCommand::READ_KEY_COLOURS, .name = "READ_KEY_COLOURS",
     .region = Region::kColourTable, .write = false, .indexed = true, .announced_length = 8,
     .reports = 8, .after_announce = Pace::Ms(5), .after_get = Pace::Ms(5),
     .between_chunks = Pace::Ms(5), .after_last = Pace::Ms(5)},
}};

const BlockSpec& Spec(BlockCommand command);
// The block command with this code, or nullptr.
const BlockSpec* FindBlockSpec(Byte code);
// The feature command with this code, or nullptr.
const CommandSpec* FindCommandSpec(Byte code);

// The announcement of a run; index is the macro slot or colour table (ignored
// for the unindexed runs).
FeatureReport Announcement(BlockCommand command, Byte index = 0);

// The bytes of the image a region occupies (index: macro slot 0..31 or colour
// table 0..4; ignored otherwise). The index must be in range.
std::span<Byte> RegionBytes(SettingsImage& image, Region region, std::size_t index = 0);
std::span<const Byte> RegionBytes(const SettingsImage& image, Region region,
                                  std::size_t index = 0);
// How many indices the region has (1, 1, 32, 5).
std::size_t RegionCount(Region region);

}  // namespace vantor
