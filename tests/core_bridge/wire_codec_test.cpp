// The codec against literal bytes written from the wire tables: a round trip alone would pass a
// mistake made the same way on both sides.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "test_support/fake_core.h"
#include "core_bridge/native_library.h"
#include "core_bridge/wire/bounds.h"
#include "core_bridge/wire/failure.h"
#include "core_bridge/wire/wire_reader.h"
#include "core_bridge/wire/wire_writer.h"

namespace kavro {
namespace {

// Pins the wire format byte by byte, first for writing and then for reading, and checks how the
// writer's buffer grows, ends and is reused. Writers come from a binding over a fake core that
// records each creation and resize, while readers run over byte arrays decoded from hex by this
// function. Numbers are little-endian, texts, byte blocks and lists start with a four-byte count,
// and optional values start with a presence byte. The failing cases matter as much: bad counts,
// short input and malformed text must raise a typed failure and never give a partial value.
QByteArray hex(const char* h) {
  return QByteArray::fromHex(h);
}

// The binding is built from the fake, so fake has to be declared first.
class WireWriterTest : public ::testing::Test {
 protected:
  std::shared_ptr<test::FakeCore> fake = std::make_shared<test::FakeCore>();
  NativeBinding binding{fake};

  // Runs one encoding step on a new writer and copies the bytes out before the writer is dropped.
  // The writer is never finished, so its vector goes back to the binding.
  QByteArray written(const std::function<void(WireWriter&)>& write) {
    WireWriter w = binding.newWriter();
    write(w);
    return QByteArray(reinterpret_cast<const char*>(w.data()), w.length());
  }
};

// A minimal record for the list and option helpers. It takes five bytes on the wire, four for a
// and one for b, with no padding, unlike the struct in memory.
struct Pair {
  qint32 a;
  bool b;
};
void encodePair(WireWriter& w, const Pair& p) {
  w.writeI32(p.a);
  w.writeBool(p.b);
}
// Fields carry no names or tags on the wire, so they must be read in the order encodePair wrote
// them.
Pair decodePair(WireReader& r) {
  const qint32 a = r.readI32();
  return {a, r.readBool()};
}

struct WriteCase {
  const char* name;
  std::function<void(WireWriter&)> write;
  const char* bytes;
};

class WireWriteBytes : public WireWriterTest, public ::testing::WithParamInterface<WriteCase> {};

// Both sides are compared as hex so that a failure prints readable bytes.
TEST_P(WireWriteBytes, WritesTheTableBytes) {
  EXPECT_EQ(written(GetParam().write).toHex(), hex(GetParam().bytes).toHex());
}

// The signed rows show two's complement, low byte first: -150 is 6a followed by seven ff. String
// counts are in UTF-8 bytes and not characters, so "aé" has a count of 3. A present empty string
// is 01 and a zero count, which keeps it apart from the single 00 of an absent one.
INSTANTIATE_TEST_SUITE_P(
    TypeWords, WireWriteBytes,
    ::testing::Values(
        WriteCase{"BoolTrue", [](WireWriter& w) { w.writeBool(true); }, "01"},
        WriteCase{"BoolFalse", [](WireWriter& w) { w.writeBool(false); }, "00"},
        WriteCase{"I32Negative", [](WireWriter& w) { w.writeI32(-2); }, "feffffff"},
        WriteCase{"U32SameStoreAsI32",
                  [](WireWriter& w) {
                    // The same value as unsigned and signed must give the same four bytes twice.
                    w.writeU32(7);
                    w.writeI32(7);
                  },
                  "0700000007000000"},
        WriteCase{"U16", [](WireWriter& w) { w.writeU16(0x1234); }, "3412"},
        WriteCase{"U32High", [](WireWriter& w) { w.writeU32(0xDEADBEEF); }, "efbeadde"},
        WriteCase{"I64Money", [](WireWriter& w) { w.writeI64(-150); }, "6affffffffffffff"},
        WriteCase{"U64AboveSignedRange", [](WireWriter& w) { w.writeU64(0x8000000000000005ULL); },
                  "0500000000000080"},
        WriteCase{"F64", [](WireWriter& w) { w.writeF64(0.15); }, "333333333333c33f"},
        WriteCase{"StringUtf8", [](WireWriter& w) { w.writeString(QStringLiteral("a\u00e9")); },
                  "0300000061c3a9"},
        WriteCase{"StringArabic", [](WireWriter& w) { w.writeString(QStringLiteral("\u0634")); },
                  "02000000d8b4"},
        WriteCase{"StringFourBytesFromAPair", [](WireWriter& w) { w.writeString(QStringView(u"\U0001F600").toString()); },
                  "04000000f09f9880"},
        WriteCase{"Bytes", [](WireWriter& w) { w.writeBytes(hex("00ff1b")); }, "0300000000ff1b"},
        WriteCase{"Enum", [](WireWriter& w) { w.writeEnum(2); }, "02000000"},
        WriteCase{"AbsentOption", [](WireWriter& w) { w.writeOptString(std::nullopt); }, "00"},
        WriteCase{"PresentEmptyString", [](WireWriter& w) { w.writeOptString(QString()); }, "0100000000"},
        WriteCase{"PresentI64", [](WireWriter& w) { w.writeOptI64(1); }, "010100000000000000"},
        WriteCase{"PresentU16", [](WireWriter& w) { w.writeOptU16(8080); }, "01901f"},
        WriteCase{"EmptyList", [](WireWriter& w) { w.writeStringList({}); }, "00000000"},
        WriteCase{"StringList",
                  [](WireWriter& w) {
                    // The list count 2 comes first, then each text with its own count: 1 and 61,
                    // then 2 and 62 63.
                    w.writeStringList({QStringLiteral("a"), QStringLiteral("bc")});
                  },
                  "02000000010000006102000000"
                  "6263"},
        WriteCase{"RecordList",
                  [](WireWriter& w) {
                    // Records follow one another with no length or mark between them, so a reader
                    // relies on the item decoder to find where the next one begins.
                    w.writeList<Pair>({{1, true}, {-1, false}}, &encodePair);
                  },
                  "02000000"
                  "0100000001"
                  "ffffffff00"},
        WriteCase{"RecordOption",
                  [](WireWriter& w) {
                    w.writeOpt<Pair>(Pair{3, true}, &encodePair);
                  },
                  "01"
                  "0300000001"}),
    [](const auto& info) { return std::string(info.param.name); });

// A text with an unpaired surrogate has no UTF-8: refused in the core's words for a text it cannot
// take, with nothing written (never a silent '?').
TEST_F(WireWriterTest, ALoneSurrogateIsRefusedAndNothingWritten) {
  // Covers the ways a surrogate can lack its partner: a high one before a letter, a low one alone,
  // a high one at the very end, and a pair in the wrong order.
  const QString texts[] = {QString(QChar(0xD83D)) + QLatin1Char('a'), QString(QChar(0xDE00)),
                           QLatin1String("ab") + QChar(0xD83D), QString(QChar(0xDE00)) + QChar(0xD83D)};
  for (const QString& text : texts) {
    const QByteArray bytes = written([&](WireWriter& w) {
      // A marker written before the refused text. Only this 07 may remain, so the writer must not
      // leave behind a count or the part of the text before the bad unit, such as the "ab" of the
      // third case.
      w.writeU8(7);
      try {
        w.writeString(text);
        ADD_FAILURE() << "written";
      } catch (const TextFailure& failure) {
        EXPECT_EQ(failure.message(), QString::fromLatin1(kTextRefused));
      }
    });
    EXPECT_EQ(bytes.toHex(), QByteArray("07"));
  }
}

// A text longer than the vector's room is written whole, as toUtf8 gives it, after whatever came before.
TEST_F(WireWriterTest, ALongTextGrowsTheVectorAndMatchesToUtf8) {
  QString text;
  // Each round adds characters of 1, 2, 2 and 4 UTF-8 bytes, so 300 rounds give 2700 bytes from
  // 1500 UTF-16 units. A size taken from the string's length would be too small.
  for (int i = 0; i < 300; ++i) text += QStringView(u"k\u00e9\u0634\U0001F600").toString();
  const QByteArray bytes = written([&](WireWriter& w) {
    w.writeU8(7);
    w.writeString(text);
    // This byte lands directly behind the text only if the writer moved on by the real UTF-8
    // length.
    w.writeU8(9);
  });
  const QByteArray utf8 = text.toUtf8();
  ASSERT_EQ(bytes.size(), 1 + 4 + utf8.size() + 1);
  qint32 count = 0;
  // Copied because the count starts at offset 1, where it is not aligned for a direct read.
  std::memcpy(&count, bytes.constData() + 1, 4);
  EXPECT_EQ(count, utf8.size());
  EXPECT_EQ(bytes.mid(5, utf8.size()), utf8);
  EXPECT_EQ(bytes.front(), 7);
  EXPECT_EQ(bytes.back(), 9);
}

// Follows the capacity through each way of growing. The eight-byte write already grows when it
// would exactly reach the capacity, while a one-byte write grows only when the vector is full. The
// new capacity is the larger of the needed size and twice the old one. The exact steps are checked
// because the fake sees each of them as a resize request.
TEST_F(WireWriterTest, GrowsByTheRule) {
  WireWriter w = binding.newWriter();
  EXPECT_EQ(fake->createdCapacities, QList<int32_t>{8});
  w.writeU64(42);  // the handle: 0 + 8 reaches the capacity of 8
  EXPECT_EQ(w.capacity(), 16);
  for (int i = 0; i < 8; ++i) w.writeBool(true);  // fills to 16 without growing
  EXPECT_EQ(w.capacity(), 16);
  w.writeBool(false);  // one byte into a full vector doubles it
  EXPECT_EQ(w.capacity(), 32);
  w.writeBytes(QByteArray(40, 'x'));  // 4 fit; 21 + 40 needs more than twice: max(61, 64)
  EXPECT_EQ(w.capacity(), 64);
  w.writeBytes(QByteArray(100, 'y'));  // 61 + 4 -> 128, then 65 + 100 -> 256
  EXPECT_EQ(w.capacity(), 256);
  // The sum of all writes: 8 + 8 + 1, then 4 + 40, then 4 + 100.
  EXPECT_EQ(w.length(), 165);
  const QList<std::pair<int32_t, int32_t>> expected{{8, 16}, {16, 32}, {32, 64}, {64, 128}, {128, 256}};
  EXPECT_EQ(fake->resizes, expected);
  // The first and last bytes show that the contents survived five resizes.
  EXPECT_EQ(w.data()[0], 42);
  EXPECT_EQ(w.data()[164], 'y');
}

TEST_F(WireWriterTest, FinishesOnce) {
  WireWriter w = binding.newWriter();
  w.writeI32(5);
  // Finishing hands over the length and capacity and ends the writer: both a second finish and any
  // later write are refused.
  const WireWriter::Finished f = w.finish();
  EXPECT_EQ(f.length, 4);
  EXPECT_EQ(f.capacity, 8);
  try {
    w.finish();
    FAIL() << "second finish accepted";
  } catch (const StateFailure& e) {
    EXPECT_EQ(e.message(), QStringLiteral("A byte vector must not be finished more than once."));
  }
  EXPECT_THROW(w.writeBool(true), StateFailure);
}

TEST_F(WireWriterTest, UnfinishedVectorIsReusedNotLeaked) {
  {
    WireWriter w = binding.newWriter();
    // With the count this is 24 bytes, more than the first capacity of 8, so the vector that is
    // kept has already been resized.
    w.writeBytes(QByteArray(20, 'z'));
  }  // dropped unfinished, as when encoding fails
  // Still one live vector after the writer is gone: it is kept for the next writer, not freed.
  EXPECT_EQ(fake->liveVectors(), 1);
  WireWriter next = binding.newWriter();
  EXPECT_EQ(fake->createdCapacities.size(), 1);  // the kept vector, no new one
  // The next writer starts at length zero, so nothing of the dropped content can get into its
  // message.
  EXPECT_EQ(next.length(), 0);
}

// ---- reading ----

WireReader readerOver(const QByteArray& bytes) {
  // The reader gets a pointer into the array, so callers keep the bytes in a named local while
  // they read.
  return WireReader(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
}

TEST(WireReader, ReadsTypeWordsFromTableBytes) {
  const QByteArray bytes =
      hex("02"                // bool: any non-zero byte is true
          "00"                // bool false
          "feffffff"          // i32 -2
          "3412"              // u16
          "efbeadde"          // u32
          "6affffffffffffff"  // i64 -150
          "feffffffffffffff"  // u64 2^64 - 2
          "333333333333c33f"  // f64 0.15
          "0300000061c3a9"    // String "aé"
          "0300000000ff1b"    // bytes
          "00"                // absent option
          "0100000000"        // present empty String
          "02000000"
          "0100000001"
          "ffffffff00");  // List<Pair>
  // One reader goes through everything in sequence, so a read that takes too many or too few bytes
  // upsets all the values after it.
  WireReader r = readerOver(bytes);
  EXPECT_TRUE(r.readBool());
  EXPECT_FALSE(r.readBool());
  EXPECT_EQ(r.readI32(), -2);
  EXPECT_EQ(r.readU16(), 0x1234);
  EXPECT_EQ(r.readU32(), 0xDEADBEEFu);
  EXPECT_EQ(r.readI64(), -150);
  EXPECT_EQ(r.readU64(), std::numeric_limits<quint64>::max() - 1);
  EXPECT_EQ(r.readF64(), 0.15);
  EXPECT_EQ(r.readString(), QStringLiteral("a\u00e9"));
  EXPECT_EQ(r.readBytes(), hex("00ff1b"));
  EXPECT_EQ(r.readOptString(), std::nullopt);
  EXPECT_EQ(r.readOptString(), std::optional<QString>(QString()));
  const QList<Pair> pairs = r.readList(&decodePair);
  ASSERT_EQ(pairs.size(), 2);
  EXPECT_EQ(pairs[1].a, -1);
  EXPECT_FALSE(pairs[1].b);
  // Nothing may be left over, which also checks the size of the last read.
  EXPECT_EQ(r.remaining(), 0);
}

struct RangeCase {
  const char* name;
  const char* bytes;
  std::function<void(WireReader&)> read;
};

class WireReadRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(WireReadRange, FailsWithARangeFailure) {
  const QByteArray bytes = hex(GetParam().bytes);
  WireReader r = readerOver(bytes);
  EXPECT_THROW(GetParam().read(r), RangeFailure);
}

// Counts are taken as untrusted. ffffffff is -1 and must be refused as a negative count, and
// ffffff7f is 2147483647, far more than the bytes that follow. Three strings need at least twelve
// bytes for their own counts, but only four are left. ListItemsRunOut announces two pairs and
// holds the five bytes of one, so the failure comes on the second. An enumeration of 3 values
// accepts 0 to 2, so index 3 is the first one outside.
INSTANTIATE_TEST_SUITE_P(
    Reads, WireReadRange,
    ::testing::Values(
        RangeCase{"EmptyBool", "", [](WireReader& r) { r.readBool(); }},
        RangeCase{"ShortI32", "010203", [](WireReader& r) { r.readI32(); }},
        RangeCase{"ShortU64", "01020304050607", [](WireReader& r) { r.readU64(); }},
        RangeCase{"StringCountBeyondReply", "0500000061", [](WireReader& r) { r.readString(); }},
        RangeCase{"StringNegativeCount", "ffffffff", [](WireReader& r) { r.readString(); }},
        RangeCase{"BytesHugeCount", "ffffff7f00", [](WireReader& r) { r.readBytes(); }},
        RangeCase{"ListHugeCount", "ffffff7f", [](WireReader& r) { r.readList(&decodePair); }},
        RangeCase{"StringListCountBeyondReply", "0300000000000000",
                  [](WireReader& r) { r.readStringList(); }},
        RangeCase{"ListItemsRunOut", "020000000100000001", [](WireReader& r) { r.readList(&decodePair); }},
        RangeCase{"PresentOptionWithoutValue", "01", [](WireReader& r) { r.readOptI64(); }},
        RangeCase{"EnumIndexPastValues", "03000000", [](WireReader& r) { r.readEnum(3, "Kind"); }},
        RangeCase{"EnumIndexNegative", "ffffffff", [](WireReader& r) { r.readEnum(3, "Kind"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WireReader, EnumFailureNamesTheEnum) {
  const QByteArray bytes = hex("05000000");
  WireReader r = readerOver(bytes);
  try {
    // The number of values is also the first bad index, since the valid ones are 0 to 4.
    r.readEnum(5, "AppRoute");
    FAIL();
  } catch (const RangeFailure& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Index 5 is outside the 5 values of AppRoute."));
  }
}

TEST(WireReader, UnknownUnionTagIsUnimplementedWithEmptyMessage) {
  try {
    throwUnknownUnionTag();
  } catch (const UnimplementedFailure& e) {
    EXPECT_TRUE(e.message().isEmpty());
  }
}

struct Utf8Case {
  const char* name;
  const char* bytes;     // the text's bytes, without the count
  const char16_t* text;  // null: must fail
};

class StrictUtf8 : public ::testing::TestWithParam<Utf8Case> {};

// Puts the count in front of the raw bytes, so that the text's content is the only thing that can
// be wrong. Bad text is a FormatFailure, unlike the RangeFailure of a bad count.
TEST_P(StrictUtf8, DecodesOrFailsWithoutReplacement) {
  const QByteArray text = hex(GetParam().bytes);
  QByteArray bytes(4, '\0');
  const qint32 n = static_cast<qint32>(text.size());
  std::memcpy(bytes.data(), &n, 4);
  bytes += text;
  WireReader r = readerOver(bytes);
  if (GetParam().text == nullptr) {
    EXPECT_THROW(r.readString(), FormatFailure);
  } else {
    EXPECT_EQ(r.readString(), QStringView(GetParam().text).toString());  // fromUtf16 would drop a BOM
  }
}

// The failing rows are ones a lenient decoder would replace or let through. c0af and e080af are
// longer spellings of "/", which has to be the single byte 2f. eda080 would be the surrogate
// U+D800, and f4908080 is U+110000, one past the highest scalar in the row that passes. In
// TruncatedFour a valid "A" comes before the cut character, and the whole text is still refused. A
// byte order mark is ordinary content and must stay.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrictUtf8,
    ::testing::Values(
        Utf8Case{"Ascii", "4b6176726f", u"Kavro"}, Utf8Case{"TwoBytes", "c3a9", u"\u00e9"},
        Utf8Case{"ThreeBytes", "e282ac", u"\u20ac"}, Utf8Case{"FourBytes", "f09f9880", u"\U0001F600"},
        Utf8Case{"ByteOrderMarkKept", "efbbbf41", u"\uFEFFA"},
        Utf8Case{"HighestScalar", "f48fbfbf", u"\U0010FFFF"}, Utf8Case{"OverlongTwo", "c0af", nullptr},
        Utf8Case{"OverlongThree", "e080af", nullptr}, Utf8Case{"OverlongFour", "f0808080", nullptr},
        Utf8Case{"Surrogate", "eda080", nullptr}, Utf8Case{"AboveUnicode", "f4908080", nullptr},
        Utf8Case{"TruncatedThree", "e282", nullptr}, Utf8Case{"TruncatedFour", "41f09f98", nullptr},
        Utf8Case{"LoneContinuation", "80", nullptr}, Utf8Case{"BadContinuation", "c341", nullptr},
        Utf8Case{"InvalidByte", "ff", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro
