#pragma once

#include <string>
#include <string_view>

// The cipher of the passwords kept in session files ("Password", "SSHPassword" of "TargetDB") and
// in the settings store's recent-database list. It obfuscates; it does not protect: the key text
// is shared by every copy of the program unless config.ini names an installation's own
// (TProgramConfig::PasswordKey), so the files holding such passwords are kept owner-only.
//
// Format: the password's UTF-8 bytes, padded with NUL bytes to a multiple of eight, enciphered
// with DES in ECB mode and written as two lower-case hexadecimal digits per byte. The DES key is
// the first eight characters of the upper-case hexadecimal MD5 digest of the first n bytes of the
// key text's UTF-16LE form, n being the key text's length in UTF-16 units.
namespace vellutab {

// The stored form of `password` under the configured key text; empty for an empty password.
// A password ending with a NUL character raises "Error: the last char is NULL char.".
std::string EncryptPassword(std::string_view password);
std::string EncryptPassword(std::string_view password, std::string_view key_text);

// The password a stored form stands for, trailing NUL bytes removed. Bytes that are not UTF-8
// come from older files, which kept one byte per character, and read as such (Latin-1). A
// character that is not a hexadecimal digit, an odd number of digits or a length that is not
// whole eight-byte groups raises "Error: not a Hex String".
//
// The one-argument form uses the configured key text; when that is an installation's own and
// gives no clean text, a value written with the built-in key text is still read.
std::string DecryptPassword(std::string_view stored);
std::string DecryptPassword(std::string_view stored, std::string_view key_text);

}  // namespace vellutab
