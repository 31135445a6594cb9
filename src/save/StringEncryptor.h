// Scrambles the text the save store writes, so that neither keys nor values can be read or edited
// by hand. Deterministic (scrambled keys are looked up again later) and exactly reversible; the
// scrambled text uses only the 64 characters A–Z a–z 0–9 '-' '_', safe as a store key and value.
//
// The cipher runs two keyed passes with ciphertext feedback over the bytes, one forward and one
// backward, so every output character depends on the whole input; the result is base64url without
// padding. It is a tamper deterrent, not cryptography: the control entry is what detects edits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class StringEncryptor {
 public:
  // Primary key.
  static std::string EncryptStr(std::string_view text);
  static std::string DecryptStr(std::string_view scrambled);  // empty when malformed
  // Control key.
  static std::string EncryptStrControl(std::string_view text);
  static std::string DecryptStrControl(std::string_view scrambled);  // empty when malformed

  // As the Decrypt pair, but tell a malformed text (not base64url) apart from an empty one.
  static std::optional<std::string> TryDecryptStr(std::string_view scrambled);
  static std::optional<std::string> TryDecryptStrControl(std::string_view scrambled);

  // The cipher with an explicit key, for tests and tools.
  static std::string Encrypt(std::string_view text, std::string_view key);
  static std::optional<std::string> Decrypt(std::string_view scrambled, std::string_view key);
};
