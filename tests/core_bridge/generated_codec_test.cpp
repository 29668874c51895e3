// The generated records, enumerations and unions with their codecs: literal bytes for the cases
// that pin the wire, and a sweep over every declared type for what must hold for all of them.
#include <gtest/gtest.h>

#include <QSet>

#include <map>
#include <set>

#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/codec/cart.h"
#include "core_bridge/generated/codec/error.h"
#include "core_bridge/generated/codec/routes.h"
#include "core_bridge/generated/codec/staff_pool.h"
#include "core_bridge/generated/codec/types.h"
#include "core_bridge/wire/failure.h"
#include "test_support/wire_shapes.h"

namespace kavro {
namespace {

// Little-endian bytes, written out as the tables give them.
struct Bytes {
  QByteArray data;
  Bytes& u8(quint8 v) {
    data.append(char(v));
    return *this;
  }
  // Appends the lowest n bytes of v, lowest first, and returns itself so that calls chain in wire
  // order: le(409, 2) gives 0x99 0x01.
  Bytes& le(quint64 v, int n) {
    for (int i = 0; i < n; ++i) data.append(char((v >> (8 * i)) & 0xff));
    return *this;
  }
  // Going through quint32 keeps the two's complement bits, so -1 becomes four 0xff bytes, which
  // the route test needs for its index below the range.
  Bytes& i32(qint32 v) { return le(quint32(v), 4); }
  Bytes& u16(quint16 v) { return le(v, 2); }
  Bytes& i64(qint64 v) { return le(quint64(v), 8); }
  // The length goes first as an i32 and counts UTF-8 bytes, not characters: "pässword" has 8
  // characters but is written with length 9.
  Bytes& str(const QByteArray& utf8) {
    i32(qint32(utf8.size()));
    data.append(utf8);
    return *this;
  }
};

// Hands the reader a bare pointer into the array, so callers keep the array in a named variable
// while they read and do not pass a temporary.
WireReader readerOf(const QByteArray& bytes) {
  return WireReader(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
}

// Runs one generated encoder into a fresh heap writer, then copies out the bytes written; the
// QByteArray owns its copy, so the result outlives the writer.
template <typename T>
QByteArray encoded(void (*encode)(WireWriter&, const T&), const T& value) {
  WireWriter w = WireWriter::onHeap();
  encode(w, value);
  return QByteArray(reinterpret_cast<const char*>(w.data()), w.length());
}

TEST(GeneratedKavroError, DecodesEachVariantWithItsTextForm) {
  struct Case {
    const char* name;
    QByteArray bytes;
    KavroError::Tag tag;
    QString text;
  };
  // Rows stand in tag order, 0 to 6, and the check after the loop picks the server row by its
  // position, so a row inserted before it would break that index.
  const Case cases[] = {
      {"offline", Bytes().i32(0).str("no route").data, KavroError::Tag::offline,
       "KavroError.offline(detail: no route)"},
      {"unauthenticated", Bytes().i32(1).str("expired").data, KavroError::Tag::unauthenticated,
       "KavroError.unauthenticated(detail: expired)"},
      {"forbidden", Bytes().i32(2).str("REFUND").str("refund").data, KavroError::Tag::forbidden,
       "KavroError.forbidden(resource: REFUND, action: refund)"},
      {"validation", Bytes().i32(3).str("opening_float").str("too low").data, KavroError::Tag::validation,
       "KavroError.validation(field: opening_float, detail: too low)"},
      {"server", Bytes().i32(4).u16(409).str("X").str("Y").data, KavroError::Tag::server,
       "KavroError.server(status: 409, code: X, detail: Y)"},
      {"transient", Bytes().i32(5).str("timeout").data, KavroError::Tag::transient,
       "KavroError.transient(detail: timeout)"},
      {"internal", Bytes().i32(6).str("bug").data, KavroError::Tag::internal,
       "KavroError.internal(detail: bug)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WireReader r = readerOf(c.bytes);
    const KavroError error = codec::decodeKavroError(r);
    // A decoder that read one field too few would leave bytes here, even if the tag came out
    // right.
    EXPECT_EQ(r.remaining(), 0);
    EXPECT_EQ(error.tag(), c.tag);
    EXPECT_EQ(error.toString(), c.text);
    EXPECT_EQ(error.message(), c.text) << "the failure's message is the text form";
    // Encoding the decoded error must give back the input, which ties the encoder's field order
    // and widths, such as the u16 status, to the decoder's.
    EXPECT_EQ(encoded(&codec::encodeKavroError, error), c.bytes);
  }
  WireReader r = readerOf(cases[4].bytes);
  const KavroError server = codec::decodeKavroError(r);
  // ASSERT ends the test here, so the lines below do not read through a null pointer.
  ASSERT_NE(server.asServer(), nullptr);
  EXPECT_EQ(server.asServer()->status, 409);
  EXPECT_EQ(server.asServer()->code, QStringLiteral("X"));
}

TEST(GeneratedKavroError, UnknownTagIsUnimplementedWithAnEmptyMessage) {
  // Tag 7 is one past the last known variant, internal at 6. The string after it keeps the input
  // from simply ending at the tag.
  const QByteArray bytes = Bytes().i32(7).str("x").data;
  WireReader r = readerOf(bytes);
  // Caught by hand because the message is inspected too; an exception of another type leaves the
  // test body and gtest reports it as a failure.
  try {
    codec::decodeKavroError(r);
    FAIL() << "tag 7 decoded";
  } catch (const UnimplementedFailure& failure) {
    EXPECT_TRUE(failure.message().isEmpty());
  }
}

TEST(GeneratedKavroError, RaisedAsABridgeFailure) {
  const QByteArray bytes = Bytes().i32(5).str("later").data;
  WireReader r = readerOf(bytes);
  // Tag 5 is transient. The decoded error is thrown instead of returned, and EXPECT_THROW also
  // accepts a type derived from BridgeException.
  EXPECT_THROW(codec::raiseKavroError(r), BridgeException);
}

TEST(GeneratedKavroError, EqualityAndHashFollowVariantAndFields) {
  const auto a = KavroError::offline(QStringLiteral("down"));
  const auto b = KavroError::offline(QStringLiteral("down"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(qHash(a), qHash(b));
  // The text is the same and the variant differs, so the tag has to take part in the comparison;
  // the next check does the same for the text.
  EXPECT_NE(a, KavroError::internal(QStringLiteral("down")));
  EXPECT_NE(a, KavroError::offline(QStringLiteral("up")));
  EXPECT_NE(KavroError::server(409, QStringLiteral("c"), QStringLiteral("d")),
            KavroError::server(500, QStringLiteral("c"), QStringLiteral("d")));
  // Three are inserted and two remain: a and b are equal and hash alike, while internal("down")
  // stays apart by its variant.
  const QSet<KavroError> set{a, b, KavroError::internal(QStringLiteral("down"))};
  EXPECT_EQ(set.size(), 2);
}

TEST(GeneratedRecords, DeviceSetupLoginRequestBytes) {
  const LoginRequest request({.mode = LoginMode::email,
                              .email = QStringLiteral("manager@example.com"),
                              .password = QStringLiteral("pässword")});
  // An optional field is one presence byte, followed by the value if that byte is 1; mode has no
  // such byte. The three absent fields sit between mode and email in wire order.
  const QByteArray expected = Bytes()
                                  .i32(1)  // mode: email
                                  .u8(0)
                                  .u8(0)
                                  .u8(0)  // displayName, pin, branchId absent
                                  .u8(1)
                                  .str("manager@example.com")
                                  .u8(1)
                                  .str("p\xc3\xa4ssword")
                                  .u8(0)  // the spare item, always absent
                                  .data;
  EXPECT_EQ(encoded(&codec::encodeLoginRequest, request), expected);
}

TEST(GeneratedRecords, AnAlwaysAbsentItemThatArrivesPresentIsRefused) {
  // Mode 0, displayName absent, pin "1234", then branchId, email and password absent. The two
  // inputs below therefore differ in nothing but the spare item at the end.
  const QByteArray head = Bytes().i32(0).u8(0).u8(1).str("1234").u8(0).u8(0).u8(0).data;
  const QByteArray absent = head + QByteArray(1, '\0');
  WireReader ok = readerOf(absent);
  EXPECT_NO_THROW(codec::decodeLoginRequest(ok));
  const QByteArray present = head + Bytes().u8(1).str("x").data;
  WireReader refused = readerOf(present);
  EXPECT_THROW(codec::decodeLoginRequest(refused), FormatFailure);
}

TEST(GeneratedRecords, StaffDrinkInputSendsItsAbsentItemBeforeTheMarkedLine) {
  const StaffDrinkInput input({.itemId = QStringLiteral("it-1"), .qty = 2, .note = QStringLiteral("Ali")});
  // itemId, qty and note are required and carry no presence byte. Without the zero of the
  // always-absent item, a reader would take markedLineKey's byte for it and run out of input.
  const QByteArray expected = Bytes()
                                  .str("it-1")
                                  .u8(0)        // sizeLabel absent
                                  .le(2, 4)     // qty as u32
                                  .str("Ali")   // note
                                  .u8(0)        // the always-absent item
                                  .u8(0)        // markedLineKey absent
                                  .data;
  EXPECT_EQ(encoded(&codec::encodeStaffDrinkInput, input), expected);
}

TEST(GeneratedEnums, StaffDrinkRefusalOutsideItsValuesIsARangeFailure) {
  // 3 is the highest index accepted and 4 the first one refused, which pins the upper end of the
  // range.
  const QByteArray three = Bytes().i32(3).data;
  WireReader r3 = readerOf(three);
  EXPECT_EQ(codec::decodeStaffDrinkRefusal(r3), StaffDrinkRefusal::noteRequired);
  const QByteArray four = Bytes().i32(4).data;
  WireReader r4 = readerOf(four);
  EXPECT_THROW(codec::decodeStaffDrinkRefusal(r4), RangeFailure);
  EXPECT_EQ(toString(StaffDrinkRefusal::poolOff), QStringLiteral("StaffDrinkRefusal.poolOff"));
}

TEST(GeneratedEnums, TimeStyleTravelsWithItsGap) {
  // The indices are 0, 2 and 3, so the codec must not count positions: counted that way, dateTime
  // would go out as 1.
  EXPECT_EQ(encoded(&codec::encodeTimeStyle, TimeStyle::time), Bytes().i32(0).data);
  EXPECT_EQ(encoded(&codec::encodeTimeStyle, TimeStyle::dateTime), Bytes().i32(2).data);
  EXPECT_EQ(encoded(&codec::encodeTimeStyle, TimeStyle::receipt), Bytes().i32(3).data);
  const QByteArray one = Bytes().i32(1).data;
  WireReader r = readerOf(one);
  EXPECT_THROW(codec::decodeTimeStyle(r), RangeFailure) << "index 1 is the core's, never this side's";
  EXPECT_EQ(toString(TimeStyle::dateTime), QStringLiteral("TimeStyle.dateTime"));
}

TEST(GeneratedEnums, AppRouteOutsideItsValuesIsARangeFailure) {
  const QByteArray four = Bytes().i32(4).data;
  WireReader r4 = readerOf(four);
  EXPECT_EQ(codec::decodeAppRoute(r4), AppRoute::waiterTickets);
  // 5 is one above the last route; -1 checks that the lower end is guarded as well.
  for (qint32 index : {5, -1}) {
    const QByteArray bytes = Bytes().i32(index).data;
    WireReader r = readerOf(bytes);
    EXPECT_THROW(codec::decodeAppRoute(r), RangeFailure) << index;
  }
  EXPECT_EQ(toString(AppRoute::openTill), QStringLiteral("AppRoute.openTill"));
}

TEST(GeneratedRecords, ListFieldsCompareByIdentity) {
  const QList<CartAddonView> addons{CartAddonView(QStringLiteral("a1"), QStringLiteral("Oat milk"), 1, 0)};
  // The list is taken by value and moved in. QList copies share their storage until one is written
  // to, so two records built from addons hold the same list.
  const auto line = [](QList<CartAddonView> a) {
    return CartLineView({.lineKey = QStringLiteral("k"),
                         .itemId = QStringLiteral("i"),
                         .name = QStringLiteral("Latte"),
                         .addons = std::move(a),
                         .qty = 1,
                         .lineTotalMinor = 1500,
                         .kind = QStringLiteral("item")});
  };
  const CartLineView a = line(addons);
  EXPECT_EQ(a, line(addons)) << "the same list object";
  EXPECT_EQ(qHash(a), qHash(line(addons)));
  // The range constructor fills new storage. A plain copy of addons would share it, and the
  // records would compare equal.
  QList<CartAddonView> copy(addons.cbegin(), addons.cend());
  EXPECT_NE(a, line(copy)) << "an equal but distinct list";
  EXPECT_EQ(a.withQty(2).qty(), 2);
  EXPECT_EQ(a.withQty(2).addons(), addons);
}

TEST(GeneratedRecords, BuiltByNameEachFieldLeftOutIsEmpty) {
  const CartLineView line({.lineKey = QStringLiteral("k"), .qty = 2, .kind = QStringLiteral("combo")});
  EXPECT_EQ(line.lineKey(), QStringLiteral("k"));
  EXPECT_EQ(line.qty(), 2);
  EXPECT_EQ(line.kind(), ItemKind::combo);
  EXPECT_TRUE(line.itemId().isNull());
  EXPECT_EQ(line.sizeLabel(), std::nullopt);
  EXPECT_TRUE(line.addons().isEmpty());
  EXPECT_EQ(line.auxNumber(), 0);
  EXPECT_EQ(line.staffDrink(), std::nullopt);
  // The same record sent and received: the decoder builds it by name too.
  const QByteArray bytes = encoded(&codec::encodeCartLineView, line);
  WireReader r = readerOf(bytes);
  const CartLineView back = codec::decodeCartLineView(r);
  EXPECT_EQ(back.lineKey(), line.lineKey());
  EXPECT_EQ(back.qty(), 2);
  EXPECT_EQ(back.kind(), line.kind());
  EXPECT_EQ(back.sizeLabel(), std::nullopt);
}

// Deterministic sample bytes for a type word, from the wire shapes.
class Sampler {
 public:
  // Keeps pointers to the shapes, so the list behind wireShapes() must stay in place for as long
  // as the sampler is used.
  Sampler() {
    for (const auto& shape : test::wireShapes()) m_shapes[shape.name] = &shape;
  }

  // at() throws on an unknown name, so a misspelt type word stops the test instead of writing
  // nothing.
  const test::WireShape& shape(const std::string& name) const { return *m_shapes.at(name); }

  // Writes one value for a type word, recursing through the wrappers down to a plain type or a
  // named shape. The counter rises on each call, wrappers included: on a new sampler "String?"
  // writes the presence byte at count 1, then "téxt 2" at count 2.
  void write(Bytes& out, const std::string& type) {
    ++m_counter;
    // The question mark has to come off before the list test: "List<String>?" also starts with
    // "List<", and the cut below would leave "String>" as its inner type.
    if (type.size() > 1 && type.back() == '?') {
      out.u8(1);
      return write(out, type.substr(0, type.size() - 1));
    }
    if (type.rfind("List<", 0) == 0) {
      out.i32(2);
      // Drops the five characters of "List<" and the closing bracket: "List<String>" has 12
      // characters, so 6 are taken, "String".
      const std::string inner = type.substr(5, type.size() - 6);
      write(out, inner);
      write(out, inner);
      return;
    }
    // Integers and texts follow the counter, so swapped neighbours show up. The 64-bit values are
    // negative to fill the upper bytes as well: count 3 gives -3000009. The bytes sample holds a
    // zero byte, hence its explicit length.
    if (type == "bool")
      out.u8(1);
    else if (type == "i32" || type == "u32")
      out.i32(qint32(m_counter));
    else if (type == "u16")
      out.u16(quint16(m_counter));
    else if (type == "i64" || type == "u64")
      out.i64(-qint64(m_counter) * 1000003);
    else if (type == "f64")
      out.le(0x3ff8000000000000ull, 8);  // 1.5
    else if (type == "String")
      out.str("t\xc3\xa9xt " + QByteArray::number(m_counter));
    else if (type == "bytes")
      out.str(QByteArray("\x00\x1b\xff", 3));
    else if (type == "absent")
      out.u8(0);
    else
      writeNamed(out, shape(type));
  }

  void writeNamed(Bytes& out, const test::WireShape& s) {
    switch (s.kind) {
      case test::WireShape::Kind::Enum:
        // Items hold the wire numbers as text, so an enumeration with a gap works: with "0", "2",
        // "3" and counter 4, position 4 % 3 = 1 is chosen and 2 is written. The item list must not
        // be empty.
        out.i32(std::stoi(s.items.at(m_counter % s.items.size())));
        break;
      case test::WireShape::Kind::Union: {
        // For a union the position itself is the tag, and the item lists that variant's fields.
        const size_t tag = m_counter % s.items.size();
        out.i32(qint32(tag));
        writeFields(out, s.items[tag]);
        break;
      }
      case test::WireShape::Kind::Record:
        for (const auto& field : s.items) write(out, field);
        break;
    }
  }

  // An empty list writes nothing. "i32,String" is cut at 0 to 3 and 4 to 10, then start becomes 11
  // and the loop ends. Brackets are not considered, so a type word must not contain a comma.
  void writeFields(Bytes& out, const std::string& commaList) {
    size_t start = 0;
    while (start < commaList.size()) {
      size_t end = commaList.find(',', start);
      if (end == std::string::npos) end = commaList.size();
      write(out, commaList.substr(start, end - start));
      start = end + 1;
    }
  }

  // Searches the shape's own item texts, so "List<String>?" counts too; a named type among the
  // items is not opened.
  static bool holdsList(const test::WireShape& s) {
    for (const auto& item : s.items)
      if (item.find("List<") != std::string::npos) return true;
    return false;
  }

 private:
  std::map<std::string, const test::WireShape*> m_shapes;
  // Raised by write but not by writeNamed, so a sample depends on the calls made before it; the
  // same calls in the same order give the same bytes.
  int m_counter = 0;
};

TEST(GeneratedCodec, EveryTypeDecodesAndEncodesBackToTheSameBytes) {
  Sampler sampler;
  std::set<std::string> bothWays;
  for (const auto& shape : test::wireShapes()) {
    SCOPED_TRACE(shape.name);
    Bytes bytes;
    sampler.writeNamed(bytes, shape);
    EXPECT_EQ(test::reencode(shape.name, bytes.data), bytes.data);
    if (shape.bothWays) bothWays.insert(shape.name);
  }
  // The records the front-end sends back unchanged must keep every field, carried ones included.
  for (const char* name : {"CartLineView", "CartMeta", "ReceiptView", "TillReportView", "OrderSummaryView",
                           "KitchenChit", "ApprovalView", "LoyaltyScanView", "RewardLineInput", "RewardPick"})
    EXPECT_TRUE(bothWays.count(name)) << name;
}

TEST(GeneratedCodec, DecodedTwiceIsEqualUnlessItHoldsAList) {
  Sampler sampler;
  for (const auto& shape : test::wireShapes()) {
    if (shape.kind != test::WireShape::Kind::Record) continue;
    SCOPED_TRACE(shape.name);
    Bytes bytes;
    sampler.writeNamed(bytes, shape);
    // Every list in the sample holds two items, so two decodings hold distinct lists.
    EXPECT_EQ(test::decodedTwiceEqual(shape.name, bytes.data), !Sampler::holdsList(shape));
  }
}

TEST(GeneratedCodec, TruncatedBytesAreARangeFailure) {
  Sampler sampler;
  Bytes bytes;
  sampler.writeNamed(bytes, sampler.shape("SessionSnapshot"));
  // The whole sample must decode first; otherwise the throw below could come from a bad sample
  // instead of the missing last byte.
  EXPECT_TRUE(test::decodedTwiceEqual("SessionSnapshot", bytes.data));
  EXPECT_THROW(test::reencode("SessionSnapshot", bytes.data.left(bytes.data.size() - 1)), RangeFailure);
}

}  // namespace
}  // namespace kavro
