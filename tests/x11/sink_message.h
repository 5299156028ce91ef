// What a hook's sink received, as the tests of the hook compare it.
#pragma once

#include <ostream>

namespace vantor::x11 {

struct SinkMessage {
  int vk;
  bool release;
  bool operator==(const SinkMessage&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SinkMessage& m) {
  return out << m.vk << (m.release ? " up" : " dn");
}

}  // namespace vantor::x11
