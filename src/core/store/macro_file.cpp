/*
 * Loads MacroDefine.bin into a macro table and saves the table back through the data directory's
 * writer. A missing file is created with a zeroed table, while a file that exists but cannot be
 * read is reported and left alone.
 */
#include "store/macro_file.h"

#include "store/atomic_file.h"
#include "store/paths.h"

namespace vantor {

MacroFileLoadResult LoadMacroDefine(const DataDir& dir, MacroTable& table) {
  table = MacroTable{};
  MacroFileLoadResult result;
  const std::filesystem::path path = dir.MacroDefine();
  const Status read = ReadFileInto(path, table.bytes(), &result.bytes_read);
  if (read) return result;

  // Zeroed again, so whatever the failed read left in the table is dropped and the table is all
  // zeros.
  table = MacroTable{};
  if (Exists(path)) {
    result.source = MacroFileSource::kUnreadable;
    result.error = read.error;
    return result;
  }
  const Status written = SaveMacroDefine(dir, table);
  result.source = written ? MacroFileSource::kCreated : MacroFileSource::kCreateFailed;
  result.error = written.error;
  return result;
}

Status SaveMacroDefine(const DataDir& dir, const MacroTable& table) {
  return WriteFileAtomically(dir.MacroDefine(), {table.bytes()}, dir.Writer());
}

}  // namespace vantor
