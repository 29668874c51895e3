#pragma once

#include <QString>

#include <cstdint>

namespace kavro::utf8 {

// Decodes strict UTF-8 into `out`. Returns -1 on success, otherwise the byte offset of the first
// bad sequence (overlong forms, surrogates, values above U+10FFFF, stray or truncated bytes).
qsizetype decodeStrict(const uint8_t* data, qsizetype size, QString& out);

// The UTF-8 of `text`, without making it: its length, or -1 when the text holds an unpaired surrogate
// (which no UTF-8 can carry: refused, never replaced); and the bytes written at `out` (which has room for
// that length) of a text whose length was not -1.
qsizetype encodedSize(QStringView text);
void encode(QStringView text, uint8_t* out);

}  // namespace kavro::utf8
