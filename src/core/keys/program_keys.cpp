#include "keys/program_keys.h"

namespace vantor {

SplitPath SplitAtLastSlash(const std::u16string& path) {
  const std::size_t slash = path.rfind(u'/');
  if (slash == std::u16string::npos) return {path, {}};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

ProgramKeyOutcome RunProgramKeyAction(const KeyTable& table, Byte code, Launcher& launcher) {
  for (const KeyRecord& record : table.records) {
    if (!IsProgramKind(static_cast<AssignKind>(record.kind)) || record.vk != code) continue;
    const SplitPath split = SplitAtLastSlash(record.Path());
    // An empty path, a path without a folder or one that ends in '/' names no
    // file: opening "nothing" in a folder would fail anyway, so skip the call.
    if (split.file.empty()) return ProgramKeyOutcome::kNoTarget;
    return launcher.Open(split.file, split.directory).ok ? ProgramKeyOutcome::kStarted
                                                              : ProgramKeyOutcome::kLaunchFailed;
  }
  return ProgramKeyOutcome::kNoRecord;
}

}  // namespace vantor
