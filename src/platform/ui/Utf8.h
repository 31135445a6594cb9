// UTF-8 decoding for text layout. Broken sequences decode as U+FFFD so bad text shows a
// replacement mark instead of stopping the layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::ui {

constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point at `pos` and advances `pos` past it. Call only while pos < text.size().
char32_t DecodeUtf8(std::string_view text, size_t& pos);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

// Number of code points (broken bytes count one each).
size_t Utf8Length(std::string_view text);

}  // namespace engine::ui
