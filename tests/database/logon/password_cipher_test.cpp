#include "database/logon/password_cipher.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/program_config.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

std::string ErrorText(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.what();
  }
  return "(no error)";
}

struct KnownAnswer {
  const char* key_text;
  std::string password;
  const char* stored;
};

// Stored forms computed independently (MD5 and DES-ECB of a general-purpose tool), so that a
// fault in the key derivation, the padding or the byte order shows here.
const KnownAnswer kKnownAnswers[] = {
    {"abcde", "a", "8f1a5b4acc5b4895"},
    {"abcde", "12345678", "5b42d9ce73eb4f34"},
    {"abcde", "123456789", "5b42d9ce73eb4f3455df6fb58bfe6861"},
    {"abcde", "p\xC3\xA4ssw\xC3\xB6rd", "4a52b795848b78b46c10697d3b50a9b5"},
    {"abcde", "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C",
     "232f472eb21b71ad71811ca94609103f"},
    {"r7Kq!", "a", "a1772e65667ba289"},
    {"r7Kq!", "Kennwort mit Leerzeichen", "f74dbdb4381e6ef22c550685a1d842c6e1912f37f086e183"},
};

TEST(PasswordCipher, KnownAnswersBothWays) {
  for (const KnownAnswer& row : kKnownAnswers) {
    SCOPED_TRACE(row.password);
    EXPECT_EQ(EncryptPassword(row.password, row.key_text), row.stored);
    EXPECT_EQ(DecryptPassword(row.stored, row.key_text), row.password);
    EXPECT_EQ(DecryptPassword(text::UpperCase(row.stored), row.key_text), row.password);
  }
}

// Changing the built-in key text would make every stored password unreadable.
TEST(PasswordCipher, BuiltInKeyTextIsTheDefault) {
  EXPECT_EQ(ProgramConfig().PasswordKey, kBuiltInPasswordKey);
  EXPECT_EQ(EncryptPassword("a"), "a1772e65667ba289");
  EXPECT_EQ(DecryptPassword("a1772e65667ba289"), "a");
}

TEST(PasswordCipher, EmptyAndInnerNul) {
  EXPECT_EQ(EncryptPassword("", "abcde"), "");
  EXPECT_EQ(DecryptPassword("", "abcde"), "");
  const std::string inner_nul("a\0b", 3);
  EXPECT_EQ(DecryptPassword(EncryptPassword(inner_nul, "abcde"), "abcde"), inner_nul);
}

// Older files kept one byte per character: "caf" + byte E9.
TEST(PasswordCipher, OldBytePerCharacterValueReadsAsLatin1) {
  EXPECT_EQ(DecryptPassword("1e4c19370e00af0d", "abcde"), "caf\xC3\xA9");
}

TEST(PasswordCipher, Errors) {
  EXPECT_EQ(ErrorText([] { EncryptPassword(std::string("abc\0", 4), "abcde"); }),
            "Error: the last char is NULL char.");
  for (const char* stored :
       {"8f1a5b4acc5b489g", "8f1a5b4acc5b48 5", "8f1a5b4acc5b489", "8f1a5b4a", "zz"}) {
    SCOPED_TRACE(stored);
    EXPECT_EQ(ErrorText([stored] { DecryptPassword(stored, "abcde"); }), "Error: not a Hex String");
  }
}

// An installation's own key text from config.ini; values written before it was set still read.
TEST(PasswordCipher, ConfiguredKeyTextWithBuiltInFallback) {
  const testing::TempDir dir;
  testing::WriteFile(dir.File("config.ini"), "[Security]\r\nPasswordKey=abcde\r\n");
  ReadConfig(dir.File("config.ini"));
  EXPECT_EQ(ProgramConfig().PasswordKey, "abcde");
  EXPECT_EQ(EncryptPassword("a"), "8f1a5b4acc5b4895");
  EXPECT_EQ(DecryptPassword("8f1a5b4acc5b4895"), "a");
  EXPECT_EQ(DecryptPassword("a1772e65667ba289"), "a");  // written with the built-in key text

  testing::WriteFile(dir.File("config.ini"), "[Security]\r\nPasswordKey=\r\n");
  ReadConfig(dir.File("config.ini"));
  EXPECT_EQ(ProgramConfig().PasswordKey, kBuiltInPasswordKey);
}

}  // namespace
}  // namespace vellutab
