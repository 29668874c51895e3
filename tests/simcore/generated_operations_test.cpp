// simcore's generated operations through the real entry points: an implemented operation answers, an
// error reply to one without a typed error is unusable, and malformed calls are refused.
#include <gtest/gtest.h>

#include "core_bridge/bridge_exception.h"
#include "core_bridge/call_executor.h"
#include "core_bridge/core_handle.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/waste.h"
#include "core_bridge/generated/api/bridge.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/codec/error.h"
#include "core_bridge/generated/codec/bridge.h"
#include "core_bridge/generated/codec/types.h"
#include "core_bridge/operation_support.h"
#include "simcore/test_control.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

constexpr qint32 kNewInstance = 195;

using SimcoreGeneratedOperations = test::SimcoreFixture;

TEST_F(SimcoreGeneratedOperations, AnImplementedOperationAnswers) {
  EXPECT_FALSE(core->version().isEmpty());
}

// An error reply to an operation that has no typed error (the waste reasons) is unusable.
TEST_F(SimcoreGeneratedOperations, AnOperationWithoutTypedErrorSeesAnUnusableReply) {
  simcore::TestControl::failWith(318, simcore::CoreError::internal("wasteReasons failed"));
  try {
    core->wasteReasons();
    simcore::TestControl::reset();
    FAIL() << "wasteReasons answered";
  } catch (const ReplyFailure& failure) {
    EXPECT_TRUE(failure.message().contains(QStringLiteral("error reply"))) << failure.message().toStdString();
  }
  simcore::TestControl::reset();
}

// What follows the arguments of a call, as the reply's value bytes.
QByteArray valueBytes(WireReader& r) {
  QByteArray out;
  while (r.remaining() > 0) out.append(char(r.readU8()));
  return out;
}

struct MalformedCase {
  const char* name;
  qint32 operation;
  bool async;
  bool onInstance;
  // `spareDb`: a database path of the test's own that nothing else opens.
  void (*args)(WireWriter& w, const QString& spareDb);
  // What the call would change, as text.
  QString (*state)(KavroBridge& sim);
};

// Calls written by hand, so that their argument bytes can carry one byte too many.
class MalformedCalls : public test::SimcoreFixture, public ::testing::WithParamInterface<MalformedCase> {
 protected:
  void SetUp() override {
    SimcoreFixture::SetUp();
    address = static_cast<KavroBridgeImpl&>(*core).handle()->address();
  }
  void TearDown() override { simcore::TestControl::reset(); }
  QByteArray call(const MalformedCase& c, bool extraByte) {
    CallExecutor& exec = bridge.callLayer().executor();
    auto encode = [&](WireWriter& w) {
      if (c.onInstance) {
        w.writeU64(address);
        retainForCall(bridge.callLayer(), address);
      }
      c.args(w, dir.filePath(QStringLiteral("spare.db")));
      if (extraByte) w.writeU8(0x2a);
    };
    if (c.async)
      return settled(exec.callAsync<QByteArray>(c.operation, encode, &valueBytes, &codec::raiseKavroError));
    return exec.callSync<QByteArray>(c.operation, encode, &valueBytes);
  }

  quint64 address = 0;
};

TEST_P(MalformedCalls, AreRefusedBeforeTheyChangeAnything) {
  const MalformedCase& c = GetParam();
  const QString before = c.state(*core);
  try {
    call(c, true);
    FAIL() << c.name << " answered";
  } catch (const CorePanic& panic) {
    EXPECT_EQ(panic.message(), QLatin1String(c.name) + QStringLiteral(" left 1 argument bytes unread"));
  }
  EXPECT_EQ(c.state(*core), before);

  // The same call whole does change it: only the extra byte made the difference.
  const QByteArray value = call(c, false);
  EXPECT_NE(c.state(*core), before);
  if (c.operation == kNewInstance) {
    WireReader r(reinterpret_cast<const uint8_t*>(value.constData()), value.size());
    simcore::Runtime::instance().release(reinterpret_cast<const void*>(r.readU64()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, MalformedCalls,
    ::testing::Values(
        MalformedCase{"signIn", 272, true, true,
                      [](WireWriter& w, const QString&) {
                        codec::encodeLoginRequest(w, LoginRequest({.mode = LoginMode::pin,
                                                                   .pin = QStringLiteral("1111"),
                                                                   .branchId = QStringLiteral("br-olaya")}));
                      },
                      [](KavroBridge& sim) {
                        const auto session = sim.currentSession();
                        return session ? session->role() : QStringLiteral("signed out");
                      }},
        MalformedCase{"setLocale", 268, false, true,
                      [](WireWriter& w, const QString&) { w.writeString(QStringLiteral("ar")); },
                      [](KavroBridge& sim) { return sim.locale(); }},
        MalformedCase{
            "newInstance", kNewInstance, true, false,
            [](WireWriter& w, const QString& spareDb) {
              codec::encodeKavroConfig(
                  w, KavroConfig({.baseUrl = QStringLiteral("https://demo.example"), .environment = QStringLiteral("prod"),
                                  .dbPath = spareDb,
                                  .locale = QStringLiteral("en")}));
            },
            [](KavroBridge&) { return QString::number(simcore::Runtime::instance().liveInstances()); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro
