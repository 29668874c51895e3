/*
 * Appends values as little-endian bytes to a vector that grows through its storage's callbacks.
 * Numbers and byte runs pass through writeRaw, single bytes take a shorter path, and texts are
 * encoded in place; each makes room before it stores anything. Optional values and lists are built
 * from these writes, so their layout follows from them. The writer owns the vector until finish
 * hands it over; if that never happens, the destructor gives it back through `abandon`.
 */
#include "core_bridge/wire/wire_writer.h"

#include <QtEndian>

#include <cstdlib>
#include <cstring>
#include <new>
#include <limits>
#include <utility>

#include "core_bridge/wire/bounds.h"
#include "core_bridge/wire/failure.h"
#include "core_bridge/wire/utf8.h"

namespace kavro {

namespace {

// Capacity and length are int32_t here and in the storage callbacks, so this is the most a vector
// can hold. It is kept as qint64 so that sums and doublings can be compared with it before
// narrowing.
constexpr qint64 kMaxCapacity = std::numeric_limits<int32_t>::max();

uint8_t* heapGrow(void*, uint8_t* data, int32_t, int32_t newCapacity) {
  auto* grown = static_cast<uint8_t*>(std::realloc(data, static_cast<size_t>(newCapacity)));
  // A failed realloc leaves the old block valid. As this throws before growTo assigns anything,
  // the writer still holds that block and its destructor frees it.
  if (grown == nullptr) throw std::bad_alloc();
  return grown;
}

void heapFree(void*, uint8_t* data, int32_t) {
  std::free(data);
}

}  // namespace

WireWriter WireWriter::onHeap(int32_t capacity) {
  // malloc(0) may return null, which would look like exhausted memory below.
  if (capacity < 1) capacity = 1;
  auto* data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)));
  if (data == nullptr) throw std::bad_alloc();
  return WireWriter(Storage{&heapGrow, &heapFree, nullptr}, data, capacity);
}

// Takes over a vector that is already allocated; it must be one that this storage's `grow` and
// `abandon` can handle.
WireWriter::WireWriter(const Storage& storage, uint8_t* data, int32_t capacity)
    : storage_(storage), data_(data), capacity_(capacity) {}

// The source is left marked as finished, so its destructor gives nothing back and a write or
// finish on it throws. Without that, two writers would release the same vector.
WireWriter::WireWriter(WireWriter&& other) noexcept
    : storage_(other.storage_),
      data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      length_(std::exchange(other.length_, 0)),
      finished_(std::exchange(other.finished_, true)),
      argument_(other.argument_) {}

WireWriter::~WireWriter() {
  if (!finished_ && data_ != nullptr && storage_.abandon != nullptr)
    storage_.abandon(storage_.context, data_, capacity_);
}

void WireWriter::checkOpen() const {
  if (finished_)
    throw StateFailure(QStringLiteral("A byte vector must not be written after it was finished."));
}

void WireWriter::growTo(qint64 newCapacity) {
  // Both callers have made sure that what they need fits, so this trims only the doubling: from
  // 1,500,000,000 the doubled 3,000,000,000 becomes 2,147,483,647.
  if (newCapacity > kMaxCapacity) newCapacity = kMaxCapacity;
  // The vector may move here, so no pointer into it may be kept across a write. The capacity is
  // updated after the call, and stays true if `grow` throws.
  data_ = storage_.grow(storage_.context, data_, capacity_, static_cast<int32_t>(newCapacity));
  capacity_ = static_cast<int32_t>(newCapacity);
}

// A one-byte write grows when the vector is full.
void WireWriter::ensureOne() {
  checkOpen();
  if (length_ == capacity_) {
    if (capacity_ == kMaxCapacity)
      throw RangeFailure(QStringLiteral("A byte vector cannot grow beyond %1 bytes.").arg(kMaxCapacity));
    // Doubling a capacity of 0 would give 0 again, hence the minimum of 1.
    growTo(qMax<qint64>(qint64(capacity_) * 2, 1));
  }
}

// A wider write grows when it would reach the capacity, to the larger of what it needs and twice
// the capacity.
void WireWriter::ensure(int32_t n) {
  checkOpen();
  // Added in 64 bits, since the sum of two int32_t values could overflow before the limit is
  // checked.
  const qint64 needed = qint64(length_) + n;
  if (needed > kMaxCapacity)
    throw RangeFailure(QStringLiteral("A byte vector cannot grow beyond %1 bytes.").arg(kMaxCapacity));
  // An exact fit grows too: at capacity 8 and length 4, a four-byte write needs 8 and moves to 16,
  // while single bytes fill all 8 first.
  if (needed >= capacity_) growTo(qMax(needed, qint64(capacity_) * 2));
}

void WireWriter::writeRaw(const void* bytes, int32_t n) {
  // An empty run leaves the vector alone and skips the check for a finished one; writeBytes has
  // already met that check when writing its count.
  if (n == 0) return;
  ensure(n);
  std::memcpy(data_ + length_, bytes, static_cast<size_t>(n));
  length_ += n;
}

void WireWriter::writeU8(quint8 value) {
  ensureOne();
  data_[length_++] = value;
}

void WireWriter::writeBool(bool value) {
  writeU8(value ? 1 : 0);
}

// Numbers of one width share one store, so an i32 and a u32 of the same value give the same bytes.
void WireWriter::writeI32(qint32 value) {
  // The cast keeps the bits of a negative value: -1 is written as FF FF FF FF.
  writeU32(static_cast<quint32>(value));
}
void WireWriter::writeI64(qint64 value) {
  writeU64(static_cast<quint64>(value));
}

void WireWriter::writeU16(quint16 value) {
  uint8_t scratch[2];
  qToLittleEndian(value, scratch);
  writeRaw(scratch, 2);
}

void WireWriter::writeU32(quint32 value) {
  uint8_t scratch[4];
  qToLittleEndian(value, scratch);
  writeRaw(scratch, 4);
}

void WireWriter::writeU64(quint64 value) {
  uint8_t scratch[8];
  qToLittleEndian(value, scratch);
  writeRaw(scratch, 8);
}

void WireWriter::writeF64(double value) {
  quint64 bits;
  std::memcpy(&bits, &value, sizeof bits);
  writeU64(bits);
}

void WireWriter::writeCount(qsizetype count) {
  if (count < 0 || count > kMaxCapacity)
    throw RangeFailure(QStringLiteral("A count of %1 does not fit the wire's i32.").arg(count));
  writeI32(static_cast<qint32>(count));
}

void WireWriter::writeString(const QString& value) {
  // Encoded straight into the vector, with no UTF-8 copy made on the way.
  const qsizetype size = utf8::encodedSize(value);
  // Thrown before the count is written, so a refused text leaves nothing of itself in the vector.
  if (size < 0) throw TextFailure(QString::fromLatin1(kTextRefused));
  writeCount(size);
  if (size == 0) return;
  // The cast cannot cut the size, because writeCount has refused larger ones. `data_` is read
  // after this call, as growing may have moved the vector.
  ensure(static_cast<int32_t>(size));
  utf8::encode(value, data_ + length_);
  length_ += static_cast<int32_t>(size);
}

void WireWriter::writeBytes(const QByteArray& value) {
  writeCount(value.size());
  writeRaw(value.constData(), static_cast<int32_t>(value.size()));
}

namespace {
// `Arg` is deduced apart from `T` because some writes take a value and others a const reference. A
// present i32 of 5 gives 01 05 00 00 00, an absent one the single byte 00.
template <typename T, typename Arg>
void writeOptional(WireWriter& w, const std::optional<T>& value, void (WireWriter::*write)(Arg)) {
  w.writePresence(value.has_value());
  if (value) (w.*write)(*value);
}
}  // namespace

void WireWriter::writeOptBool(const std::optional<bool>& value) {
  writeOptional(*this, value, &WireWriter::writeBool);
}
void WireWriter::writeOptI32(const std::optional<qint32>& value) {
  writeOptional(*this, value, &WireWriter::writeI32);
}
void WireWriter::writeOptU16(const std::optional<quint16>& value) {
  writeOptional(*this, value, &WireWriter::writeU16);
}
void WireWriter::writeOptU32(const std::optional<quint32>& value) {
  writeOptional(*this, value, &WireWriter::writeU32);
}
void WireWriter::writeOptI64(const std::optional<qint64>& value) {
  writeOptional(*this, value, &WireWriter::writeI64);
}
void WireWriter::writeOptU64(const std::optional<quint64>& value) {
  writeOptional(*this, value, &WireWriter::writeU64);
}
void WireWriter::writeOptF64(const std::optional<double>& value) {
  writeOptional(*this, value, &WireWriter::writeF64);
}
void WireWriter::writeOptString(const std::optional<QString>& value) {
  writeOptional(*this, value, &WireWriter::writeString);
}
void WireWriter::writeOptBytes(const std::optional<QByteArray>& value) {
  writeOptional(*this, value, &WireWriter::writeBytes);
}

void WireWriter::writeStringList(const QStringList& values) {
  // Each text carries its own count after that of the list: "a" and an empty text give 4 + 5 + 4 =
  // 13 bytes.
  writeCount(values.size());
  for (const QString& v : values) writeString(v);
}

WireWriter::Finished WireWriter::finish() {
  if (finished_) throw StateFailure(QStringLiteral("A byte vector must not be finished more than once."));
  // From here the destructor leaves the memory alone and the receiver must release it. The
  // accessors still show the old pointer and sizes, but the vector is no longer the writer's.
  finished_ = true;
  return {data_, capacity_, length_};
}

}  // namespace kavro
