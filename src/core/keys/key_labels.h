// Short key names for the keyboard picture: one per key that has a rectangle
// on the picture (87 keys), with where its label is written, relative to the
// picture's top-left corner. The lighting panel's per-key colour view writes
// them over lit keys; the skin artwork uses them as keycap legends.
#pragma once

#include <span>
#include <string_view>

namespace vantor {

struct KeyLabel {
  int key;                 // key index 0..112
  std::u16string_view name;
  int x;                   // label position on the keyboard picture
  int y;
};

// In key index order.
std::span<const KeyLabel> KeyLabelTable();
// The label of a key, or nullptr for a key without one.
const KeyLabel* FindKeyLabel(int key);

}  // namespace vantor
