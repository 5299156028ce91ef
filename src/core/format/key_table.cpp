/*
 * Converts record paths to and from UTF-16LE text and writes the default virtual keys into the key
 * records.
 */
#include "format/key_table.h"

#include "format/utf16le.h"

namespace vantor {

std::u16string KeyRecord::Path() const { return ReadUtf16Le(path); }

void KeyRecord::SetPath(std::u16string_view text) { WriteUtf16Le(path, text); }

void SetKeyCodes(KeyTable& key_table, std::span<const Byte, kKeyCount> codes) {
  for (std::size_t key = 0; key < kKeyCount; ++key) key_table.records[key].vk = codes[key];
}

}  // namespace vantor
