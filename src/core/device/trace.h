// The trace hook of the device link: every transfer on the command and the
// listener handle, as the host saw it, and the one line format that
// `--trace` files use:
//   <seconds since start, 6 decimals> <cmd|lis> <SET_FEATURE|GET_FEATURE|WRITE|READ|INPUT> <bytes>
// with the bytes as two-digit upper-case hex separated by single spaces
// (HexBytes).
#pragma once

#include <functional>
#include <span>
#include <string>

#include "device/transport.h"
#include "format/text.h"

namespace vantor {

enum class TraceKind : Byte {
  kSetFeature,  // cmd: the 9 bytes sent
  kGetFeature,  // cmd: the 9-byte answer
  kWrite,       // cmd: the 65 bytes written
  kRead,        // cmd: the 65 bytes read
  kInput,       // lis: the 4-byte input report read
};

struct TraceRecord {
  TraceKind kind;
  IoStatus status;               // the transfer's result
  std::span<const Byte> bytes;   // empty for a read that returned nothing usable
};

// Called on the thread that made the transfer (the listener's trace on the
// listener thread): a writer shared by both must lock.
using TraceFn = std::function<void(const TraceRecord&)>;

const char* HandleName(TraceKind kind);  // "cmd" or "lis"
const char* KindName(TraceKind kind);    // "SET_FEATURE", ...
// One trace line without the newline.
std::string FormatTraceLine(double seconds, TraceKind kind, std::span<const Byte> bytes);

}  // namespace vantor
