/*
 * Turns wire bytes back into values by moving one offset forward through memory the reader does
 * not own. Every read ends in take, which checks the bound and moves the offset; texts, byte runs
 * and lists first read an i32 count that says how much follows. The bytes carry no type marks, so
 * calls must come in the order the values were written. A read that throws may already have moved
 * past its first part, such as the count, so reading cannot simply be resumed after a failure.
 */
#include "core_bridge/wire/wire_reader.h"

#include <QtEndian>

#include <cstring>

#include "core_bridge/wire/failure.h"
#include "core_bridge/wire/utf8.h"

namespace kavro {

namespace {
// The bytes, as messages name them.
QLatin1StringView bytesOf(WireReader::Source source) {
  return source == WireReader::Source::reply ? QLatin1StringView("the reply") : QLatin1StringView("the arguments");
}
}  // namespace

// Compares with the bytes left instead of adding to the offset, so a large `n` cannot overflow the
// sum. A negative `n` would pass the test: callers give a constant or a result of readCount, which
// is not negative. On failure the offset stays where it was.
const uint8_t* WireReader::take(qsizetype n) {
  if (n > size_ - offset_)
    throw RangeFailure(QStringLiteral("Reading %1 bytes at offset %2 runs past the end of %3 (%4 bytes).")
                           .arg(n)
                           .arg(offset_)
                           .arg(bytesOf(source_))
                           .arg(size_));
  const uint8_t* at = data_ + offset_;
  offset_ += n;
  return at;
}

quint8 WireReader::readU8() {
  return *take(1);
}
bool WireReader::readBool() {
  return *take(1) != 0;
}
qint32 WireReader::readI32() {
  // The pointer may lie at any address, as texts of any length come before it; qFromLittleEndian
  // reads from unaligned memory and gives the host's byte order.
  return qFromLittleEndian<qint32>(take(4));
}
quint16 WireReader::readU16() {
  return qFromLittleEndian<quint16>(take(2));
}
quint32 WireReader::readU32() {
  return qFromLittleEndian<quint32>(take(4));
}
qint64 WireReader::readI64() {
  return qFromLittleEndian<qint64>(take(8));
}
quint64 WireReader::readU64() {
  return qFromLittleEndian<quint64>(take(8));
}

double WireReader::readF64() {
  const quint64 bits = readU64();
  double value;
  // Copying the bits keeps the exact double, NaN payloads and negative zero included, without
  // breaking the aliasing rules.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

qint32 WireReader::readCount() {
  // Kept from before the read, so the message points at the count itself and not at what follows
  // it.
  const qsizetype at = offset_;
  const qint32 n = readI32();
  // The limit assumes at least one byte per element: a count of 5 with 3 bytes left fails here.
  // For wider elements it is only a first check, and their own reads find the real end.
  if (n < 0 || n > remaining())
    throw RangeFailure(QStringLiteral("A count of %1 at offset %2 exceeds the %3 bytes left in %4.")
                           .arg(n)
                           .arg(at)
                           .arg(remaining())
                           .arg(bytesOf(source_)));
  return n;
}

QString WireReader::readString() {
  const qint32 n = readCount();
  const qsizetype start = offset_;
  const uint8_t* bytes = take(n);
  QString out;
  const qsizetype bad = utf8::decodeStrict(bytes, n, out);
  // `bad` counts from the start of the text; adding `start` gives the place in the whole buffer.
  if (bad >= 0) throw TextFailure(QStringLiteral("Invalid UTF-8 at offset %1 of %2.").arg(start + bad).arg(bytesOf(source_)));
  if (source_ == Source::arguments) {
    // Checked after decoding, where a NUL is an ordinary valid character. The offset reported is
    // that of the four-byte count before the text.
    if (out.contains(QChar(0)))
      throw TextFailure(QStringLiteral("The text at offset %1 of %2 holds a NUL character.").arg(start - 4).arg(bytesOf(source_)));
  }
  return out;
}

// Copies the bytes, so the result outlives the buffer, unlike that of readBytesView.
QByteArray WireReader::readBytes() {
  const qint32 n = readCount();
  return QByteArray(reinterpret_cast<const char*>(take(n)), n);
}

QByteArrayView WireReader::readBytesView() {
  const qint32 n = readCount();
  return QByteArrayView(reinterpret_cast<const char*>(take(n)), n);
}

qint32 WireReader::readEnum(qint32 valueCount, const char* enumName) {
  const qint32 index = readI32();
  if (index < 0 || index >= valueCount)
    throw RangeFailure(QStringLiteral("Index %1 is outside the %2 values of %3.")
                           .arg(index)
                           .arg(valueCount)
                           .arg(QLatin1String(enumName)));
  return index;
}

namespace {
// An absent value is the presence byte alone, so nothing more is taken. The member pointer picks
// the plain read, which keeps the optional form in step with it.
template <typename T>
std::optional<T> readOptional(WireReader& r, T (WireReader::*read)()) {
  if (!r.readPresence()) return std::nullopt;
  return (r.*read)();
}
}  // namespace

std::optional<bool> WireReader::readOptBool() {
  return readOptional(*this, &WireReader::readBool);
}
std::optional<qint32> WireReader::readOptI32() {
  return readOptional(*this, &WireReader::readI32);
}
std::optional<quint16> WireReader::readOptU16() {
  return readOptional(*this, &WireReader::readU16);
}
std::optional<quint32> WireReader::readOptU32() {
  return readOptional(*this, &WireReader::readU32);
}
std::optional<qint64> WireReader::readOptI64() {
  return readOptional(*this, &WireReader::readI64);
}
std::optional<quint64> WireReader::readOptU64() {
  return readOptional(*this, &WireReader::readU64);
}
std::optional<double> WireReader::readOptF64() {
  return readOptional(*this, &WireReader::readF64);
}
std::optional<QString> WireReader::readOptString() {
  return readOptional(*this, &WireReader::readString);
}
std::optional<QByteArray> WireReader::readOptBytes() {
  return readOptional(*this, &WireReader::readBytes);
}

QStringList WireReader::readStringList() {
  const qint32 n = readCount();
  QStringList out;
  // Each text needs at least its four-byte count, yet the count was checked against single bytes,
  // so it can promise more texts than exist. Reserving at most 64 slots keeps a false count cheap;
  // longer lists grow as texts are really read.
  out.reserve(n < 64 ? n : 64);
  for (qint32 i = 0; i < n; ++i) out.append(readString());
  return out;
}

void throwUnknownUnionTag() {
  throw UnimplementedFailure(QString());
}

}  // namespace kavro
