// The lighting values of the settings image and what they mean: the five
// lighting bytes, the effects the keyboard knows in the order of the effect
// list (the code stored in the effect byte, the name the user sees, what
// choosing the effect does to the colour byte, whether it has a speed, which
// directions it offers) and the ranges of the other lighting values.
#pragma once

#include <array>
#include <string_view>

#include "format/byte.h"

namespace vantor {

// The five lighting bytes, in image order. Speed is kept as the slider shows
// it (0..9); the wire carries 10 - speed.
struct Lighting {
  Byte effect;      // one of kEffects: 1..6, 10..16 or 51..55 (51 + t selects colour table t)
  Byte speed;       // 0..kMaxSpeed
  Byte brightness;  // 0..kMaxBrightness
  Byte colour;      // kMinColour..kMaxColour
  Byte direction;   // 1 left, 2 right, 3 top, 4 bottom
  bool operator==(const Lighting&) const = default;
};

// The direction buttons an effect offers (direction byte: 1 left, 2 right,
// 3 top, 4 bottom). The DIY effects show the Keymap / DIY switch there.
enum class DirectionChoice : Byte {
  kNone,
  kTopBottomRightLeft,  // four buttons
  kRightLeft,
  kTopBottom,
  kDiySwitch,
};

struct Effect {
  Byte code;
  std::string_view name;
  // The colour byte after the effect is chosen: kKeepColour leaves it,
  // otherwise `colour_from` (0 = any) becomes `colour_to`.
  Byte colour_from;
  Byte colour_to;
  bool speed_slider;  // the speed slider is shown (brightness always is)
  DirectionChoice directions;
};

inline constexpr Byte kKeepColour = 0;

inline constexpr std::array<Effect, 18> kEffects = {{
    {.code = 1, .name = "Static", .colour_from = 8, .colour_to = 1,
     .speed_slider = false, .directions = DirectionChoice::kNone},  // the colour cycle is not static
    {.code = 2, .name = "Breathing", .colour_from = kKeepColour, .colour_to = kKeepColour,
     .speed_slider = true, .directions = DirectionChoice::kNone},
    {.code = 3, .name = "Wave", .colour_from = 0, .colour_to = 8,
     .speed_slider = true, .directions = DirectionChoice::kTopBottomRightLeft},  // always the colour cycle
    {.code = 4, .name = "Reactive", .colour_from = kKeepColour, .colour_to = kKeepColour,
     .speed_slider = true, .directions = DirectionChoice::kNone},
    {.code = 5, .name = "Sidewinder", .colour_from = kKeepColour, .colour_to = kKeepColour,
     .speed_slider = true, .directions = DirectionChoice::kNone},
    {.code = 6, .name = "Ripple", .colour_from = kKeepColour, .colour_to = kKeepColour,
     .speed_slider = true, .directions = DirectionChoice::kNone},
    {.code = 10, .name = "Raindrop", .colour_from = kKeepColour, .colour_to = kKeepColour,
     .speed_slider = true, .directions = DirectionChoice::kNone},
    {.code = 11, .name = "Vortex", .colour_from = kKeepColour, .colour_to = kKeepColour,
     .speed_slider = true, .directions = DirectionChoice::kNone},
    {.code = 12, .name = "Spotlight", .colour_from = kKeepColour, .colour_to = kKeepColour,
     .speed_slider = true, .directions = DirectionChoice::kNone},
    {.code = 13, .name = "Radar", .colour_from = kKeepColour, .colour_to = kKeepColour,
     .speed_slider = true, .directions = DirectionChoice::kRightLeft},
    {.code = 14, .name = "Running water run mode", .colour_from = kKeepColour, .colour_to = kKeepColour,
     .speed_slider = true, .directions = DirectionChoice::kNone},
    {.code = 15, .name = "Running mold", .colour_from = kKeepColour, .colour_to = kKeepColour,
     .speed_slider = true, .directions = DirectionChoice::kRightLeft},
    {.code = 16, .name = "Shade mold", .colour_from = kKeepColour, .colour_to = kKeepColour,
     .speed_slider = true, .directions = DirectionChoice::kTopBottom},
    {.code = 51, .name = "DIY1", .colour_from = kKeepColour, .colour_to = kKeepColour,
     .speed_slider = false, .directions = DirectionChoice::kDiySwitch},
    {.code = 52, .name = "DIY2", .colour_from = kKeepColour, .colour_to = kKeepColour,
     .speed_slider = false, .directions = DirectionChoice::kDiySwitch},
    {.code = 53, .name = "DIY3", .colour_from = kKeepColour, .colour_to = kKeepColour,
     .speed_slider = false, .directions = DirectionChoice::kDiySwitch},
    {.code = 54, .name = "DIY4", .colour_from = kKeepColour, .colour_to = kKeepColour,
     .speed_slider = false, .directions = DirectionChoice::kDiySwitch},
    {.code = 55, .name = "DIY5", .colour_from = kKeepColour, .colour_to = kKeepColour,
     .speed_slider = false, .directions = DirectionChoice::kDiySwitch},
}};
// Effects 51..55 edit colour table code - 51.
inline constexpr Byte kFirstDiyEffect = 51;
inline constexpr Byte kLastDiyEffect = 55;
// The effect codes as the user reads them.
inline constexpr std::string_view kEffectCodes = "1..6, 10..16, 51..55";

inline constexpr const Effect* FindEffect(int code) {
  for (const Effect& effect : kEffects) {
    if (effect.code == code) return &effect;
  }
  return nullptr;
}

// The colour after choosing `effect` with `colour` before.
inline constexpr Byte ColourAfterChoosing(const Effect& effect, Byte colour) {
  if (effect.colour_to == kKeepColour) return colour;
  if (effect.colour_from != 0 && effect.colour_from != colour) return colour;
  return effect.colour_to;
}

inline constexpr int kMaxSpeed = 9;
inline constexpr int kMaxBrightness = 50;
inline constexpr int kMinColour = 1;
inline constexpr int kMaxColour = 8;
inline constexpr int kMinDirection = 1;  // 1 left, 2 right, 3 top, 4 bottom
inline constexpr int kMaxDirection = 4;
inline constexpr std::array<std::string_view, 5> kDirectionNames = {"?", "left", "right", "top",
                                                                     "bottom"};

}  // namespace vantor
