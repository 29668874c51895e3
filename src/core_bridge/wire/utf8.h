#pragma once

#include <QString>

#include <cstdint>

namespace kavro::utf8 {

// Decodes strict UTF-8 into `out`. Returns -1 on success, otherwise the byte offset of the first
// bad sequence (overlong forms, surrogates, values above U+10FFFF, stray or truncated bytes).
qsizetype decodeStrict(const uint8_t* data, qsizetype size, QString& out);

}  // namespace kavro::utf8
