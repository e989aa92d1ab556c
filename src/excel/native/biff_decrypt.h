#pragma once

// RC4 encryption of BIFF8 streams ("[MS-XLS] 2.2.10 Encryption" with the key derivation of
// "[MS-OFFCRYPTO] 2.3.6 Office Binary Document RC4 Encryption").
//
// FILEPASS body for RC4:
//   offset  size  meaning
//   0       2     wEncryptionType: 0 XOR obfuscation, 1 RC4
//   2       2     vMajor: 1 for RC4, 2 to 4 for RC4 CryptoAPI
//   4       2     vMinor: 1 for RC4, 2 for RC4 CryptoAPI
//   6       16    salt
//   22      16    encrypted verifier
//   38      16    encrypted verifier hash (MD5 of the verifier)
// Every record body after FILEPASS is encrypted, record headers are not. The key stream restarts
// every 1024 bytes of stream position with a key derived for that block number; the bodies of
// BOF, FILEPASS, INTERFACEHDR, FILELOCK, USREXCL, RRDINFO and RRDHEAD and the first four bytes of
// BOUNDSHEET bodies stay plain but still use up key stream.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vellutab {

// The password Excel uses for workbooks protected without a user password.
inline constexpr char kDefaultWorkbookPassword[] = "VelvetSweatshop";

// Decrypts the stream in place from `start` (the first record after FILEPASS) when the FILEPASS
// body is RC4 and the default password fits. Raises Error "EUnknown type of encryption" for other
// kinds and "EFile is encrypted, password is missing." when the default password does not fit.
void DecryptBiffStream(std::span<const std::uint8_t> filepass_body,
                       std::vector<std::uint8_t>& stream, std::size_t start);

}  // namespace vellutab
