/*
 * Draws and edits the Light section of the item panel. Unless the section is collapsed, Draw adds
 * the effect field, the speed slider only for effects that have one, the brightness slider and a
 * direction row whose buttons depend on the effect, and it shows or hides the two slider windows
 * to match. The list state and the colour-edit flag live in the LightingPanel. The effect, colour,
 * direction and per-key DIY colour tables live in the settings image that each call edits, and
 * DrawColourView paints those key colours over the keyboard.
 */
#include "windows/lighting_panel.h"

#include <string>

#include "keys/catalogue.h"
#include "keys/key_labels.h"
#include "format/key_table.h"
#include "windows/main_window_layout.h"

// GCC 12 reports the moves of draw operations inside the draw list's vector as
// "maybe uninitialized" (a known false positive for std::variant).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace vantor {

namespace {

constexpr int kHeaderTextHeight = 15;
constexpr int kSliderTextHeight = 13;
constexpr int kEffectNameHeight = 14;
constexpr int kLabelHeight = 10;
constexpr Point kEffectFieldAt{28, 158};
constexpr int kDirectionY = 197;
constexpr std::array<int, kDirectionSlots> kSlotX = {29, 79, 129, 179};
// These are the direction byte's values. DirectionForSlot returns them and DrawDirectionRow reads
// them back.
constexpr Byte kLeft = 1;
constexpr Byte kRight = 2;
constexpr Byte kTop = 3;
constexpr Byte kBottom = 4;

std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::string DirectionPicture(char side, bool enabled) {
  return std::string("Direction-") + side + (enabled ? "-Enable.png" : "-Disable.png");
}

// The direction row: the disabled buttons in slot order, then the current
// direction's enabled button over its slot.
void DrawDirectionButtons(DrawList& list, std::string_view sides, char enabled_side) {
  AddText(list, u"Direction", {29, 177}, kHeaderTextHeight);
  for (std::size_t i = 0; i < sides.size(); ++i)
    AddPicture(list, SkinFolder::kMain, DirectionPicture(sides[i], false), {kSlotX[i], kDirectionY});
  // A side of 0, or a letter not in the row, draws no enabled button. For "TBRL" and 'R' the slot
  // is index 2, at x 129.
  const std::size_t slot = sides.find(enabled_side);
  if (enabled_side != 0 && slot != std::string_view::npos)
    AddPicture(list, SkinFolder::kMain, DirectionPicture(enabled_side, true),
               {kSlotX[slot], kDirectionY});
}

void DrawDirectionRow(DrawList& list, const SettingsImage& image, bool colour_edit) {
  const Byte direction = image.lighting.direction;
  switch (DirectionsFor(image.lighting.effect)) {
    case DirectionChoice::kTopBottomRightLeft: {
      char side = 0;
      if (direction == kLeft) side = 'L';
      if (direction == kRight) side = 'R';
      if (direction == kTop) side = 'T';
      if (direction == kBottom) side = 'B';
      DrawDirectionButtons(list, "TBRL", side);
      break;
    }
    case DirectionChoice::kRightLeft: {
      char side = 0;
      if (direction == kRight) side = 'R';
      // On a Right/Left row every other known direction shows as Left, so a stored Top (3) draws L
      // enabled without changing the image. Top/Bottom rows work the same way, showing Bottom.
      if (direction == kLeft || direction == kTop || direction == kBottom) side = 'L';
      DrawDirectionButtons(list, "RL", side);
      break;
    }
    case DirectionChoice::kTopBottom: {
      char side = 0;
      if (direction == kTop) side = 'T';
      if (direction == kLeft || direction == kRight || direction == kBottom) side = 'B';
      DrawDirectionButtons(list, "TB", side);
      break;
    }
    case DirectionChoice::kDiySwitch:
      // In colour-edit mode, DIY at x 130 gets the enabled mark and Keymap at x 28 gets the
      // disabled one; otherwise the reverse.
      AddPicture(list, SkinFolder::kMain, colour_edit ? "Disable.png" : "Enable.png", {28, 199});
      AddPicture(list, SkinFolder::kMain, colour_edit ? "Enable.png" : "Disable.png", {130, 199});
      AddText(list, u"Keymap", {45, 197}, kHeaderTextHeight);
      AddText(list, u"DIY", {147, 197}, kHeaderTextHeight);
      break;
    case DirectionChoice::kNone: break;
  }
}

bool IsDiyEffect(int effect) { return effect >= kFirstDiyEffect && effect <= kLastDiyEffect; }

}  // namespace

bool SpeedSliderShown(int effect) {
  // A catalogue entry decides. An unknown code shows the slider unless it is 1 or is 50 and above:
  // unknown 49 shows it, 50 does not.
  if (const Effect* known = FindEffect(effect)) return known->speed_slider;
  return effect != 1 && effect < 50;
}

DirectionChoice DirectionsFor(int effect) {
  if (const Effect* known = FindEffect(effect)) return known->directions;
  // Unknown codes from kFirstDiyEffect upward get the Keymap/DIY switch. Lower unknown codes get
  // no direction row.
  return effect >= kFirstDiyEffect ? DirectionChoice::kDiySwitch : DirectionChoice::kNone;
}

Byte DirectionForSlot(int slot, int effect) {
  const DirectionChoice choice = DirectionsFor(effect);
  // Slots count from 1. On two-button rows, slots 1 and 3 give Right or Top and slots 2 and 4 give
  // the other. On the four-button row, slots 1 to 4 give Top, Bottom, Right, Left, matching
  // "TBRL".
  const bool odd = slot % 2 == 1;  // slots 1 and 3 hold the first button
  if (choice == DirectionChoice::kRightLeft) return odd ? kRight : kLeft;
  if (choice == DirectionChoice::kTopBottom) return odd ? kTop : kBottom;
  switch (slot) {
    case 1: return kTop;
    case 2: return kBottom;
    case 3: return kRight;
    default: return kLeft;
  }
}

void LightingPanel::DrawSliderEndLabels(SliderId id, DrawList& list) {
  if (id == SliderId::kSpeed) {
    AddText(list, u"Slow", {28, 317}, kSliderTextHeight);
    AddText(list, u"Fast", {230, 317}, kSliderTextHeight);
  } else if (id == SliderId::kBrightness) {
    AddText(list, u"Dark", {28, 274}, kSliderTextHeight);
    AddText(list, u"Bright", {230, 274}, kSliderTextHeight);
  }
}

void LightingPanel::Draw(bool collapsed, SettingsImage& image, WindowSliders& sliders,
                         DrawList& list) const {
  AddPicture(list, SkinFolder::kMain, "itemBK.png", {kPanelLeft, 110});
  AddText(list, u"Light", {kPanelLeft, 110}, kHeaderTextHeight);
  if (collapsed) {
    sliders.SetVisible(SliderId::kSpeed, false);
    sliders.SetVisible(SliderId::kBrightness, false);
    return;
  }
  AddPicture(list, SkinFolder::kMain, "LEDEffect_open.png", {kPanelLeft, 130});
  AddText(list, u"Effect", {28, 137}, kHeaderTextHeight);
  AddPicture(list, SkinFolder::kMain, "Light_Item.png", kEffectFieldAt);

  const int effect = image.lighting.effect;
  // While the effect list is open, the speed slider is painted but its window is hidden, and its
  // labels are left out.
  if (!SpeedSliderShown(effect)) {
    sliders.SetVisible(SliderId::kSpeed, false);
  } else {
    AddPicture(list, SkinFolder::kMain, "freq.png", {kPanelLeft, 245});
    sliders.Paint(SliderId::kSpeed, image, list);
    sliders.SetVisible(SliderId::kSpeed, !list_open_);
    if (!list_open_) {
      AddText(list, u"Speed", {28, 290}, kSliderTextHeight);
      DrawSliderEndLabels(SliderId::kSpeed, list);
    }
  }

  AddText(list, u"Brightness", {28, 247}, kSliderTextHeight);
  // While the list is open, the brightness slider is hidden and not painted; its end labels are
  // added in both cases.
  sliders.SetVisible(SliderId::kBrightness, !list_open_);
  if (!list_open_) sliders.Paint(SliderId::kBrightness, image, list);
  DrawSliderEndLabels(SliderId::kBrightness, list);

  // The colour byte of the non-DIY effects stays within 1..8.
  if (effect < kFirstDiyEffect) {
    // This writes into the image during drawing. A stored 0 becomes kMinColour and anything above
    // kMaxColour becomes kMaxColour, while DIY effects keep their byte.
    if (image.lighting.colour > kMaxColour) image.lighting.colour = kMaxColour;
    if (image.lighting.colour == 0) image.lighting.colour = kMinColour;
  }

  DrawDirectionRow(list, image, colour_edit_);

  // Only catalogue effects have a name, so an unknown code leaves the field picture empty.
  if (const Effect* known = FindEffect(effect))
    AddText(list, Ascii(known->name), kEffectFieldAt, kEffectNameHeight);
}

void LightingPanel::DrawOpenList(DrawList& list) const {
  for (int row = 0; row < kEffectRows; ++row) {
    const Rect at = kEffectList.RowRect(row);
    AddFill(list, at, row == highlighted_ ? kListHighlightColour : kListRowColour);
    AddText(list, Ascii(kEffects[static_cast<std::size_t>(row)].name), {at.x, at.y}, kListTextHeight);
  }
}

int LightingPanel::ListRowAt(Point p) { return kEffectList.HitRow(p); }

void LightingPanel::ListHover(Point p) {
  const int row = ListRowAt(p);
  highlighted_ = row < 0 ? kNoRow : static_cast<Byte>(row);
}

bool LightingPanel::ListClick(Point p, SettingsImage& image) {
  // The list closes before the hit test, so a click outside every row closes it and returns false
  // with the image untouched.
  list_open_ = false;
  const int row = ListRowAt(p);
  if (row < 0) return false;
  const Effect& effect = kEffects[static_cast<std::size_t>(row)];
  highlighted_ = static_cast<Byte>(row);
  image.lighting.effect = effect.code;
  // A DIY effect turns colour-edit mode on and any other effect turns it off, which flips the
  // Keymap/DIY switch in the direction row.
  colour_edit_ = effect.code >= kFirstDiyEffect;
  image.lighting.colour = ColourAfterChoosing(effect, image.lighting.colour);
  return true;
}

void LightingPanel::DirectionClick(int slot, SettingsImage& image) {
  if (slot < 1 || slot > kDirectionSlots) return;
  image.lighting.direction = DirectionForSlot(slot, image.lighting.effect);
}

bool LightingPanel::KeyColourClick(int key, SettingsImage& image) {
  const int effect = image.lighting.effect;
  const int offset = ColourEntryOffset(key);
  // Only DIY effects have a table, at index effect minus kFirstDiyEffect. A key without a colour
  // entry returns false.
  if (!IsDiyEffect(effect) || offset < 0) return false;
  auto& table = image.key_colour_tables[static_cast<std::size_t>(effect - kFirstDiyEffect)];
  Byte* entry = table.data() + offset;
  // Each entry has four bytes. A key whose byte 1 is 0 ends with only byte 1 set to 255; any other
  // key ends with all four bytes at zero.
  entry[0] = 0;
  entry[1] = entry[1] == 0 ? Byte{255} : Byte{0};
  entry[2] = 0;
  entry[3] = 0;
  return true;
}

void LightingPanel::DrawColourView(const SettingsImage& image, int hovered_key,
                                   DrawList& list) const {
  const int effect = image.lighting.effect;
  if (!IsDiyEffect(effect)) return;
  const auto& table = image.key_colour_tables[static_cast<std::size_t>(effect - kFirstDiyEffect)];
  for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
    const KeyRect rect = Rectangle(key);
    const int offset = ColourEntryOffset(key);
    if (rect.IsEmpty() || offset < 0) continue;
    const Byte* entry = table.data() + offset;
    if (entry[1] == 0 && entry[2] == 0 && entry[3] == 0) continue;
    // Entries with bytes 1 to 3 all zero were skipped above. The fill takes bytes 3, 2, 1 in that
    // order and the label uses 255 minus each, so 0,255,0,0 fills {0,0,255} and writes the label
    // in {255,255,0}.
    AddFill(list,
            Rect::FromEdges(kKeyboardAt.x + rect.left, kKeyboardAt.y + rect.top,
                            kKeyboardAt.x + rect.right, kKeyboardAt.y + rect.bottom),
            {entry[3], entry[2], entry[1]});
    if (const KeyLabel* label = FindKeyLabel(key)) {
      AddText(list, std::u16string(label->name), {kKeyboardAt.x + label->x, kKeyboardAt.y + label->y},
              kLabelHeight,
              {static_cast<Byte>(255 - entry[3]), static_cast<Byte>(255 - entry[2]),
               static_cast<Byte>(255 - entry[1])});
    }
  }
  const KeyRect hovered = Rectangle(hovered_key);
  if (!hovered.IsEmpty()) {
    // The hover frame lies 2 pixels outside the key's left and top edges and 1 pixel outside its
    // right and bottom edges. A key with an empty rectangle gets no frame.
    AddFrame(list, {kKeyboardAt.x + hovered.left - 2, kKeyboardAt.y + hovered.top - 2,
                    kKeyboardAt.x + hovered.right + 1, kKeyboardAt.y + hovered.bottom + 1});
  }
}

}  // namespace vantor
