/*
 * Decodes and checks UTF-8 one code point at a time. The validity check, the repair and the name
 * rule all walk the text through decodeUtf8, which moves `pos` only on success, so a caller that
 * goes on after a failure must step forward itself.
 */
#include "common/utf8.h"

namespace skirmish {

// `pos` must be inside the text, as the first byte is read unchecked. After a failure `cp` may
// hold a partial value.
bool decodeUtf8(std::string_view s, std::size_t& pos, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  int extra = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    cp = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    cp = b0 & 0x1F;
    extra = 1;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    cp = b0 & 0x0F;
    extra = 2;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    cp = b0 & 0x07;
    extra = 3;
    min = 0x10000;
  } else {
    return false;
  }
  if (pos + static_cast<std::size_t>(extra) >= s.size() && extra > 0) return false;
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  // `min` is the smallest value that needs this many bytes: C0 AF decodes to 0x2F, below 0x80, and
  // is refused as overlong.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  pos += static_cast<std::size_t>(extra) + 1;
  return true;
}

bool validUtf8(std::string_view text) {
  char32_t cp = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    if (!decodeUtf8(text, pos, cp)) return false;
  }
  return true;
}

bool isControlChar(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

bool isFormatChar(char32_t cp) {
  return (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2064) ||
         cp == 0xFEFF;
}

bool isWhiteSpaceChar(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

std::string_view cutUtf8(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // text[end] exists because the text is longer than maxBytes. Cutting the bytes 61 C3 A9 at 2
  // lands on A9 and backs up to 1.
  std::size_t end = maxBytes;
  // Back over continuation bytes to the start of the character that would be split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string toValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    char32_t cp = 0;
    if (decodeUtf8(text, pos, cp)) {
      out.append(text.substr(start, pos - start));
    } else {
      out.append("\uFFFD");
      // Stepping a single byte lets decoding pick up at the next valid character. A cut-off E2 82
      // yields two U+FFFD, so the result can outgrow the reserved size.
      ++pos;
    }
  }
  return out;
}

std::string_view nameFault(std::string_view text) {
  bool blank = true;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t cp = 0;
    if (!decodeUtf8(text, pos, cp)) return "is not valid UTF-8 text";
    // Tab and line breaks are white space too, but they are reported as control characters because
    // this test comes first.
    if (isControlChar(cp)) return "contains a control character";
    if (isFormatChar(cp)) return "contains an invisible formatting character";
    blank = blank && isWhiteSpaceChar(cp);
  }
  return blank && !text.empty() ? "is blank" : "";
}

}  // namespace skirmish
