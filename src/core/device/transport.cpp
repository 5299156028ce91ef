#include "device/transport.h"

namespace vantor {

const char* ToString(IoStatus status) {
  switch (status) {
    case IoStatus::kOk: return "ok";
    case IoStatus::kTimeout: return "no answer in time";
    case IoStatus::kShort: return "short report";
    case IoStatus::kFailed: return "I/O error";
    case IoStatus::kNotOpen: return "not open";
  }
  return "unknown";
}

}  // namespace vantor
