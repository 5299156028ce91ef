// What a skinned window paints, as data: the window models build a draw list
// (pictures, parts of pictures, fills, frames, texts) in painting order, and
// the Qt layer runs it onto the window's back buffer in one pass. Anything a
// drawing step writes into the configuration (a slider's position, say) is
// done while the list is built, before anything is painted.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "toolkit/geometry.h"
#include "toolkit/skin_manifest.h"

namespace vantor {

// A skin picture, unscaled and opaque, with its top-left corner at `at`. With
// `source`, only that part of the picture (in picture pixels) is copied, its
// top-left corner landing at `at`. A picture that is missing or cannot be
// decoded draws nothing; the rest of the list is still drawn.
struct PictureOp {
  SkinFolder folder = SkinFolder::kMain;
  std::string name;  // file name as the skin lists it, "kb_BK.png"
  Point at;
  std::optional<Rect> source;
  bool operator==(const PictureOp&) const = default;
};

// A solid fill of a drawing rectangle.
struct FillOp {
  Rect rect;
  Rgb colour;
  bool operator==(const FillOp&) const = default;
};

// A one-pixel outline through the corner pixels of `corners` (both included).
struct FrameOp {
  HitRect corners;
  Rgb colour = kWhite;
  bool operator==(const FrameOp&) const = default;
};

enum class FontWeight { kLight = 300, kNormal = 400, kBold = 700 };

// One line of text in Arial. `height` is the text's cell height in pixels: the
// font is the largest whose ascent plus descent fits in it. Without a box the
// line's top-left corner is `at`; with a box and kCentre it is centred in the
// box both ways (and `at` is ignored); `clip` keeps it inside the box.
enum class TextAlign { kTopLeft, kCentre };
struct TextOp {
  std::u16string text;
  Point at;
  int height = 15;
  Rgb colour = kWhite;
  FontWeight weight = FontWeight::kLight;
  std::optional<Rect> box;
  TextAlign align = TextAlign::kTopLeft;
  bool clip = false;
  bool operator==(const TextOp&) const = default;
};

using DrawOp = std::variant<PictureOp, FillOp, FrameOp, TextOp>;
using DrawList = std::vector<DrawOp>;

// Small builders, so that layouts read like the tables they come from.
inline void AddPicture(DrawList& list, SkinFolder folder, std::string name, Point at) {
  list.push_back(PictureOp{folder, std::move(name), at, std::nullopt});
}
inline void AddPicturePart(DrawList& list, SkinFolder folder, std::string name, Rect source,
                           Point at) {
  list.push_back(PictureOp{folder, std::move(name), at, source});
}
inline void AddText(DrawList& list, std::u16string text, Point at, int height,
                    Rgb colour = kWhite) {
  TextOp op;
  op.text = std::move(text);
  op.at = at;
  op.height = height;
  op.colour = colour;
  list.push_back(std::move(op));
}
inline void AddCentredText(DrawList& list, std::u16string text, Rect box, int height,
                           Rgb colour = kWhite) {
  TextOp op;
  op.text = std::move(text);
  op.at = {box.x, box.y};
  op.height = height;
  op.colour = colour;
  op.box = box;
  op.align = TextAlign::kCentre;
  list.push_back(std::move(op));
}
inline void AddFill(DrawList& list, Rect rect, Rgb colour) { list.push_back(FillOp{rect, colour}); }
inline void AddFrame(DrawList& list, HitRect corners, Rgb colour = kWhite) {
  list.push_back(FrameOp{corners, colour});
}

}  // namespace vantor
