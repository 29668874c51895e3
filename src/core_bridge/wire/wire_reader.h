#pragma once
// A read cursor over reply bytes (or, in simcore, over call arguments). Every read checks that its
// bytes are there first; counts are checked against the bytes left before anything is allocated, so
// no reply can make this side allocate without bound or read past its end.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace kavro {

class WireReader {
 public:
  // What the bytes are, for messages; arguments also refuse a NUL in a text (a stored text would be
  // cut at it).
  enum class Source { reply, arguments };
  WireReader(const uint8_t* data, qsizetype size, Source source = Source::reply)
      : data_(data), size_(size), source_(source) {}

  quint8 readU8();  // a reply's action byte
  bool readBool();  // any non-zero byte is true
  qint32 readI32();
  quint16 readU16();
  quint32 readU32();
  qint64 readI64();
  quint64 readU64();
  double readF64();
  QString readString();  // strict UTF-8: a bad sequence is a TextFailure, never replaced
  QByteArray readBytes();
  // A byte run, or a string's bytes unchecked, where they lie: valid while the bytes read live.
  QByteArrayView readBytesView();
  // The index of an enum with `valueCount` values; outside them it is a RangeFailure naming `enumName`.
  qint32 readEnum(qint32 valueCount, const char* enumName);
  // A count (list, string, bytes): negative or beyond the bytes left is a RangeFailure.
  qint32 readCount();

  bool readPresence() { return readBool(); }
  std::optional<bool> readOptBool();
  std::optional<qint32> readOptI32();
  std::optional<quint16> readOptU16();
  std::optional<quint32> readOptU32();
  std::optional<qint64> readOptI64();
  std::optional<quint64> readOptU64();
  std::optional<double> readOptF64();
  std::optional<QString> readOptString();
  std::optional<QByteArray> readOptBytes();

  QStringList readStringList();

  template <typename T>
  std::optional<T> readOpt(T (*decode)(WireReader&)) {
    if (!readBool()) return std::nullopt;
    return decode(*this);
  }
  template <typename T>
  QList<T> readList(T (*decode)(WireReader&)) {
    const qint32 n = readCount();
    QList<T> out;
    // The count is only known not to exceed the bytes left; let the list grow with what decodes.
    out.reserve(n < 64 ? n : 64);
    for (qint32 i = 0; i < n; ++i) out.append(decode(*this));
    return out;
  }

  qsizetype offset() const { return offset_; }
  qsizetype remaining() const { return size_ - offset_; }

  // The call argument being read, by its name in the operation: a text in it that cannot be stored is
  // refused naming it. Null outside a call's arguments.
  void setArgument(const char* name) { argument_ = name; }
  const char* argument() const { return argument_; }

 private:
  const uint8_t* take(qsizetype n);

  const uint8_t* data_;
  qsizetype size_;
  qsizetype offset_ = 0;
  Source source_;
  const char* argument_ = nullptr;
};

// A union tag without a variant: decoders of unions end their switch with this.
[[noreturn]] void throwUnknownUnionTag();

}  // namespace kavro
