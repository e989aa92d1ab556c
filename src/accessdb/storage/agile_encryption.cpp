/*
 * Reads, writes and uses the agile encryption description that an encrypted database keeps on page
 * 0. DecodeEncryptionInfo parses the version header and XML into AgileEncryptionInfo, refusing
 * anything it cannot handle, and EncodeEncryptionInfo writes the same structure back.
 * UnlockFileKey checks a password against the encrypted verifier and returns the file key, while
 * MakeAgileEncryption builds a new description and file key for a password. Both password paths
 * share one spun hash and derive a different AES key for each stored value from its block key.
 * AgilePageEncryption then encrypts and decrypts each page after page 0 under the file key, with
 * an IV worked out from that page's number.
 */
#include "accessdb/storage/agile_encryption.h"

#include <algorithm>
#include <string>

#include "accessdb/storage/byte_writer.h"
#include "accessdb/storage/encryption_xml.h"
#include "platform/error.h"
#include "platform/unicode.h"

namespace vellutab::accessdb {

namespace {

using crypto::Bytes;
using crypto::HashAlgorithm;

// Version 4.4 with reserved 0x40 is the only header accepted on reading, and the same values are
// written by EncodeEncryptionInfo.
constexpr std::uint16_t kAgileMajor = 4;
constexpr std::uint16_t kAgileMinor = 4;
constexpr std::uint32_t kAgileReserved = 0x40;
constexpr std::size_t kVersionSize = 8;

constexpr std::string_view kEncryptionNamespace =
    "http://schemas.microsoft.com/office/2006/encryption";
constexpr std::string_view kPasswordEncryptorUri =
    "http://schemas.microsoft.com/office/2006/keyEncryptor/password";
constexpr std::string_view kCertificateEncryptorUri =
    "http://schemas.microsoft.com/office/2006/keyEncryptor/certificate";

// Block keys that tell the three values under the password apart.
constexpr std::uint8_t kVerifierInputBlockKey[] = {0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79};
constexpr std::uint8_t kVerifierValueBlockKey[] = {0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e};
constexpr std::uint8_t kFileKeyBlockKey[] = {0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};

// Spin counts above this are refused by the format's own rules.
constexpr std::uint32_t kMaxSpinCount = 10000000;

// Every refusal in this file goes through here, so callers see a single message form that names
// what is not supported.
[[noreturn]] void Unsupported(const std::string& what) {
  throw Error("The database's encryption cannot be opened: " + what + ".");
}

// Drops any namespace prefix, so "p:encryptedKey" and "encryptedKey" match alike whatever prefix
// the writer chose.
std::string_view LocalName(std::string_view name) {
  std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// A missing attribute is refused rather than given a default, so a damaged description never
// yields a cipher half filled with guesses.
const std::string& Required(const XmlElement& element, std::string_view name) {
  const std::string* value = element.Find(name);
  if (!value) {
    Unsupported("<" + element.name + "> has no " + std::string(name) + " attribute");
  }
  return *value;
}

std::uint32_t Number(const XmlElement& element, std::string_view name) {
  const std::string& text = Required(element, name);
  std::uint64_t value = 0;
  // At most nine digits keeps the value below 2^32 (999,999,999 < 4,294,967,295), so the cast at
  // the end cannot wrap; an empty text or any non-digit fails.
  bool ok = !text.empty() && text.size() <= 9;
  for (char c : text) {
    ok = ok && c >= '0' && c <= '9';
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (!ok) Unsupported(std::string(name) + "=\"" + text + "\" is not a number");
  return static_cast<std::uint32_t>(value);
}

Bytes Base64Value(const XmlElement& element, std::string_view name) {
  try {
    return crypto::Base64Decode(Required(element, name));
  } catch (const Error&) {
    // Decode failures from the base64 reader are reported as an unsupported description instead of
    // a bare base64 error.
    Unsupported(std::string(name) + " is not base64");
  }
}

const char* HashName(HashAlgorithm hash) {
  switch (hash) {
    case HashAlgorithm::kSha1:
      return "SHA1";
    case HashAlgorithm::kSha256:
      return "SHA256";
    case HashAlgorithm::kSha384:
      return "SHA384";
    case HashAlgorithm::kSha512:
      return "SHA512";
  }
  return "";
}

// Each field read here is checked against what the AES code can do, so later steps can trust
// key_bits, block_size, hash and salt.
CipherParameters ReadCipher(const XmlElement& element) {
  CipherParameters cipher;
  if (Required(element, "cipherAlgorithm") != "AES") {
    Unsupported("cipher \"" + Required(element, "cipherAlgorithm") + "\" (only AES is known)");
  }
  if (Required(element, "cipherChaining") != "ChainingModeCBC") {
    Unsupported("chaining \"" + Required(element, "cipherChaining") + "\" (only CBC is known)");
  }
  const std::string& hash = Required(element, "hashAlgorithm");
  // Both spellings of SHA-1 are accepted, but HashName writes back only "SHA1".
  if (hash == "SHA1" || hash == "SHA-1") {
    cipher.hash = HashAlgorithm::kSha1;
  } else if (hash == "SHA256") {
    cipher.hash = HashAlgorithm::kSha256;
  } else if (hash == "SHA384") {
    cipher.hash = HashAlgorithm::kSha384;
  } else if (hash == "SHA512") {
    cipher.hash = HashAlgorithm::kSha512;
  } else {
    Unsupported("hash algorithm \"" + hash + "\"");
  }
  // The declared size must equal the real digest length, for example 64 for SHA512 or 20 for SHA1.
  if (Number(element, "hashSize") != crypto::DigestSize(cipher.hash)) {
    Unsupported("hashSize does not match " + hash);
  }
  cipher.key_bits = Number(element, "keyBits");
  if (cipher.key_bits != 128 && cipher.key_bits != 192 && cipher.key_bits != 256) {
    Unsupported("an AES key of " + std::to_string(cipher.key_bits) + " bits");
  }
  cipher.block_size = Number(element, "blockSize");
  if (cipher.block_size != 16) Unsupported("an AES block size other than 16");
  cipher.salt = Base64Value(element, "saltValue");
  // The salt must not be empty, because it feeds both the password hash and the IV, and its
  // decoded length must match saltSize.
  if (cipher.salt.empty() || cipher.salt.size() != Number(element, "saltSize")) {
    Unsupported("saltSize does not match saltValue");
  }
  return cipher;
}

void CheckEncryptedSize(const Bytes& value, std::size_t at_least, const char* name) {
  // Each encrypted value holds whole 16-byte AES blocks that can contain its plain value: a
  // SHA-512 verifier hash needs at least 64 bytes, and a 256-bit key needs at least 32.
  if (value.size() < at_least || value.size() % 16 != 0) {
    Unsupported(std::string(name) + " has the wrong length");
  }
}

std::string Attribute(std::string_view name, const std::string& value) {
  return " " + std::string(name) + "=\"" + value + "\"";
}

std::string CipherAttributes(const CipherParameters& cipher) {
  return Attribute("saltSize", std::to_string(cipher.salt.size())) +
         Attribute("blockSize", std::to_string(cipher.block_size)) +
         Attribute("keyBits", std::to_string(cipher.key_bits)) +
         Attribute("hashSize", std::to_string(crypto::DigestSize(cipher.hash))) +
         Attribute("cipherAlgorithm", "AES") + Attribute("cipherChaining", "ChainingModeCBC") +
         Attribute("hashAlgorithm", HashName(cipher.hash)) +
         Attribute("saltValue", crypto::Base64Encode(cipher.salt));
}

// The salt as an AES IV: cut to the block size, or padded with 0x36 when shorter.
std::array<std::uint8_t, 16> SaltIv(const CipherParameters& cipher) {
  std::array<std::uint8_t, 16> iv;
  iv.fill(0x36);
  // A 16-byte salt is used as it is; an 8-byte salt fills the first 8 bytes and leaves 8 bytes of
  // 0x36.
  std::copy_n(cipher.salt.begin(), std::min(cipher.salt.size(), iv.size()), iv.begin());
  return iv;
}

// The password's spun hash; the keys of the three values are derived from it.
Bytes SpunPasswordHash(const PasswordKeyEncryptor& encryptor, std::string_view password) {
  // The password is hashed as UTF-16 bytes after the salt, which gives H0; IterateHash then runs
  // the spin-count rounds on it.
  std::string utf16 = unicode::Utf8ToUtf16(password, false);
  std::span<const std::uint8_t> password_bytes(reinterpret_cast<const std::uint8_t*>(utf16.data()),
                                               utf16.size());
  Bytes first = crypto::Hash(encryptor.cipher.hash, {encryptor.cipher.salt, password_bytes});
  return crypto::IterateHash(encryptor.cipher.hash, std::move(first), encryptor.spin_count);
}

Bytes ValueKey(const PasswordKeyEncryptor& encryptor, const Bytes& spun,
               std::span<const std::uint8_t> block_key) {
  // The digest is fitted to the AES key length: SHA-512's 64 bytes are cut to 32 for AES-256, and
  // SHA-1's 20 bytes are padded with 0x36 to 32.
  Bytes key = crypto::Hash(encryptor.cipher.hash, {spun, block_key});
  key.resize(encryptor.cipher.key_bits / 8, 0x36);
  return key;
}

Bytes Decrypt(const PasswordKeyEncryptor& encryptor, const Bytes& spun,
              std::span<const std::uint8_t> block_key, Bytes value) {
  crypto::AesKey key(ValueKey(encryptor, spun, block_key));
  // The CBC pass works on `value` in place, and any block padding stays in the result, so callers
  // trim it to the length they expect.
  key.DecryptCbc(SaltIv(encryptor.cipher), value);
  return value;
}

Bytes Encrypt(const PasswordKeyEncryptor& encryptor, const Bytes& spun,
              std::span<const std::uint8_t> block_key, Bytes value) {
  // Pads with zeros to a multiple of 16: a 20-byte SHA-1 digest becomes 32 bytes, while a 64-byte
  // SHA-512 digest or a 16-byte verifier stays as it is.
  value.resize((value.size() + 15) / 16 * 16, 0);  // whole blocks
  crypto::AesKey key(ValueKey(encryptor, spun, block_key));
  key.EncryptCbc(SaltIv(encryptor.cipher), value);
  return value;
}

}  // namespace

AgileEncryptionInfo DecodeEncryptionInfo(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kVersionSize) Unsupported("its description is missing or cut short");
  std::uint16_t major = GetU16(bytes, 0);
  std::uint16_t minor = GetU16(bytes, 2);
  // The reserved word is built from two little-endian halves, which matches the single PutU32 used
  // when encoding.
  std::uint32_t reserved = GetU16(bytes, 4) | static_cast<std::uint32_t>(GetU16(bytes, 6)) << 16;
  // The older CryptoAPI versions are named on their own so the message explains why the file is
  // refused instead of giving a bare version number.
  if (minor == 2 && major >= 2 && major <= 4) {
    Unsupported(
        "it uses the older CryptoAPI (RC4 or AES) encryption of Access 2007; only the agile "
        "encryption of Access 2010 and later is supported");
  }
  if (major != kAgileMajor || minor != kAgileMinor || reserved != kAgileReserved) {
    Unsupported("encryption version " + std::to_string(major) + "." + std::to_string(minor) +
                " is not known");
  }
  std::string_view xml(reinterpret_cast<const char*>(bytes.data()) + kVersionSize,
                       bytes.size() - kVersionSize);
  std::vector<XmlElement> elements = ReadXmlElements(xml);

  const XmlElement& root = elements.front();
  const std::string* xmlns = root.Find("xmlns");
  if (root.name != "encryption" || !xmlns || *xmlns != kEncryptionNamespace) {
    Unsupported("its description is not an agile <encryption> element");
  }
  const XmlElement* key_data = nullptr;
  const XmlElement* encrypted_key = nullptr;
  bool certificate = false;
  // A flat list of elements with depths is scanned: keyData must sit directly under the root, and
  // the password's encryptedKey must be the element that comes right after its depth-2
  // keyEncryptor.
  for (std::size_t i = 1; i < elements.size(); ++i) {
    const XmlElement& element = elements[i];
    if (element.depth == 1 && element.name == "keyData") {
      if (key_data) Unsupported("<keyData> appears twice");
      key_data = &element;
    }
    if (element.depth == 2 && element.name == "keyEncryptor") {
      const std::string& uri = Required(element, "uri");
      // Other encryptors are passed over; a certificate encryptor is only noted so that the error
      // can say the file has no password encryptor.
      if (uri == kCertificateEncryptorUri) certificate = true;
      if (uri != kPasswordEncryptorUri) continue;
      // The password's encrypted key is the keyEncryptor's child.
      if (i + 1 < elements.size() && elements[i + 1].depth == 3 &&
          LocalName(elements[i + 1].name) == "encryptedKey") {
        if (encrypted_key) Unsupported("two password key encryptors");
        encrypted_key = &elements[i + 1];
      }
    }
  }
  if (!key_data) Unsupported("<keyData> is missing");
  if (!encrypted_key) {
    Unsupported(certificate ? "it is encrypted for a certificate, not with a password"
                            : "the password key encryptor is missing");
  }

  AgileEncryptionInfo info;
  info.key_data = ReadCipher(*key_data);
  PasswordKeyEncryptor& password = info.password;
  password.cipher = ReadCipher(*encrypted_key);
  password.spin_count = Number(*encrypted_key, "spinCount");
  // The limit keeps the password hash from running an unbounded number of rounds on a damaged or
  // hostile count.
  if (password.spin_count > kMaxSpinCount) Unsupported("the spin count is above 10,000,000");
  password.encrypted_verifier_hash_input =
      Base64Value(*encrypted_key, "encryptedVerifierHashInput");
  password.encrypted_verifier_hash_value =
      Base64Value(*encrypted_key, "encryptedVerifierHashValue");
  password.encrypted_key_value = Base64Value(*encrypted_key, "encryptedKeyValue");
  // These sizes are checked before any use, so the resizes in UnlockFileKey only trim padding and
  // never grow a value.
  CheckEncryptedSize(password.encrypted_verifier_hash_input, password.cipher.salt.size(),
                     "encryptedVerifierHashInput");
  CheckEncryptedSize(password.encrypted_verifier_hash_value,
                     crypto::DigestSize(password.cipher.hash), "encryptedVerifierHashValue");
  CheckEncryptedSize(password.encrypted_key_value, info.key_data.key_bits / 8, "encryptedKeyValue");
  return info;
}

std::vector<std::uint8_t> EncodeEncryptionInfo(const AgileEncryptionInfo& info) {
  const PasswordKeyEncryptor& password = info.password;
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  // Declaring the "p" prefix is what lets the p:encryptedKey element below parse back, and
  // LocalName strips that prefix again on reading.
  xml += "<encryption" + Attribute("xmlns", std::string(kEncryptionNamespace)) +
         Attribute("xmlns:p", std::string(kPasswordEncryptorUri)) +
         Attribute("xmlns:c", std::string(kCertificateEncryptorUri)) + ">";
  xml += "<keyData" + CipherAttributes(info.key_data) + "/>";
  xml +=
      "<keyEncryptors><keyEncryptor" + Attribute("uri", std::string(kPasswordEncryptorUri)) + ">";
  xml += "<p:encryptedKey" + Attribute("spinCount", std::to_string(password.spin_count)) +
         CipherAttributes(password.cipher) +
         Attribute("encryptedVerifierHashInput",
                   crypto::Base64Encode(password.encrypted_verifier_hash_input)) +
         Attribute("encryptedVerifierHashValue",
                   crypto::Base64Encode(password.encrypted_verifier_hash_value)) +
         Attribute("encryptedKeyValue", crypto::Base64Encode(password.encrypted_key_value)) + "/>";
  xml += "</keyEncryptor></keyEncryptors></encryption>";

  // The layout is an 8-byte version header followed by the XML with no terminator; the caller
  // stores the 2-byte length before it.
  std::vector<std::uint8_t> bytes(kVersionSize + xml.size());
  PutU16(bytes, 0, kAgileMajor);
  PutU16(bytes, 2, kAgileMinor);
  PutU32(bytes, 4, kAgileReserved);
  std::copy(xml.begin(), xml.end(), bytes.begin() + kVersionSize);
  return bytes;
}

std::optional<Bytes> UnlockFileKey(const AgileEncryptionInfo& info, std::string_view password) {
  const PasswordKeyEncryptor& encryptor = info.password;
  Bytes spun = SpunPasswordHash(encryptor, password);
  Bytes verifier =
      Decrypt(encryptor, spun, kVerifierInputBlockKey, encryptor.encrypted_verifier_hash_input);
  // After decryption the verifier is trimmed back to the salt length and its hash is trimmed to
  // the digest length, which removes block padding before the two are compared.
  verifier.resize(encryptor.cipher.salt.size());
  Bytes expected =
      Decrypt(encryptor, spun, kVerifierValueBlockKey, encryptor.encrypted_verifier_hash_value);
  expected.resize(crypto::DigestSize(encryptor.cipher.hash));
  // When the password is wrong, the decrypted values are garbage and the hash does not match, so
  // the result is nothing rather than a wrong key.
  if (crypto::Hash(encryptor.cipher.hash, {verifier}) != expected) return std::nullopt;
  Bytes key = Decrypt(encryptor, spun, kFileKeyBlockKey, encryptor.encrypted_key_value);
  // The stored key is cut to the keyData key length, for example 32 bytes for AES-256.
  key.resize(info.key_data.key_bits / 8);
  return key;
}

NewAgileEncryption MakeAgileEncryption(std::string_view password, std::uint32_t spin_count) {
  constexpr std::size_t kSaltSize = 16;
  NewAgileEncryption made;
  AgileEncryptionInfo& info = made.info;
  // key_bits, hash and block size keep the CipherParameters defaults, AES-256 with SHA-512, for
  // both ciphers.
  info.key_data.salt = crypto::RandomBytes(kSaltSize);
  PasswordKeyEncryptor& encryptor = info.password;
  encryptor.cipher.salt = crypto::RandomBytes(kSaltSize);
  encryptor.spin_count = spin_count;
  made.file_key = crypto::RandomBytes(info.key_data.key_bits / 8);

  // The encryptor's salt must already be set at this point, because the spun hash and every SaltIv
  // call below depend on it.
  Bytes spun = SpunPasswordHash(encryptor, password);
  Bytes verifier = crypto::RandomBytes(kSaltSize);
  encryptor.encrypted_verifier_hash_input =
      Encrypt(encryptor, spun, kVerifierInputBlockKey, verifier);
  encryptor.encrypted_verifier_hash_value = Encrypt(
      encryptor, spun, kVerifierValueBlockKey, crypto::Hash(encryptor.cipher.hash, {verifier}));
  encryptor.encrypted_key_value = Encrypt(encryptor, spun, kFileKeyBlockKey, made.file_key);
  return made;
}

AgilePageEncryption::AgilePageEncryption(const CipherParameters& key_data,
                                         std::span<const std::uint8_t> file_key,
                                         std::uint32_t database_key)
    : hash_(key_data.hash), salt_(key_data.salt), database_key_(database_key), key_(file_key) {}

std::array<std::uint8_t, 16> AgilePageEncryption::PageIv(PageNumber number) const {
  // For example, a database key of 0x10 and page 3 give block 0x13, so the bytes 13 00 00 00 are
  // hashed after the keyData salt and the first 16 bytes of the digest become the IV.
  std::uint32_t block = database_key_ ^ number;
  const std::uint8_t block_key[4] = {
      static_cast<std::uint8_t>(block), static_cast<std::uint8_t>(block >> 8),
      static_cast<std::uint8_t>(block >> 16), static_cast<std::uint8_t>(block >> 24)};
  Bytes digest = crypto::Hash(hash_, {salt_, block_key});
  std::array<std::uint8_t, 16> iv;
  std::copy_n(digest.begin(), iv.size(), iv.begin());
  return iv;
}

void AgilePageEncryption::Decode(PageNumber number, std::span<std::uint8_t> bytes) const {
  // Page 0 is left as it is here, so its masking has to be handled elsewhere; Encode skips it the
  // same way, which keeps the two symmetric.
  if (number == 0) return;  // the header page is only masked
  // Each page is chained on its own from its own IV, so any page can be read or written without
  // touching its neighbours.
  key_.DecryptCbc(PageIv(number), bytes);
}

void AgilePageEncryption::Encode(PageNumber number, std::span<std::uint8_t> bytes) const {
  if (number == 0) return;
  key_.EncryptCbc(PageIv(number), bytes);
}

}  // namespace vellutab::accessdb
