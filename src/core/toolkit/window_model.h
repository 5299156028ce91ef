// What every skinned window's model offers the window around it: its picture
// as a draw list, its answer to the pointer and to the few keys a window
// decides about, and the things on it that can be pressed (for the keyboard's
// focus, assistive technology and tooltips).
//
// The window paints Compose()'s list (only what differs from the list shown),
// forwards the input, and carries out the reaction. It keeps its native
// controls (lists, boxes, sliders) in step with the model itself.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "toolkit/draw_list.h"
#include "toolkit/geometry.h"

namespace vantor {

// A thing on a window that can be pressed: a picture button, a region, a list
// row, a key.
struct WindowItem {
  WindowItem() = default;
  WindowItem(HitRect area_, std::u16string name_, std::u16string tooltip_ = {})
      : area(area_), name(std::move(name_)), tooltip(std::move(tooltip_)) {}

  HitRect area;                // the pixels it takes (and the focus frame's place)
  std::u16string name;         // accessible name ("Save", "Effect: Wave", "Q")
  std::u16string tooltip;      // one line of help ("": none)
  std::u16string description;  // more for assistive technology ("": the tooltip)
  bool checkable = false;      // a tick box
  bool checked = false;
  bool shown = true;           // false: not on the window now (it keeps its place in the list)
  bool operator==(const WindowItem&) const = default;
};

// The keys a window model decides about; every other key goes to the native
// control with the focus, or moves the focus.
enum class WindowKey { kEscape, kEnter, kHelp };

enum class WindowClose { kStay, kOk, kCancel };

// What an input asks of the window.
struct WindowReaction {
  constexpr WindowReaction() = default;
  constexpr explicit WindowReaction(bool repaint_, WindowClose close_ = WindowClose::kStay)
      : repaint(repaint_), close(close_) {}

  bool repaint = false;      // compose again and paint what differs
  bool system_move = false;  // the window follows the pointer from where the button went down
  WindowClose close = WindowClose::kStay;
  bool operator==(const WindowReaction&) const = default;
};

class WindowModel {
 public:
  virtual ~WindowModel() = default;

  // The whole picture in painting order.
  virtual DrawList Compose() = 0;

  // The left button.
  virtual WindowReaction PointerPress(Point p) = 0;
  virtual WindowReaction PointerRelease(Point p) = 0;
  virtual WindowReaction PointerMove(Point p, bool left_held) = 0;
  virtual WindowReaction PointerLeave() = 0;
  // The window lost the activation.
  virtual WindowReaction FocusLost() { return {}; }
  // A key of WindowKey pressed on the window; by default it does nothing (and
  // closes nothing).
  virtual WindowReaction KeyPressed(WindowKey) { return {}; }
  // True while every key addressed to the window is data for a keyboard hook
  // (a capture or a recording runs): none reaches the window or its controls.
  virtual bool KeysAreData() const { return false; }

  // What can be pressed now, in reading order.
  virtual std::vector<WindowItem> Items() const = 0;
  // Item `index` of Items() pressed by the keyboard (Space on its focus) or by
  // assistive technology. By default a press and a release at its centre.
  virtual WindowReaction Activate(int index);

  // The tooltip of the first item shown that holds `p` ("": none).
  std::u16string TooltipAt(Point p) const;
  // The index of the first item shown that holds `p`, or -1.
  int ItemAt(Point p) const;
};

inline WindowReaction WindowModel::Activate(int index) {
  const std::vector<WindowItem> items = Items();
  if (index < 0 || index >= static_cast<int>(items.size())) return {};
  const HitRect& a = items[static_cast<std::size_t>(index)].area;
  const Point centre{(a.left + a.right) / 2, (a.top + a.bottom) / 2};
  const WindowReaction pressed = PointerPress(centre);
  WindowReaction released = PointerRelease(centre);
  released.repaint = released.repaint || pressed.repaint;
  return released;
}

inline int WindowModel::ItemAt(Point p) const {
  const std::vector<WindowItem> items = Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].shown && items[i].area.Contains(p)) return static_cast<int>(i);
  }
  return -1;
}

inline std::u16string WindowModel::TooltipAt(Point p) const {
  for (const WindowItem& item : Items()) {
    if (item.shown && item.area.Contains(p)) return item.tooltip;
  }
  return {};
}

}  // namespace vantor
