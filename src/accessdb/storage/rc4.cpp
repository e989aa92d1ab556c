/*
 * Runs RC4 through Nettle's arcfour routines, XORing data in place with a fresh key schedule each
 * call.
 */
#include "accessdb/storage/rc4.h"

#include <nettle/arcfour.h>

namespace vellutab::accessdb {

void Rc4Apply(std::span<const std::uint8_t> key, std::span<std::uint8_t> data) {
  arcfour_ctx context;
  arcfour_set_key(&context, key.size(), key.data());
  arcfour_crypt(&context, data.size(), data.data(), data.data());
}

}  // namespace vellutab::accessdb
