/*
 * Builds trace lines: the record kind picks the handle and kind labels, which are joined with the
 * elapsed seconds and the hex bytes.
 */
#include "device/trace.h"

#include <cstdio>

namespace vantor {

const char* HandleName(TraceKind kind) { return kind == TraceKind::kInput ? "lis" : "cmd"; }

const char* KindName(TraceKind kind) {
  switch (kind) {
    case TraceKind::kSetFeature: return "SET_FEATURE";
    case TraceKind::kGetFeature: return "GET_FEATURE";
    case TraceKind::kWrite: return "WRITE";
    case TraceKind::kRead: return "READ";
    case TraceKind::kInput: return "INPUT";
  }
  return "?";
}

std::string FormatTraceLine(double seconds, TraceKind kind, std::span<const Byte> bytes) {
  char head[64];
  std::snprintf(head, sizeof head, "%.6f %s %s", seconds, HandleName(kind), KindName(kind));
  std::string line = head;
  // Empty bytes leave no trailing space, as in "1.250000 cmd READ".
  if (!bytes.empty()) line += ' ' + HexBytes(bytes);
  return line;
}

}  // namespace vantor
