#include "keys/catalogue.h"

namespace vantor {
namespace {

// ---------------------------------------------------------------------------
// Key names filled one by one: virtual key, usage, name exactly as shown.
struct KeyNameRow {
  Byte vk;
  Byte usage;
  std::u16string_view name;
};

constexpr KeyNameRow kKeyNameRows[] = {
    {  8,  42, u"Back "},
    {  9,  43, u"Tab "},
    { 13,  40, u"Enter "},
    { 19,  72, u"Pause "},
    { 20,  57, u"Caps "},
    { 27,  41, u"Esc "},
    { 32,  44, u"Space "},
    { 33,  75, u"PgUp "},
    { 34,  78, u"PgDn "},
    { 35,  77, u"End "},
    { 36,  74, u"Home "},
    { 37,  80, u"Left "},
    { 38,  82, u"Up "},
    { 39,  79, u"Right "},
    { 40,  81, u"Down "},
    { 44,  70, u"Prscr "},
    { 45,  73, u"Inst "},
    { 46,  76, u"Del "},
    { 91, 227, u"LWin "},
    { 92, 231, u"RWin "},
    { 93, 101, u"Apps "},
    { 96,  98, u"0-num "},
    { 97,  89, u"1-num "},
    { 98,  90, u"2-num "},
    { 99,  91, u"3-num "},
    {100,  92, u"4-num "},
    {101,  93, u"5-num "},
    {102,  94, u"6-num "},
    {103,  95, u"7-num "},
    {104,  96, u"8-num "},
    {105,  97, u"9-num "},
    {106,  85, u"* "},
    {107,  87, u"+ "},
    {108,  88, u"Enter "},
    {109,  86, u"- "},
    {110,  99, u". "},
    {111,  84, u"/ "},
    {144,  83, u"Num "},
    {145,  71, u"Scrol "},
    {160, 225, u"LShift "},
    {161, 229, u"RShift "},
    {162, 224, u"LCtrl "},
    {163, 228, u"RCtrl "},
    {164, 226, u"LAlt "},
    {165, 230, u"RAlt "},
    {174, 234, u"Volume DOWN "},
    {175, 233, u"Volume UP "},
    {179, 205, u"Play/Pause"},
    {181, 131, u"Media "},
    {186,  51, u"; "},
    {187,  46, u"= "},
    {188,  54, u", "},
    {189,  45, u"- "},
    {190,  55, u". "},
    {191,  56, u"/ "},
    {192,  53, u"` "},
    {219,  47, u"[ "},
    {220,  49, u"\\ "},
    {221,  48, u"] "},
    {222,  52, u"' "},
    {240, 240, u"MsLB"},
    {241, 241, u"MsRB"},
    {242, 242, u"MsMB"},
    {243, 243, u""},
    {244, 244, u""},
    {245, 245, u"Mouse Pointer Right"},
    {246, 246, u"Mouse Pointer Up"},
    {247, 247, u"Mouse pointer Down"},
    {248, 248, u"Mouse Wheel Up"},
    {249, 249, u"Mouse Wheel Down"},
};

// ---------------------------------------------------------------------------
// The 113 key slots: default virtual key, matrix column, matrix row, rectangle
// on the keyboard picture (left, top, right, bottom; {} = not on the picture).
constexpr std::array<KeyLayoutRow, kKeyCount> kKeyLayout = {{
    { 27,  0, 5, { 24, 137,  57, 172}},  //   0 Esc
    {112,  2, 5, { 97, 137, 130, 172}},  //   1 F1
    {113,  3, 5, {132, 137, 165, 172}},  //   2 F2
    {114,  4, 5, {167, 137, 200, 172}},  //   3 F3
    {115,  5, 5, {202, 137, 235, 172}},  //   4 F4
    {116,  6, 5, {255, 137, 288, 172}},  //   5 F5
    {117,  7, 5, {290, 137, 323, 172}},  //   6 F6
    {118,  8, 5, {325, 137, 358, 172}},  //   7 F7
    {119,  9, 5, {360, 137, 393, 172}},  //   8 F8
    {120, 10, 5, {412, 137, 445, 172}},  //   9 F9
    {121, 11, 5, {447, 137, 480, 172}},  //  10 F10
    {122, 12, 5, {482, 137, 515, 172}},  //  11 F11
    {123, 13, 5, {517, 137, 550, 172}},  //  12 F12
    { 44, 14, 5, {565, 137, 598, 172}},  //  13 Print Screen
    {145, 15, 5, {600, 137, 633, 172}},  //  14 Scroll Lock
    { 19, 16, 5, {635, 137, 668, 172}},  //  15 Pause
    {174, 17, 5, {}},                    //  16 Volume down
    {181, 18, 5, {}},                    //  17 Media
    {179, 19, 5, {}},                    //  18 Play/Pause
    {175, 20, 5, {}},                    //  19 Volume up
    {192,  0, 4, { 25, 183,  58, 218}},  //  20 ` (grave)
    { 49,  1, 4, { 60, 183,  93, 218}},  //  21 1
    { 50,  2, 4, { 95, 183, 128, 218}},  //  22 2
    { 51,  3, 4, {130, 183, 163, 218}},  //  23 3
    { 52,  4, 4, {165, 183, 198, 218}},  //  24 4
    { 53,  5, 4, {200, 183, 233, 218}},  //  25 5
    { 54,  6, 4, {235, 183, 268, 218}},  //  26 6
    { 55,  7, 4, {270, 183, 303, 218}},  //  27 7
    { 56,  8, 4, {306, 183, 339, 218}},  //  28 8
    { 57,  9, 4, {341, 183, 374, 218}},  //  29 9
    { 48, 10, 4, {376, 183, 409, 218}},  //  30 0
    {189, 11, 4, {411, 183, 444, 218}},  //  31 - (minus)
    {187, 12, 4, {446, 183, 479, 218}},  //  32 = (equals)
    {  8, 13, 4, {482, 183, 550, 218}},  //  33 Backspace
    { 45, 14, 4, {565, 183, 598, 218}},  //  34 Insert
    { 36, 15, 4, {600, 183, 633, 218}},  //  35 Home
    { 33, 16, 4, {635, 183, 668, 218}},  //  36 Page Up
    {144, 17, 4, {}},                    //  37 Num Lock
    {111, 18, 4, {}},                    //  38 Numpad /
    {106, 19, 4, {}},                    //  39 Numpad *
    {109, 20, 4, {}},                    //  40 Numpad -
    {  9,  0, 3, { 25, 219,  75, 254}},  //  41 Tab
    { 81,  1, 3, { 77, 219, 110, 254}},  //  42 Q
    { 87,  2, 3, {112, 219, 145, 254}},  //  43 W
    { 69,  3, 3, {147, 219, 180, 254}},  //  44 E
    { 82,  4, 3, {182, 219, 215, 254}},  //  45 R
    { 84,  5, 3, {217, 219, 250, 254}},  //  46 T
    { 89,  6, 3, {252, 219, 285, 254}},  //  47 Y
    { 85,  7, 3, {287, 219, 320, 254}},  //  48 U
    { 73,  8, 3, {322, 219, 355, 254}},  //  49 I
    { 79,  9, 3, {358, 219, 391, 254}},  //  50 O
    { 80, 10, 3, {393, 219, 426, 254}},  //  51 P
    {219, 11, 3, {428, 219, 461, 254}},  //  52 [
    {221, 12, 3, {463, 219, 496, 254}},  //  53 ]
    {220, 13, 3, {498, 219, 550, 254}},  //  54 \ (backslash)
    { 46, 14, 3, {565, 219, 598, 254}},  //  55 Delete
    { 35, 15, 3, {600, 219, 633, 254}},  //  56 End
    { 34, 16, 3, {635, 219, 668, 254}},  //  57 Page Down
    {103, 17, 3, {}},                    //  58 Numpad 7
    {104, 18, 3, {}},                    //  59 Numpad 8
    {105, 19, 3, {}},                    //  60 Numpad 9
    {107, 20, 2, {}},                    //  61 Numpad +
    { 20,  0, 2, { 25, 255,  84, 289}},  //  62 Caps Lock
    { 65,  1, 2, { 87, 255, 120, 289}},  //  63 A
    { 83,  2, 2, {122, 255, 155, 289}},  //  64 S
    { 68,  3, 2, {157, 255, 190, 289}},  //  65 D
    { 70,  4, 2, {192, 255, 225, 289}},  //  66 F
    { 71,  5, 2, {227, 255, 260, 289}},  //  67 G
    { 72,  6, 2, {262, 255, 295, 289}},  //  68 H
    { 74,  7, 2, {297, 255, 330, 289}},  //  69 J
    { 75,  8, 2, {332, 255, 365, 289}},  //  70 K
    { 76,  9, 2, {368, 255, 401, 289}},  //  71 L
    {186, 10, 2, {403, 255, 436, 289}},  //  72 ; (semicolon)
    {222, 11, 2, {438, 255, 471, 289}},  //  73 ' (quote)
    { 13, 13, 2, {474, 255, 550, 289}},  //  74 Enter
    {100, 17, 2, {}},                    //  75 Numpad 4
    {101, 18, 2, {}},                    //  76 Numpad 5
    {102, 19, 2, {}},                    //  77 Numpad 6
    {160,  0, 1, { 25, 290, 102, 324}},  //  78 Left Shift
    { 90,  1, 1, {105, 290, 138, 324}},  //  79 Z
    { 88,  2, 1, {140, 290, 173, 324}},  //  80 X
    { 67,  3, 1, {175, 290, 208, 324}},  //  81 C
    { 86,  4, 1, {210, 290, 243, 324}},  //  82 V
    { 66,  5, 1, {245, 290, 278, 324}},  //  83 B
    { 78,  6, 1, {280, 290, 313, 324}},  //  84 N
    { 77,  7, 1, {315, 290, 348, 324}},  //  85 M
    {188,  8, 1, {351, 290, 384, 324}},  //  86 , (comma)
    {190,  9, 1, {386, 290, 419, 324}},  //  87 . (period)
    {191, 10, 1, {421, 290, 454, 324}},  //  88 / (slash)
    {161, 12, 1, {456, 290, 550, 324}},  //  89 Right Shift
    { 38, 15, 1, {600, 290, 633, 324}},  //  90 Up
    { 97, 17, 1, {}},                    //  91 Numpad 1
    { 98, 18, 1, {}},                    //  92 Numpad 2
    { 99, 19, 1, {}},                    //  93 Numpad 3
    {108, 20, 0, {}},                    //  94 Numpad Enter
    {162,  0, 0, { 25, 325,  76, 359}},  //  95 Left Ctrl
    { 91,  1, 0, { 78, 325, 120, 359}},  //  96 Left Windows
    {164,  2, 0, {121, 325, 163, 359}},  //  97 Left Alt
    { 32,  5, 0, {165, 325, 375, 359}},  //  98 Space
    {165,  9, 0, {377, 325, 419, 359}},  //  99 Right Alt
    { 93, 10, 0, {421, 325, 463, 359}},  // 100 Fn
    { 93, 11, 0, {464, 325, 506, 359}},  // 101 Application
    {163, 13, 0, {508, 325, 550, 359}},  // 102 Right Ctrl
    { 37, 14, 0, {565, 325, 598, 359}},  // 103 Left
    { 40, 15, 0, {600, 325, 633, 359}},  // 104 Down
    { 39, 16, 0, {635, 325, 668, 359}},  // 105 Right
    { 96, 17, 0, {}},                    // 106 Numpad 0
    {110, 19, 0, {}},                    // 107 Numpad .
    {233, 11, 1, {}},                    // 108 extra key
    {234, 12, 2, {}},                    // 109 extra key
    {235, 12, 0, {}},                    // 110 extra key
    {236, 13, 1, {}},                    // 111 extra key
    {237, 14, 1, {}},                    // 112 extra key
}};

// ---------------------------------------------------------------------------
// Factory entries that are not {0, 0, usage of the key's virtual key, 0}, and
// the three positions without a key that still carry a usage.
struct DefaultException {
  Byte column;
  Byte row;
  KeyAction entry;
};

constexpr DefaultException kDefaultExceptions[] = {
    {17, 5, {3, 0, 0xEA, 0}},  // key 16 volume down: consumer 0x00EA
    {18, 5, {3, 0, 0x83, 1}},  // key 17 media: consumer 0x0183
    {19, 5, {3, 0, 0xCD, 0}},  // key 18 play/pause: consumer 0x00CD
    {20, 5, {3, 0, 0xE9, 0}},  // key 19 volume up: consumer 0x00E9
    {10, 0, {2, 0, 0x00, 0}},  // key 100 Fn
    {13, 1, {0, 0, 0x28, 0}},  // key 111 extra key
    {11, 1, {0, 0, 0x00, 0}},  // key 108 extra key
    {12, 2, {0, 0, 0x00, 0}},  // key 109 extra key
    {12, 0, {0, 0, 0x00, 0}},  // key 110 extra key
    {14, 1, {0, 0, 0x00, 0}},  // key 112 extra key
    {1, 5, {0, 0, 0x32, 0}},   // no key
    {3, 0, {0, 0, 0x91, 0}},   // no key
    {8, 0, {0, 0, 0x90, 0}},   // no key
};

// ---------------------------------------------------------------------------
// Basic functions in the order of the key map panel's tree.
constexpr std::array<BasicFunction, kBasicFunctionCount> kFunctions = {{
    {u"", u"Search", KeyAction::Keys(0xE3, 0x09, 0)},                 // left Windows + F
    {u"", u"Run", KeyAction::Keys(0xE3, 0x15, 0)},                    // left Windows + R
    {u"Media", u"Media Player", KeyAction::Consumer(0x0183)},
    {u"Media", u"Prev", KeyAction::Consumer(0x00B6)},
    {u"Media", u"Next", KeyAction::Consumer(0x00B5)},
    {u"Media", u"Play/Pause", KeyAction::Consumer(0x00CD)},
    {u"Media", u"Stop", KeyAction::Consumer(0x00B7)},
    {u"Media", u"Vol+", KeyAction::Consumer(0x00E9)},
    {u"Media", u"Vol-", KeyAction::Consumer(0x00EA)},
    {u"Media", u"Mute", KeyAction::Consumer(0x00E2)},
    {u"Shortcut", u"New", KeyAction::Keys(0xE0, 0x11, 0)},            // left Ctrl + N
    {u"Shortcut", u"Cut", KeyAction::Keys(0xE0, 0x1B, 0)},            // left Ctrl + X
    {u"Shortcut", u"Copy", KeyAction::Keys(0xE0, 0x06, 0)},           // left Ctrl + C
    {u"Shortcut", u"Paste", KeyAction::Keys(0xE0, 0x19, 0)},          // left Ctrl + V
    {u"Shortcut", u"Save", KeyAction::Keys(0xE0, 0x16, 0)},           // left Ctrl + S
    {u"Shortcut", u"Print", KeyAction::Keys(0xE0, 0x13, 0)},          // left Ctrl + P
    {u"Shortcut", u"Select All", KeyAction::Keys(0xE0, 0x04, 0)},     // left Ctrl + A
    {u"Windows", u"Max", KeyAction::Keys(0xE2, 0x2C, 0x1B)},          // left Alt + Space + X
    {u"Windows", u"Min", KeyAction::Keys(0xE2, 0x2C, 0x11)},          // left Alt + Space + N
    {u"Windows", u"Computer", KeyAction::Consumer(0x0194)},
    {u"Windows", u"Task Management", KeyAction::Keys(0xE0, 0xE2, 0x4C)},  // left Ctrl + left Alt + Delete
    {u"Windows", u"Homepage", KeyAction::Consumer(0x0223)},
    {u"Windows", u"Close", KeyAction::Keys(0xE2, 0x3D, 0)},           // left Alt + F4
}};

constexpr std::array<std::u16string_view, 3> kFunctionGroups = {u"Media", u"Shortcut", u"Windows"};

constexpr std::array<AdvancedFunction, 4> kAdvancedFunctions = {{
    {0, AssignKind::kPlaySound, u"Play Sound", u"an .mp3 file"},
    {1, AssignKind::kStartup, u"Startup", u"an .exe file"},
    {2, AssignKind::kOpenFile, u"Open File", u"a .txt file"},
    {3, AssignKind::kOpenFolder, u"Open Folder", u"a folder"},
}};

// The four usages that are low bytes of consumer-page usages, with the high
// byte the keyboard needs.
struct ConsumerUsage {
  Byte usage;
  Byte high;
};
constexpr ConsumerUsage kConsumerUsages[] = {{131, 0x01}, {205, 0x00}, {233, 0x00}, {234, 0x00}};

bool ValidKey(int key) { return key >= 0 && key < static_cast<int>(kKeyCount); }

const KeyNameTable& Names() {
  static const KeyNameTable table = BuildKeyNameTable();
  return table;
}

const std::array<KeyAction, kMatrixPositions>& DefaultMatrix() {
  static const std::array<KeyAction, kMatrixPositions> matrix = [] {
    std::array<KeyAction, kMatrixPositions> m{};
    for (const KeyLayoutRow& k : kKeyLayout) {
      m[k.column * kMatrixRows + k.row] = KeyAction::Keys(0, UsageOf(k.vk), 0);
    }
    for (const DefaultException& e : kDefaultExceptions) {
      m[e.column * kMatrixRows + e.row] = e.entry;
    }
    return m;
  }();
  return matrix;
}

// Index of the key's first byte in key_matrix (row-major, 21 cells a row).
std::size_t CellIndex(const KeyLayoutRow& k) {
  return (static_cast<std::size_t>(k.row) * kMatrixColumns + k.column) * 4;
}

}  // namespace

// ---------------------------------------------------------------------------
// Key names

KeyNameTable BuildKeyNameTable() {
  KeyNameTable table{};
  for (int vk = 'A'; vk <= 'Z'; ++vk) {  // letters: the capital and a space
    table[vk] = {static_cast<Byte>(vk - 61), {static_cast<char16_t>(vk), u' '}};
  }
  for (int vk = '1'; vk <= '9'; ++vk) {  // digits 1..9: the digit and a space
    table[vk] = {static_cast<Byte>(vk - 19), {static_cast<char16_t>(vk), u' '}};
  }
  table['0'] = {39, u"0"};  // digit 0: no trailing space
  for (int vk = 112; vk <= 123; ++vk) {  // F1..F12: "F", the number, a space
    const int n = vk - 111;
    std::u16string name = u"F";
    if (n >= 10) name.push_back(static_cast<char16_t>(u'0' + n / 10));
    name.push_back(static_cast<char16_t>(u'0' + n % 10));
    name.push_back(u' ');
    table[vk] = {static_cast<Byte>(vk - 54), std::move(name)};
  }
  for (const KeyNameRow& row : kKeyNameRows) {
    table[row.vk] = {row.usage, std::u16string(row.name)};
  }
  return table;
}

Byte UsageOf(int vk) {
  if (vk < 0 || vk > 255) return 0;
  return Names()[vk].usage;
}

const std::u16string& NameOf(int vk) {
  static const std::u16string empty;
  if (vk < 0 || vk > 255) return empty;
  return Names()[vk].name;
}

std::optional<KeyAction> ConsumerEntryForUsage(Byte usage) {
  for (const ConsumerUsage& u : kConsumerUsages) {
    if (u.usage == usage) return KeyAction::Consumer(static_cast<std::uint16_t>(u.high << 8 | usage));
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Layout

const std::array<KeyLayoutRow, kKeyCount>& KeyLayoutTable() { return kKeyLayout; }

std::size_t MatrixOffset(int key) {
  if (!ValidKey(key)) return 0;
  return offsetof(SettingsImage, key_matrix) + CellIndex(kKeyLayout[key]);
}

int EnableBit(int key) {
  if (!ValidKey(key)) return -1;
  return kKeyLayout[key].row * 24 + kKeyLayout[key].column;
}

Byte DefaultVirtualKey(int key) { return ValidKey(key) ? kKeyLayout[key].vk : Byte{0}; }

const std::array<Byte, kKeyCount>& DefaultKeyCodes() {
  static const std::array<Byte, kKeyCount> codes = [] {
    std::array<Byte, kKeyCount> c{};
    for (std::size_t key = 0; key < kKeyCount; ++key) c[key] = kKeyLayout[key].vk;
    return c;
  }();
  return codes;
}

void RestoreDefaultKeyCodes(KeyTable& key_table) { SetKeyCodes(key_table, DefaultKeyCodes()); }

KeyRect Rectangle(int key) { return ValidKey(key) ? kKeyLayout[key].rect : KeyRect{}; }

int PositionOf(int key) {
  if (!ValidKey(key)) return -1;
  return kKeyLayout[key].column * kMatrixRows + kKeyLayout[key].row;
}

int ColourEntryOffset(int key) {
  const int position = PositionOf(key);
  return position < 0 ? -1 : position * 4;
}

int KeyAtPosition(int position) {
  for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
    if (PositionOf(key) == position) return key;
  }
  return -1;
}

KeyAction DefaultEntry(int position) {
  if (position < 0 || position >= kMatrixPositions) return KeyAction{};
  return DefaultMatrix()[position];
}

// ---------------------------------------------------------------------------
// The image's key_matrix and key_bitmap

KeyAction MatrixEntry(const SettingsImage& image, int key) {
  if (!ValidKey(key)) return KeyAction{};
  const std::size_t i = CellIndex(kKeyLayout[key]);
  return KeyAction{image.key_matrix[i], image.key_matrix[i + 1], image.key_matrix[i + 2],
                   image.key_matrix[i + 3]};
}

void SetMatrixEntry(SettingsImage& image, int key, KeyAction entry) {
  if (!ValidKey(key)) return;
  const std::size_t i = CellIndex(kKeyLayout[key]);
  image.key_matrix[i] = entry.type;
  image.key_matrix[i + 1] = entry.b1;
  image.key_matrix[i + 2] = entry.b2;
  image.key_matrix[i + 3] = entry.b3;
}

bool KeyEnabled(const SettingsImage& image, int key) {
  if (!ValidKey(key)) return false;
  const int bit = EnableBit(key);
  return (image.key_bitmap[bit / 8] & (1u << (bit % 8))) != 0;
}

void SetKeyEnabled(SettingsImage& image, int key, bool enabled) {
  if (!ValidKey(key)) return;
  const int bit = EnableBit(key);
  const auto mask = static_cast<Byte>(1u << (bit % 8));
  if (enabled) {
    image.key_bitmap[bit / 8] |= mask;
  } else {
    image.key_bitmap[bit / 8] &= static_cast<Byte>(~mask);
  }
}

// ---------------------------------------------------------------------------
// Functions

const std::array<BasicFunction, kBasicFunctionCount>& FunctionCatalogue() { return kFunctions; }

std::array<std::u16string_view, 3> FunctionGroups() { return kFunctionGroups; }

std::optional<KeyAction> FunctionEntry(std::u16string_view name) {
  for (const BasicFunction& f : kFunctions) {
    if (f.name == name) return f.entry;
  }
  return std::nullopt;
}

std::u16string FunctionName(KeyAction entry) {
  for (const BasicFunction& f : kFunctions) {
    if (f.entry == entry) return std::u16string(f.name);
  }
  return {};
}

const std::array<AdvancedFunction, 4>& AdvancedFunctions() { return kAdvancedFunctions; }

}  // namespace vantor
