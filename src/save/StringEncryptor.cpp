/*
 * Scrambles text under a key and turns it back. Encrypting derives two seeds from the key, runs a
 * forward and then a backward pass over a copy of the bytes, and encodes the result as base64url;
 * decrypting decodes and undoes the passes in the opposite order with the same seeds. The named
 * variants differ only in the key they take from save_keys. Stored text can be read back only
 * while the constants, the alphabet and the pass order stay as they are.
 */
#include "save/StringEncryptor.h"

#include <array>
#include <cstdint>

#include "save/SaveKeys.h"

namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// The starting hash is a parameter so that a second hash of the same text can begin elsewhere.
// Bytes are taken as unsigned, so the result does not depend on whether char is signed.
uint64_t Fnv1a(std::string_view text, uint64_t hash = kFnvOffset) {
  for (const char c : text) {
    hash ^= static_cast<uint8_t>(c);
    hash *= kFnvPrime;
  }
  return hash;
}

// SplitMix64's finaliser: every input bit reaches every output bit.
uint64_t Mix(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

struct Seeds {
  uint64_t forward;
  uint64_t backward;
};

// The backward seed rehashes the key from a start that depends on the first hash, so the two
// passes run on different keystreams.
Seeds SeedsFor(std::string_view key) {
  const uint64_t hash = Fnv1a(key);
  return {Mix(hash ^ 0x243F6A8885A308D3ull), Mix(Fnv1a(key, Mix(hash)) ^ 0x13198A2E03707344ull)};
}

// One keyed pass over the bytes in place. The keystream advances on the scrambled byte, so a change
// in one byte changes every byte after it (in the pass's direction).
void Pass(std::string& bytes, uint64_t seed, bool backward, bool unscramble) {
  uint64_t state = seed;
  const size_t n = bytes.size();
  for (size_t j = 0; j < n; ++j) {
    // The backward pass visits the last byte first: for three bytes the order is 2, 1, 0.
    const size_t i = backward ? n - 1 - j : j;
    const auto in = static_cast<uint8_t>(bytes[i]);
    const auto out = static_cast<uint8_t>(in ^ static_cast<uint8_t>(Mix(state) >> 24));
    // The state must advance on the scrambled byte in both modes. That byte is the output when
    // scrambling and the input when unscrambling, so both runs see the same keystream and the XOR
    // cancels out.
    const uint8_t scrambled = unscramble ? in : out;
    bytes[i] = static_cast<char>(out);
    state = state * 6364136223846793005ull + 1442695040888963407ull + scrambled;
  }
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Maps a byte to its position in kAlphabet, 'A' to 0 and '_' to 63; -1 marks a character outside
// the alphabet.
constexpr std::array<int8_t, 256> MakeReverse() {
  std::array<int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr std::array<int8_t, 256> kReverse = MakeReverse();

std::string ToBase64Url(const std::string& bytes) {
  std::string out;
  // The exact length without padding, rounded up: 1 byte needs 2 characters, 2 need 3, and 3 need
  // 4.
  out.reserve((bytes.size() * 4 + 2) / 3);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16 |
                       static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8 |
                       static_cast<uint8_t>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const size_t rest = bytes.size() - i;
  // One leftover byte fills two characters and leaves four zero bits in the last; two leftover
  // bytes fill three and leave two zero bits. FromBase64Url checks those bits.
  if (rest == 1) {
    const uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
  } else if (rest == 2) {
    const uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16 |
                       static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

// Strict: foreign characters, an impossible length or stray low bits in the last character all
// mean the text was not written by ToBase64Url.
std::optional<std::string> FromBase64Url(std::string_view text) {
  // A single leftover character carries 6 bits, too few for a byte; the encoder leaves 0, 2 or 3.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (const char c : text) {
    const int8_t v = kReverse[static_cast<uint8_t>(c)];
    if (v < 0) return std::nullopt;
    // Old bits may shift out at the top of the unsigned accumulator; only the lowest bits, at most
    // 12, are still needed.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  // "QQ" leaves the four bits 0000 and decodes to "A"; "QR" leaves 0001 and is rejected, so each
  // byte string has just one accepted spelling.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return std::nullopt;
  return out;
}

}  // namespace

std::string StringEncryptor::Encrypt(std::string_view text, std::string_view key) {
  const Seeds seeds = SeedsFor(key);
  std::string bytes(text);
  Pass(bytes, seeds.forward, false, false);
  Pass(bytes, seeds.backward, true, false);
  return ToBase64Url(bytes);
}

// Returns nullopt only when the decoding fails; well-formed text gives a result whatever the key.
// The backward pass ran last in Encrypt, so it is undone first.
std::optional<std::string> StringEncryptor::Decrypt(std::string_view scrambled, std::string_view key) {
  auto bytes = FromBase64Url(scrambled);
  if (!bytes) return std::nullopt;
  const Seeds seeds = SeedsFor(key);
  Pass(*bytes, seeds.backward, true, true);
  Pass(*bytes, seeds.forward, false, true);
  return bytes;
}

std::string StringEncryptor::EncryptStr(std::string_view text) { return Encrypt(text, save_keys::kPrimary); }

std::string StringEncryptor::DecryptStr(std::string_view scrambled) {
  return TryDecryptStr(scrambled).value_or(std::string());
}

std::string StringEncryptor::EncryptStrControl(std::string_view text) {
  return Encrypt(text, save_keys::kControl);
}

std::string StringEncryptor::DecryptStrControl(std::string_view scrambled) {
  return TryDecryptStrControl(scrambled).value_or(std::string());
}

std::optional<std::string> StringEncryptor::TryDecryptStr(std::string_view scrambled) {
  return Decrypt(scrambled, save_keys::kPrimary);
}

std::optional<std::string> StringEncryptor::TryDecryptStrControl(std::string_view scrambled) {
  return Decrypt(scrambled, save_keys::kControl);
}
