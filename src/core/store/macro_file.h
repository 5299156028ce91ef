// MacroDefine.bin: the saved macro table, 190 records of 894 bytes (169860
// bytes), no header. Reads accept a short file (the table fills as far as the
// file reaches); every write is atomic.
#pragma once

#include <cstddef>
#include <string>

#include "format/macro_record.h"
#include "format/status.h"
#include "store/files.h"

namespace vantor {

enum class MacroFileSource {
  kLoaded,        // the file was read (a short file fills as far as it reaches)
  kCreated,       // it was missing and has been created with the zeroed table
  kCreateFailed,  // it was missing and could not be created; `error` says why
  kUnreadable,    // it exists but cannot be read; the file is left alone
};

struct MacroFileLoadResult {
  MacroFileSource source = MacroFileSource::kLoaded;
  std::size_t bytes_read = 0;
  std::string error;  // one sentence with the system's reason, empty when loaded or created
};

// Zeroes `table`, then reads up to 169860 bytes of MacroDefine.bin into it (a
// longer file is read only that far). A missing file is created with the zeroed
// table; an existing file that cannot be read is never replaced (the program
// then starts without macros). Callers may ignore the result.
MacroFileLoadResult LoadMacroDefine(const DataDir& dir, MacroTable& table);

// MacroDefine.bin := `table` (169860 bytes), atomically.
Status SaveMacroDefine(const DataDir& dir, const MacroTable& table);

}  // namespace vantor
