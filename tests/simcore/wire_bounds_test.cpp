// What the wire does at its edges, through the real entry points: operations that declare no error
// answer from bounded values whatever they are sent, a text no UTF-8 can carry is refused before it
// leaves, a malformed frame is answered as one, a frame never takes a count it does not hold, and text
// bounds count what a person sees.
#include <gtest/gtest.h>

#include <kavro/core_abi.h>

#include <QTextBoundaryFinder>

#include <thread>

#include "core_bridge/bridge_exception.h"
#include "core_bridge/core_handle.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/codec/error.h"
#include "core_bridge/wire/bounds.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/operation_support.h"
#include "simcore_fixture.h"
#include "test_support/edge_calls.h"

extern "C" {
KavroCoreReply kavro_core_v1_dispatch_sync(int32_t operation, uint8_t* vector, int32_t capacity, int32_t length);
void kavro_core_v1_release_reply(KavroCoreReply reply);
}

namespace kavro {
namespace {

using namespace std::string_literals;

QByteArray valueBytes(WireReader& r) {
  QByteArray out;
  while (r.remaining() > 0) out.append(char(r.readU8()));
  return out;
}

class WireBounds : public test::SimcoreTellerFixture {
 protected:
  quint64 address() const { return static_cast<KavroBridgeImpl&>(*core).handle()->address(); }
  int count() const { return simcore::Runtime::instance().instanceCount(reinterpret_cast<const void*>(address())); }

  // One call written by hand through the front-end's executor: the handle (with the count a call
  // carries), then `args`. Throws what the front-end would.
  QByteArray call(int number, bool async, const std::function<void(WireWriter&)>& args, bool fallible) {
    CallExecutor& exec = bridge.callLayer().executor();
    const quint64 instance = address();
    auto encode = [&](WireWriter& w) {
      w.writeU64(instance);
      args(w);
      retainForCall(bridge.callLayer(), instance);
    };
    const ErrorDecoder onError = fallible ? &codec::raiseKavroError : nullptr;
    if (async) return settled(exec.callAsync<QByteArray>(number, encode, &valueBytes, onError));
    return exec.callSync<QByteArray>(number, encode, &valueBytes, onError);
  }

  // The reply of a frame sent straight to the synchronous entry point, as any caller of the C entry
  // points could send it (no count taken for it): its action byte and its panic text, if any.
  std::pair<int, QString> rawSync(int number, const QByteArray& frame) {
    auto* vector = static_cast<uint8_t*>(std::malloc(size_t(std::max<qsizetype>(frame.size(), 1))));
    std::memcpy(vector, frame.constData(), size_t(frame.size()));
    const KavroCoreReply reply = kavro_core_v1_dispatch_sync(number, vector, int32_t(frame.size()), int32_t(frame.size()));
    WireReader r(reply.data, reply.length);
    const int action = r.readU8();
    const QString panic = action == 3 ? r.readString() : QString();
    kavro_core_v1_release_reply(reply);
    return {action, panic};
  }

  QByteArray handleFrame() const {
    WireWriter w = WireWriter::onHeap();
    w.writeU64(address());
    return QByteArray(reinterpret_cast<const char*>(w.data()), w.length());
  }
};

// Every operation that declares no error, with every amount and count at either end of 64 bits, every
// fraction huge or no number and every text far beyond its bound, answers with a value: never an error
// reply the front-end cannot read, never a panic, never a sanitizer's report of a cast out of range.
TEST_F(WireBounds, EveryOperationWithoutAnErrorAnswersAtTheEdges) {
  QStringList failed;
  for (const test::EdgeCall& edge : test::edgeCalls()) {
    for (const bool high : {true, false}) {
      try {
        call(edge.number, edge.async, [&](WireWriter& w) { edge.write(w, high); }, false);
      } catch (const BridgeException& e) {
        failed << QStringLiteral("%1 (%2): %3")
                      .arg(QLatin1String(edge.name), QLatin1String(high ? "high" : "low"), e.message());
      }
    }
  }
  EXPECT_GT(test::edgeCalls().size(), 50u);
  EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
}

// The figures a person meets, at the edges: what the glue holds them to is the till's ceiling.
TEST_F(WireBounds, FiguresBeyondTheCeilingAnswerAsTheCeiling) {
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  EXPECT_EQ(core->formatMoney(kMax, QStringLiteral("SAR"), false), core->formatMoney(kMaxAmountMinor, QStringLiteral("SAR"), false));
  EXPECT_EQ(core->cashQuickTenders(kMax, QStringLiteral("SAR")), core->cashQuickTenders(kMaxAmountMinor, QStringLiteral("SAR")));
  EXPECT_EQ(core->splitRestHere(kMax, {}, MethodId(QStringLiteral("cash"))), core->splitRestHere(kMaxAmountMinor, {}, MethodId(QStringLiteral("cash"))));
}

// An act's decision sees the amount as sent: past the ceiling it is denied, before anyone is asked to
// approve a discount the cart would then refuse; at the ceiling it is decided as any other.
TEST_F(WireBounds, ADecisionDeniesAnAmountPastTheCeiling) {
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  const QString amount = QStringLiteral("manual_amount");
  for (const qint64 past : {kMaxAmountMinor + 1, kMax}) {
    EXPECT_EQ(core->decideDiscount(std::nullopt, amount, std::nullopt, past, std::nullopt).decision(),
              QStringLiteral("deny"));
  }
  EXPECT_NE(core->decideDiscount(std::nullopt, amount, std::nullopt, kMaxAmountMinor, std::nullopt).decision(),
            QStringLiteral("deny"));
}

// A lone half of a surrogate pair is refused before the call leaves, with the sentence a NUL gets, naming
// the argument that held it as the NUL's refusal does; the call takes no count and changes nothing.
TEST_F(WireBounds, ALoneSurrogateIsRefusedAsANulIs) {
  const std::optional<CartId> cart = CartId(QStringLiteral("tb-1"));
  settled(core->cartAdd(cart, QStringLiteral("it-latte"), QString(), 0));
  const int before = count();
  const KavroError nul = failure(core->cartSetNote(cart, QString::fromStdU16String(u"no\0onions"s)));
  for (const char16_t lone : {u'\xD83D', u'\xDE00'}) {
    const QString note = QStringLiteral("no onions ") + QChar(lone) + QStringLiteral(" please");
    try {
      (void)core->cartSetNote(cart, note);
      ADD_FAILURE() << "sent";
    } catch (const KavroError& error) {
      EXPECT_EQ(error, nul);
      ASSERT_TRUE(error.asValidation());
      EXPECT_EQ(error.asValidation()->field, QStringLiteral("note"));
      EXPECT_EQ(KavroErrorMessage::humanMessage(*core, error), core->tr(QStringLiteral("err.text_refused")));
    }
    // An operation without an error refuses it too, in the same words.
    try {
      (void)core->formatMoney(100, QString(QChar(lone)), false);
      ADD_FAILURE() << "sent";
    } catch (const CorePanic& panic) {
      EXPECT_EQ(panic.message(), QString::fromLatin1(kTextRefused));
    }
  }
  EXPECT_EQ(count(), before);
  EXPECT_EQ(settled(core->cartNote(cart)), std::nullopt);
  // A whole pair goes through.
  const QString emoji = QString::fromUcs4(U"\U0001F600");
  settled(core->cartSetNote(cart, emoji));
  EXPECT_EQ(settled(core->cartNote(cart)), std::optional<QString>(emoji));
}

// Arguments that do not decode are answered as a malformed frame naming the operation, in words about
// the arguments, and change nothing.
TEST_F(WireBounds, AMalformedFrameIsAnsweredAsOne) {
  const std::optional<CartId> cart = CartId(QStringLiteral("tb-1"));
  settled(core->cartAdd(cart, QStringLiteral("it-latte"), QString(), 0));
  struct Case {
    const char* name;
    std::function<void(WireWriter&)> args;
    const char* says;
  };
  const Case cases[] = {
      {"a count beyond the frame",
       [](WireWriter& w) {
         w.writePresence(true);
         w.writeI32(4000);
         w.writeU8('x');
       },
       "cartSetNote: malformed arguments: A count of 4000 at offset"},
      {"a frame that ends early", [](WireWriter& w) { w.writePresence(true); },
       "cartSetNote: malformed arguments: Reading 4 bytes at offset 1 runs past the end of the arguments"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = count();
    try {
      call(65, true, c.args, true);  // cartSetNote
      ADD_FAILURE() << "answered";
    } catch (const CorePanic& panic) {
      EXPECT_TRUE(panic.message().startsWith(QLatin1String(c.says))) << panic.message().toStdString();
      EXPECT_FALSE(panic.message().contains(QLatin1String("reply"))) << panic.message().toStdString();
    }
    EXPECT_EQ(count(), before) << "the call's count dropped, no other";
  }
  EXPECT_EQ(settled(core->cartNote(cart)), std::nullopt);
}

// A frame that names the instance without a count taken for it runs with a count of its own and
// leaves the instance's count as it was: the instance lives on and answers every later call.
TEST_F(WireBounds, AFrameWithoutACountNeverChangesTheInstancesCount) {
  const int before = count();
  ASSERT_GE(before, 1);
  for (int i = 0; i < 3; ++i) {
    const auto [action, panic] = rawSync(311, handleFrame());  // version
    EXPECT_EQ(action, 0) << panic.toStdString();
  }
  // Malformed too: a frame with bytes to spare.
  QByteArray spare = handleFrame();
  spare.append('\x2a');
  EXPECT_EQ(rawSync(311, spare).first, 3);
  EXPECT_EQ(count(), before);
  EXPECT_FALSE(core->version().isEmpty());

  // Asynchronous: counts taken for calls are claimed in the order the calls come.
  const QByteArray frame = handleFrame();
  auto* vector = static_cast<uint8_t*>(std::malloc(size_t(frame.size())));
  std::memcpy(vector, frame.constData(), size_t(frame.size()));
  simcore::Runtime::instance().dispatchAsync(226, -1, vector, int32_t(frame.size()));  // refreshCatalog
  settled(core->refreshCatalog());
  EXPECT_EQ(count(), before);
  EXPECT_FALSE(core->version().isEmpty());
}

// Text bounds count what a person sees: a family emoji (seven code points) is one character; a pile of
// marks on one letter counts by its length, so a text within its bound is within a bound in bytes.
TEST_F(WireBounds, TextBoundsCountCharactersAsAPersonSeesThem) {
  const std::optional<CartId> cart = CartId(QStringLiteral("tb-1"));
  settled(core->cartAdd(cart, QStringLiteral("it-latte"), QString(), 0));
  const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
  QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, family);
  ASSERT_EQ(clusters.toNextBoundary(), family.size()) << "one character to a person";

  settled(core->cartSetNote(cart, family.repeated(1000)));
  EXPECT_EQ(settled(core->cartNote(cart)), std::optional<QString>(family.repeated(1000)));
  const KavroError tooMany = failure(core->cartSetNote(cart, family.repeated(1001)));
  ASSERT_NE(tooMany.asValidation(), nullptr);
  EXPECT_EQ(tooMany.asValidation()->detail, QStringLiteral("text is too long (at most 1000 characters)"));

  // One letter under a million marks is no note a person typed.
  const QString piled = QLatin1Char('a') + QString(1'000'000, QChar(0x0301));
  const KavroError piledUp = failure(core->cartSetNote(cart, piled));
  ASSERT_NE(piledUp.asValidation(), nullptr);
  EXPECT_EQ(piledUp.asValidation()->field, QStringLiteral("note"));
}

// A read that reads the session once: signing out and in beside it never makes it fail.
TEST_F(WireBounds, ClosePreflightNeverFailsBesideASignOut) {
  std::atomic<bool> stop = false;
  std::atomic<int> failures = 0;
  std::atomic<int> runs = 0;
  const QByteArray frame = handleFrame();
  std::thread reader([&] {
    while (!stop) {
      const auto [action, panic] = rawSync(86, frame);  // closePreflight
      if (action != 0) ++failures;
      ++runs;
    }
  });
  for (int i = 0; i < 40; ++i) {
    settled(core->logout(false));
    signIn("1111");
  }
  while (runs < 100) std::this_thread::yield();
  stop = true;
  reader.join();
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace kavro
