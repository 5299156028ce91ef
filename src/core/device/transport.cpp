/*
 * Turns a transfer outcome into text for messages.
 */
#include "device/transport.h"

#include "format/status.h"

namespace vantor {

const char* ToString(IoStatus status) {
  switch (status.kind()) {
    case IoStatus::kOk: return "ok";
    case IoStatus::kTimeout: return "no answer in time";
    case IoStatus::kShort: return "short report";
    case IoStatus::kFailed: return "I/O error";
    case IoStatus::kNotOpen: return "not open";
  }
  return "unknown";
}

std::string Reason(IoStatus status) {
  // A timeout has errnum 0 and yields "no answer in time"; any nonzero errnum replaces the kind's
  // text with the system's.
  return status.errnum() != 0 ? ErrorText(status.errnum()) : std::string(ToString(status));
}

}  // namespace vantor
