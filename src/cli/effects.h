// The lighting effects as the keyboard knows them: the code stored in the
// lighting effect byte, the name the user sees, and what choosing the effect
// does to the colour byte.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "store/settings_image.h"

namespace vantor::cli {

struct Effect {
  Byte code;
  std::string_view name;
  // The colour byte after the effect is chosen: kKeep leaves it, otherwise
  // `from` (0 = any) becomes `to`.
  Byte colour_from;
  Byte colour_to;
};

inline constexpr Byte kKeep = 0;

inline constexpr std::array<Effect, 18> kEffects = {{
    {1, "Static", 8, 1},  // the colour cycle (8) is not a static colour
    {2, "Breathing", kKeep, kKeep},
    {3, "Wave", 0, 8},  // always the colour cycle
    {4, "Reactive", kKeep, kKeep},
    {5, "Sidewinder", kKeep, kKeep},
    {6, "Ripple", kKeep, kKeep},
    {10, "Raindrop", kKeep, kKeep},
    {11, "Vortex", kKeep, kKeep},
    {12, "Spotlight", kKeep, kKeep},
    {13, "Radar", kKeep, kKeep},
    {14, "Running water run mode", kKeep, kKeep},
    {15, "Running mold", kKeep, kKeep},
    {16, "Shade mold", kKeep, kKeep},
    {51, "DIY1", kKeep, kKeep},
    {52, "DIY2", kKeep, kKeep},
    {53, "DIY3", kKeep, kKeep},
    {54, "DIY4", kKeep, kKeep},
    {55, "DIY5", kKeep, kKeep},
}};

inline const Effect* FindEffect(int code) {
  for (const Effect& effect : kEffects) {
    if (effect.code == code) return &effect;
  }
  return nullptr;
}

// The colour after choosing `effect` with `colour` before.
inline Byte ColourAfterChoosing(const Effect& effect, Byte colour) {
  if (effect.colour_to == kKeep) return colour;
  if (effect.colour_from != 0 && effect.colour_from != colour) return colour;
  return effect.colour_to;
}

// The ranges the keyboard takes.
inline constexpr int kMaxSpeed = 9;
inline constexpr int kMaxBrightness = 50;
inline constexpr int kMinColour = 1;
inline constexpr int kMaxColour = 8;
inline constexpr int kMinDirection = 1;  // 1 left, 2 right, 3 top, 4 bottom
inline constexpr int kMaxDirection = 4;
inline constexpr std::array<std::string_view, 5> kDirectionNames = {"?", "left", "right", "top",
                                                                     "bottom"};
inline constexpr int kMaxReportRate = 3;
inline constexpr int kMinResponseMs = 2;  // stored as ms / 2: steps 1..10
inline constexpr int kMaxResponseMs = 20;

}  // namespace vantor::cli
