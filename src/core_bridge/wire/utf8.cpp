#include "core_bridge/wire/utf8.h"

namespace kavro::utf8 {

qsizetype decodeStrict(const uint8_t* data, qsizetype size, QString& out) {
  // At most one UTF-16 unit per byte: an ASCII byte gives one, two to four bytes give one or two.
  out.resize(size);
  char16_t* dst = reinterpret_cast<char16_t*>(out.data());
  qsizetype written = 0;
  qsizetype i = 0;
  while (i < size) {
    const uint8_t b0 = data[i];
    if (b0 < 0x80) {
      dst[written++] = b0;
      ++i;
      continue;
    }
    int extra;
    char32_t cp;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      extra = 1;
      cp = b0 & 0x1F;
      min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      extra = 2;
      cp = b0 & 0x0F;
      min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      extra = 3;
      cp = b0 & 0x07;
      min = 0x10000;
    } else {
      return i;  // a continuation byte, C0/C1 (always overlong) or F5..FF
    }
    if (size - i <= extra) return i;  // truncated
    for (int k = 1; k <= extra; ++k) {
      const uint8_t b = data[i + k];
      if ((b & 0xC0) != 0x80) return i;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      dst[written++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      dst[written++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      dst[written++] = static_cast<char16_t>(cp);
    }
    i += extra + 1;
  }
  out.resize(written);
  return -1;
}

}  // namespace kavro::utf8
