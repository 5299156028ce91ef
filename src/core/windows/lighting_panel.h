// The lighting panel: the Light section of the item panel (effect field and
// its drop-down list, speed and brightness sliders, direction buttons, the
// Keymap / DIY switch) and the keyboard picture's per-key colour view in
// colour-edit mode, where a key click turns the key's light on or off in the
// chosen DIY layout.
//
// Every control edits the `lighting` and `key_colour_tables` fields of the
// settings image in memory and nothing else; Save sends them.
#pragma once

#include "format/lighting.h"
#include "format/settings_image.h"
#include "toolkit/draw_list.h"
#include "toolkit/geometry.h"
#include "windows/main_window_layout.h"
#include "windows/window_sliders.h"

namespace vantor {

inline constexpr int kEffectRows = static_cast<int>(kEffects.size());
inline constexpr DropDownList kEffectList{{28, 173}, 220, kEffectRows};
inline constexpr int kDirectionSlots = 4;

// What an effect code shows: the speed slider, and which directions (also for
// codes the effect table does not know: a speed unless the code is 1 or from
// 50 on, the DIY switch from 51 on).
bool SpeedSliderShown(int effect);
DirectionChoice DirectionsFor(int effect);

// The direction byte a slot (1..4) stores under an effect; slots 3 and 4 of the
// two-button effects repeat the two visible choices.
Byte DirectionForSlot(int slot, int effect);

class LightingPanel {
 public:
  bool list_open() const { return list_open_; }
  Byte highlighted_row() const { return highlighted_; }
  bool colour_edit() const { return colour_edit_; }

  void SetColourEdit(bool on) { colour_edit_ = on; }
  void OpenList() { list_open_ = true; }
  void CloseList() { list_open_ = false; }

  // The Light section: shows or hides the speed and brightness sliders and
  // draws them (which stores their positions), and brings a colour outside
  // 1..8 back into range for the non-DIY effects.
  void Draw(bool collapsed, SettingsImage& image, WindowSliders& sliders, DrawList& list) const;
  // The open effect list, over the panel.
  void DrawOpenList(DrawList& list) const;
  // The end labels of a slider of this section ("Slow"/"Fast", "Dark"/
  // "Bright"). They reach 3 rows into the slider's area, so they are drawn
  // after it, also when the slider alone is redrawn; nothing for a slider of
  // another section.
  static void DrawSliderEndLabels(SliderId id, DrawList& list);

  // While the list is open. A click on a row chooses its effect (with the
  // colour rule, and colour-edit mode on exactly for the DIY effects); any
  // click closes the list. True when an effect was chosen.
  void ListHover(Point p);
  bool ListClick(Point p, SettingsImage& image);
  // The list row under `p`, or -1.
  static int ListRowAt(Point p);

  // Direction slot 1..4 (whatever the effect).
  void DirectionClick(int slot, SettingsImage& image);
  // A key click in colour-edit mode: toggles the key in DIY layout
  // effect - 51. Ignored (false) under any other effect.
  bool KeyColourClick(int key, SettingsImage& image);
  // The keyboard picture's overlay in colour-edit mode under a DIY effect: lit
  // keys filled with their colour and labelled, and a white frame around
  // `hovered_key` (kNoKey: none).
  void DrawColourView(const SettingsImage& image, int hovered_key, DrawList& list) const;

 private:
  bool list_open_ = false;
  Byte highlighted_ = kNoRow;
  bool colour_edit_ = false;
};

}  // namespace vantor
