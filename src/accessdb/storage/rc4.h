#pragma once

#include <cstdint>
#include <span>

namespace vellutab::accessdb {

// XORs `data` in place with the RC4 key stream of `key` (1..256 bytes). Jet uses RC4 both for the
// fixed page-0 mask and for "encoded" pages.
void Rc4Apply(std::span<const std::uint8_t> key, std::span<std::uint8_t> data);

}  // namespace vellutab::accessdb
