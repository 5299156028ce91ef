/*
 * Converts a key record's stored path field to and from UTF-16 text through the store's UTF-16LE
 * helpers.
 */
#include "keys/key_table.h"

#include "store/utf16le.h"

namespace vantor {

std::u16string KeyRecord::Path() const { return ReadUtf16Le(path); }

void KeyRecord::SetPath(std::u16string_view text) { WriteUtf16Le(path, text); }

}  // namespace vantor
