#pragma once
// Writes values in the core's wire format into a growable byte vector whose memory belongs to its
// storage: the core (the front-end's call arguments) or simcore itself (its replies).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace kavro {

class WireWriter {
 public:
  // Where the vector's memory comes from. `grow` returns the resized vector (the old pointer is
  // then invalid); `abandon` takes back a vector that was never finished.
  struct Storage {
    uint8_t* (*grow)(void* context, uint8_t* data, int32_t oldCapacity, int32_t newCapacity);
    void (*abandon)(void* context, uint8_t* data, int32_t capacity);
    void* context;
  };

  // What finishing hands over: the vector now belongs to whoever receives it.
  struct Finished {
    uint8_t* data;
    int32_t capacity;
    int32_t length;
  };

  WireWriter(const Storage& storage, uint8_t* data, int32_t capacity);
  // A writer over malloc'd memory, starting at 8 bytes like a call's vector; what finish() hands
  // over is freed with std::free. For replies built by simcore and for encoding outside a call.
  static WireWriter onHeap(int32_t capacity = 8);
  ~WireWriter();
  WireWriter(WireWriter&& other) noexcept;
  WireWriter(const WireWriter&) = delete;
  WireWriter& operator=(const WireWriter&) = delete;
  WireWriter& operator=(WireWriter&&) = delete;

  // One function per type word. An enum is its index, a union tag an i32.
  void writeU8(quint8 value);  // a reply's action byte
  void writeBool(bool value);
  void writeI32(qint32 value);
  void writeU16(quint16 value);
  void writeU32(quint32 value);
  void writeI64(qint64 value);
  void writeU64(quint64 value);
  void writeF64(double value);
  void writeString(const QString& value);
  void writeBytes(const QByteArray& value);
  void writeEnum(qint32 index) { writeI32(index); }
  // A count of a list, a string or a byte run; fails above the i32 range.
  void writeCount(qsizetype count);

  // `T?`: the presence byte, then the value when present.
  void writePresence(bool present) { writeBool(present); }
  void writeOptBool(const std::optional<bool>& value);
  void writeOptI32(const std::optional<qint32>& value);
  void writeOptU16(const std::optional<quint16>& value);
  void writeOptU32(const std::optional<quint32>& value);
  void writeOptI64(const std::optional<qint64>& value);
  void writeOptU64(const std::optional<quint64>& value);
  void writeOptF64(const std::optional<double>& value);
  void writeOptString(const std::optional<QString>& value);
  void writeOptBytes(const std::optional<QByteArray>& value);

  void writeStringList(const QStringList& values);

  // Options and lists of records (or of anything with an encoder of this shape).
  template <typename T>
  void writeOpt(const std::optional<T>& value, void (*encode)(WireWriter&, const T&)) {
    writeBool(value.has_value());
    if (value) encode(*this, *value);
  }
  template <typename T>
  void writeList(const QList<T>& values, void (*encode)(WireWriter&, const T&)) {
    writeCount(values.size());
    for (const T& v : values) encode(*this, v);
  }

  // Hands the vector over. A second finish is a StateFailure.
  Finished finish();

  int32_t length() const { return length_; }
  int32_t capacity() const { return capacity_; }
  const uint8_t* data() const { return data_; }
  bool finished() const { return finished_; }

  // The call argument being written, by its name in the operation: a text in it that no UTF-8 can carry
  // is refused naming it. Null outside a call's arguments.
  void setArgument(const char* name) { argument_ = name; }
  const char* argument() const { return argument_; }

 private:
  void writeRaw(const void* bytes, int32_t n);
  void ensureOne();
  void ensure(int32_t n);
  void growTo(qint64 newCapacity);
  void checkOpen() const;

  Storage storage_;
  uint8_t* data_;
  int32_t capacity_;
  int32_t length_ = 0;
  bool finished_ = false;
  const char* argument_ = nullptr;
};

}  // namespace kavro
