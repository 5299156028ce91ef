// Bytes, and the blocks laid out byte for byte that the keyboard, the files and
// the editors share: the settings image, the key table, the macro records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace vantor {

using Byte = std::uint8_t;

// The base of a block whose object representation is its file or wire layout
// exactly: it gives the block its byte views. A block is made of single bytes
// and arrays of them only (no padding, alignment 1), which every block checks
// with static_asserts beside its definition.
template <typename Block>
struct ByteLayout {
  auto bytes() {
    static_assert(alignof(Block) == 1 && std::is_trivially_copyable_v<Block>);
    return std::span<Byte, sizeof(Block)>(reinterpret_cast<Byte*>(static_cast<Block*>(this)),
                                          sizeof(Block));
  }
  auto bytes() const {
    static_assert(alignof(Block) == 1 && std::is_trivially_copyable_v<Block>);
    return std::span<const Byte, sizeof(Block)>(
        reinterpret_cast<const Byte*>(static_cast<const Block*>(this)), sizeof(Block));
  }
  bool operator==(const ByteLayout&) const = default;
};

}  // namespace vantor
