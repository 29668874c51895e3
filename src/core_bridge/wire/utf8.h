#pragma once

#include <QString>

#include <cstdint>

namespace kavro::utf8 {

// Decodes strict UTF-8 into `out`. Returns -1 on success, otherwise the byte offset of the first
// bad sequence (overlong forms, surrogates, values above U+10FFFF, stray or truncated bytes).
qsizetype decodeStrict(const uint8_t* data, qsizetype size, QString& out);

// The UTF-8 of `text` exactly as QString::toUtf8 gives it (an unpaired surrogate becomes '?'), without
// making it: its length, and the bytes written at `out` (which has room for that length).
qsizetype encodedSize(QStringView text);
void encode(QStringView text, uint8_t* out);

}  // namespace kavro::utf8
