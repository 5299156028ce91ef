// Test helper: the operations of one kind in a draw list, in painting order.
#pragma once

#include <variant>
#include <vector>

#include "toolkit/draw_list.h"

namespace vantor {

template <typename Op>
std::vector<Op> OpsOf(const DrawList& list) {
  std::vector<Op> out;
  for (const DrawOp& op : list) {
    if (const Op* o = std::get_if<Op>(&op)) out.push_back(*o);
  }
  return out;
}

}  // namespace vantor
