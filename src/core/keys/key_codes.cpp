#include "keys/key_codes.h"

#include <algorithm>
#include <array>

namespace vantor {
namespace {

// {X key code, keysym, virtual key}; the comment names the Linux key and the
// keysym.
constexpr std::array<XKeyRow, 109> kRows = {{
    {9, 0xff1b, 27},          // ESC, Escape
    {10, 0x0031, 49},         // 1
    {11, 0x0032, 50},         // 2
    {12, 0x0033, 51},         // 3
    {13, 0x0034, 52},         // 4
    {14, 0x0035, 53},         // 5
    {15, 0x0036, 54},         // 6
    {16, 0x0037, 55},         // 7
    {17, 0x0038, 56},         // 8
    {18, 0x0039, 57},         // 9
    {19, 0x0030, 48},         // 0
    {20, 0x002d, 189},        // MINUS, minus
    {21, 0x003d, 187},        // EQUAL, equal
    {22, 0xff08, 8},          // BACKSPACE, BackSpace
    {23, 0xff09, 9},          // TAB, Tab
    {24, 0x0071, 81},         // Q, q
    {25, 0x0077, 87},         // W, w
    {26, 0x0065, 69},         // E, e
    {27, 0x0072, 82},         // R, r
    {28, 0x0074, 84},         // T, t
    {29, 0x0079, 89},         // Y, y
    {30, 0x0075, 85},         // U, u
    {31, 0x0069, 73},         // I, i
    {32, 0x006f, 79},         // O, o
    {33, 0x0070, 80},         // P, p
    {34, 0x005b, 219},        // LEFTBRACE, bracketleft
    {35, 0x005d, 221},        // RIGHTBRACE, bracketright
    {36, 0xff0d, 13},         // ENTER, Return
    {37, 0xffe3, 162},        // LEFTCTRL, Control_L
    {38, 0x0061, 65},         // A, a
    {39, 0x0073, 83},         // S, s
    {40, 0x0064, 68},         // D, d
    {41, 0x0066, 70},         // F, f
    {42, 0x0067, 71},         // G, g
    {43, 0x0068, 72},         // H, h
    {44, 0x006a, 74},         // J, j
    {45, 0x006b, 75},         // K, k
    {46, 0x006c, 76},         // L, l
    {47, 0x003b, 186},        // SEMICOLON, semicolon
    {48, 0x0027, 222},        // APOSTROPHE, apostrophe
    {49, 0x0060, 192},        // GRAVE, grave
    {50, 0xffe1, 160},        // LEFTSHIFT, Shift_L
    {51, 0x005c, 220},        // BACKSLASH, backslash
    {52, 0x007a, 90},         // Z, z
    {53, 0x0078, 88},         // X, x
    {54, 0x0063, 67},         // C, c
    {55, 0x0076, 86},         // V, v
    {56, 0x0062, 66},         // B, b
    {57, 0x006e, 78},         // N, n
    {58, 0x006d, 77},         // M, m
    {59, 0x002c, 188},        // COMMA, comma
    {60, 0x002e, 190},        // DOT, period
    {61, 0x002f, 191},        // SLASH, slash
    {62, 0xffe2, 161},        // RIGHTSHIFT, Shift_R
    {63, 0xffaa, 106},        // KPASTERISK, KP_Multiply
    {64, 0xffe9, 164},        // LEFTALT, Alt_L
    {65, 0x0020, 32},         // SPACE, space
    {66, 0xffe5, 20},         // CAPSLOCK, Caps_Lock
    {67, 0xffbe, 112},        // F1
    {68, 0xffbf, 113},        // F2
    {69, 0xffc0, 114},        // F3
    {70, 0xffc1, 115},        // F4
    {71, 0xffc2, 116},        // F5
    {72, 0xffc3, 117},        // F6
    {73, 0xffc4, 118},        // F7
    {74, 0xffc5, 119},        // F8
    {75, 0xffc6, 120},        // F9
    {76, 0xffc7, 121},        // F10
    {77, 0xff7f, 144},        // NUMLOCK, Num_Lock
    {78, 0xff14, 145},        // SCROLLLOCK, Scroll_Lock
    {79, 0xff95, 103},        // KP7, KP_Home
    {80, 0xff97, 104},        // KP8, KP_Up
    {81, 0xff9a, 105},        // KP9, KP_Prior
    {82, 0xffad, 109},        // KPMINUS, KP_Subtract
    {83, 0xff96, 100},        // KP4, KP_Left
    {84, 0xff9d, 101},        // KP5, KP_Begin
    {85, 0xff98, 102},        // KP6, KP_Right
    {86, 0xffab, 107},        // KPPLUS, KP_Add
    {87, 0xff9c, 97},         // KP1, KP_End
    {88, 0xff99, 98},         // KP2, KP_Down
    {89, 0xff9b, 99},         // KP3, KP_Next
    {90, 0xff9e, 96},         // KP0, KP_Insert
    {91, 0xff9f, 110},        // KPDOT, KP_Delete
    {95, 0xffc8, 122},        // F11
    {96, 0xffc9, 123},        // F12
    {104, 0xff8d, 108},       // KPENTER, KP_Enter
    {105, 0xffe4, 163},       // RIGHTCTRL, Control_R
    {106, 0xffaf, 111},       // KPSLASH, KP_Divide
    {107, 0xff61, 44},        // SYSRQ, Print
    {108, 0xffea, 165},       // RIGHTALT, Alt_R (AltGr on other layouts)
    {110, 0xff50, 36},        // HOME, Home
    {111, 0xff52, 38},        // UP, Up
    {112, 0xff55, 33},        // PAGEUP, Prior
    {113, 0xff51, 37},        // LEFT, Left
    {114, 0xff53, 39},        // RIGHT, Right
    {115, 0xff57, 35},        // END, End
    {116, 0xff54, 40},        // DOWN, Down
    {117, 0xff56, 34},        // PAGEDOWN, Next
    {118, 0xff63, 45},        // INSERT, Insert
    {119, 0xffff, 46},        // DELETE, Delete
    {122, 0x1008ff11, 174},   // VOLUMEDOWN, XF86AudioLowerVolume
    {123, 0x1008ff13, 175},   // VOLUMEUP, XF86AudioRaiseVolume
    {127, 0xff13, 19},        // PAUSE, Pause
    {133, 0xffeb, 91},        // LEFTMETA, Super_L
    {134, 0xffec, 92},        // RIGHTMETA, Super_R
    {135, 0xff67, 93},        // COMPOSE, Menu
    {172, 0x1008ff14, 179},   // PLAYPAUSE, XF86AudioPlay
    {179, 0x1008ff81, 181},   // CONFIG, XF86Tools: consumer 0x0183 as Linux reports it
    {234, 0x1008ff32, 181},   // MEDIA, XF86AudioMedia
}};

constexpr bool CodesAscend() {
  for (std::size_t i = 1; i < kRows.size(); ++i) {
    if (kRows[i - 1].x_code >= kRows[i].x_code) return false;
  }
  return true;
}
static_assert(CodesAscend(), "X key codes in ascending order, none twice");

}  // namespace

std::span<const XKeyRow> XKeyTable() { return kRows; }

int VirtualKeyForXCode(int x_code) {
  const auto it = std::lower_bound(kRows.begin(), kRows.end(), x_code,
                                   [](const XKeyRow& row, int code) { return row.x_code < code; });
  return it != kRows.end() && it->x_code == x_code ? it->vk : 0;
}

int VirtualKeyForKeysym(std::uint32_t keysym) {
  const auto it = std::find_if(kRows.begin(), kRows.end(),
                               [keysym](const XKeyRow& row) { return row.keysym == keysym; });
  return it != kRows.end() ? it->vk : 0;
}

int VirtualKeyForKeysyms(std::span<const std::uint32_t> keysyms) {
  for (const std::uint32_t keysym : keysyms) {
    if (const int vk = VirtualKeyForKeysym(keysym)) return vk;
  }
  return 0;
}

}  // namespace vantor
