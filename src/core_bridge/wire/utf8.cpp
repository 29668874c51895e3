/*
 * Converts between UTF-8 bytes and UTF-16 text, refusing whatever has no exact counterpart instead
 * of replacing it. Decoding makes one pass into a buffer sized for the worst case, then trims it.
 * Encoding takes two passes: encodedSize measures and checks the text, then encode writes into
 * room the caller has made. Both passes must sort characters into the same lengths, because encode
 * checks no bounds.
 */
#include "core_bridge/wire/utf8.h"

namespace kavro::utf8 {

qsizetype decodeStrict(const uint8_t* data, qsizetype size, QString& out) {
  // At most one UTF-16 unit per byte: an ASCII byte gives one, two to four bytes give one or two.
  out.resize(size);
  // The output is written through a raw pointer, so `out` must not be resized again before the
  // loop ends. After a failure it still has its full first length and holds no usable text.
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
    // The lead byte and its `extra` followers must all be there: with two bytes left, a three-byte
    // form has 2 <= 2 and stops here, before the loop below could read past the end.
    if (size - i <= extra) return i;  // truncated
    for (int k = 1; k <= extra; ++k) {
      const uint8_t b = data[i + k];
      if ((b & 0xC0) != 0x80) return i;
      cp = (cp << 6) | (b & 0x3F);
    }
    // The bit pattern alone lets some bad values through: E0 80 80 gives 0, below the minimum
    // 0x800 (overlong); ED A0 80 gives the surrogate D800; F4 90 80 80 gives 0x110000.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
    if (cp >= 0x10000) {
      // For U+1F600 the rest is 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten,
      // 0x200, give DE00.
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

namespace {

bool isHigh(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

qsizetype encodedSize(QStringView text) {
  const char16_t* src = text.utf16();
  const qsizetype n = text.size();
  qsizetype size = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = src[i];
    if (u < 0x80) {
      size += 1;
    } else if (u < 0x800) {
      size += 2;
    } else if (isHigh(u) && i + 1 < n && isLow(src[i + 1])) {
      // A pair is one character of four bytes. The low half is skipped here, or the next round
      // would take it for an unpaired one.
      size += 4;
      ++i;
    } else if (isHigh(u) || isLow(u)) {
      return -1;
    } else {
      size += 3;
    }
  }
  return size;
}

// The branches mirror encodedSize; a change to one needs the same change in the other, or the
// bytes written no longer match the room made.
void encode(QStringView text, uint8_t* out) {
  const char16_t* src = text.utf16();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = src[i];
    if (u < 0x80) {
      *out++ = uint8_t(u);
    } else if (u < 0x800) {
      *out++ = uint8_t(0xC0 | (u >> 6));
      *out++ = uint8_t(0x80 | (u & 0x3F));
    } else if (isHigh(u) && i + 1 < n && isLow(src[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80. The `++i`
      // inside the expression also steps past the low half.
      const char32_t cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(src[++i]) - 0xDC00);
      *out++ = uint8_t(0xF0 | (cp >> 18));
      *out++ = uint8_t(0x80 | ((cp >> 12) & 0x3F));
      *out++ = uint8_t(0x80 | ((cp >> 6) & 0x3F));
      *out++ = uint8_t(0x80 | (cp & 0x3F));
    } else {
      *out++ = uint8_t(0xE0 | (u >> 12));
      *out++ = uint8_t(0x80 | ((u >> 6) & 0x3F));
      *out++ = uint8_t(0x80 | (u & 0x3F));
    }
  }
}

}  // namespace kavro::utf8
