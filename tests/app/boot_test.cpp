// The boot against simcore: its steps in order, what it hands the core, the orientation it restores,
// every failure path with its retry label, and a retry that runs every step again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <stdexcept>

#include "app/boot.h"
#include "app/boot_rig.h"
#include "app_core/orientation.h"
#include "core_bridge/generated/api/bridge.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/uitext.h"
#include "test_support/fake_core.h"
#include "simcore/runtime.h"
#include "simcore/test_control.h"
#include "test_support/fake_kavro_bridge.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

// Selects the core call that TestControl makes fail. With this one armed the boot fails while the
// core is starting, before there is a bridge to ask for text.
constexpr int kNewInstance = 195;
// Failing this call instead lets the core start first, so the boot fails with a bridge already
// there to supply the retry label.
constexpr int kRestoreSessionCached = 245;

// Expected both from the platform fallback and from the core's own translation, so the tests hold
// only while the two texts are identical.
const QString kArabicRetry = QStringLiteral("إعادة المحاولة");

// What the core says when its storage refuses a write, at the opening as in service.
constexpr char kDiskFull[] = "database: database or disk is full";
// Like the text above, it reaches the boot inside an internal error, so only the words tell a full
// storage from a read-only one.
constexpr char kReadOnly[] = "database: the storage is read-only";

// Being a BootRig itself, the fixture lets a test change the vault, the environment and the
// failure counters directly, then boot on them through makeContainer() and settle().
class BootTest : public ::testing::Test, public test::BootRig {
 protected:
  // Armed failures are held by TestControl and not by the fixture, so without this reset one
  // test's failure would reach the next test's core.
  ~BootTest() override { simcore::TestControl::reset(); }

  // Until the boot has ended.
  AsyncValue<BootData> settle(ProviderContainer& c) {
    // Each round drains the core, delivers its queued replies and runs due timers without moving
    // the clock. The limit of 50 turns a boot that hangs into a test failure instead of an endless
    // loop.
    for (int i = 0; i < 50; ++i) {
      deliver();
      const AsyncValue<BootData> boot = c.read(bootProvider);
      // During a retry the value is loading and still carries the previous error, so loading is
      // what must be tested here. Checking for an error first would return the old failure.
      if (!boot.isLoading()) return boot;
    }
    ADD_FAILURE() << "the boot never ended";
    return c.read(bootProvider);
  }

  static BootFailure failureOf(const AsyncValue<BootData>& boot) {
    EXPECT_TRUE(boot.hasError());
    // The provider holds the error as an exception_ptr, so rethrowing it is how its concrete type
    // is recovered.
    try {
      std::rethrow_exception(boot.error());
    } catch (const BootFailure& failure) {
      return failure;
    } catch (const std::exception& other) {
      ADD_FAILURE() << "not a BootFailure: " << other.what();
    }
    // An empty failure lets the caller's remaining expectations run and report after the wrong
    // type has been recorded.
    return BootFailure(QString(), QString());
  }
};

TEST_F(BootTest, StepsRunInOrderAndTheCoreGetsItsConfiguration) {
  auto c = makeContainer();
  const AsyncValue<BootData> boot = settle(*c);
  ASSERT_TRUE(boot.hasValue());
  // The rig's own environment callbacks write these entries as the boot calls them, so the list
  // shows the order as well as that each step ran once.
  EXPECT_EQ(trace, (QStringList{"vault", "support", "version", "core"}));
  ASSERT_EQ(configs.size(), 1u);
  EXPECT_EQ(configs[0].baseUrl(), QStringLiteral("https://cloud.test"));
  EXPECT_EQ(configs[0].environment(), QStringLiteral("prod"));
  // The support step supplies only the folder; the boot adds the file name.
  EXPECT_EQ(configs[0].dbPath(), dir.filePath(QStringLiteral("support")) + QStringLiteral("/kavro.db"));
  EXPECT_EQ(configs[0].locale(), QStringLiteral("en"));
  EXPECT_EQ(configs[0].appVersion(), std::optional<QString>(QStringLiteral("2.4.0")));
  // The booted core answers in the language it was given.
  EXPECT_EQ(boot.value().core.bridge()->locale(), QStringLiteral("en"));
}

TEST_F(BootTest, SavedLocaleAndVersionReachTheCore) {
  struct Case {
    const char* name;
    std::optional<QString> stored;
    QString version;
    QString locale;
    std::optional<QString> sentVersion;
  };
  // The order matters: all cases share one temporary folder, so "nothing stored" must come before
  // a case writes a locale. An empty QString is still a stored value and gets written, while
  // nullopt writes nothing. An empty version must reach the core as none, not as an empty string.
  const Case cases[] = {
      {"nothing stored", std::nullopt, QStringLiteral("1.0"), QStringLiteral("en"), QStringLiteral("1.0")},
      {"empty locale", QString(), QString(), QStringLiteral("en"), std::nullopt},
      {"arabic", QStringLiteral("ar"), QStringLiteral("3.1"), QStringLiteral("ar"), QStringLiteral("3.1")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Dropping the earlier cases' entries makes the size check below count this boot's core starts
    // alone.
    configs.clear();
    if (k.stored) vault().setLocale(*k.stored);
    packageVersion = k.version;
    auto c = makeContainer();
    ASSERT_TRUE(settle(*c).hasValue());
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs[0].locale(), k.locale);
    EXPECT_EQ(configs[0].appVersion(), k.sentVersion);
  }
}

TEST_F(BootTest, RestoresTheOrientationAndInstallsPersistersOverTheVault) {
  {
    // The inner scope closes this handle before the boot opens the same file.
    HostVault v = vault();
    v.setOrientationMode(QStringLiteral("portrait"));
    v.setTabletThresholdInches(8.5);
    v.setLandscapeRight(false);
  }
  auto c = makeContainer();
  ASSERT_TRUE(settle(*c).hasValue());
  EXPECT_EQ(orientation.mode(), OrientationMode::portrait);
  EXPECT_DOUBLE_EQ(orientation.tabletThresholdInches(), 8.5);
  EXPECT_FALSE(orientation.landscapeRight());

  // From here the boot is over, so these changes reach the file only through the persisters it
  // installed. The stored false for landscape right becomes true through flip().
  orientation.setMode(OrientationMode::landscape);
  orientation.flip();
  orientation.setTabletThresholdInches(9);
  // Each vault() call opens the file afresh, so these lines check what was written and not a value
  // held by the booted container.
  EXPECT_EQ(vault().orientationMode(), QStringLiteral("landscape"));
  EXPECT_TRUE(vault().landscapeRight());
  EXPECT_DOUBLE_EQ(vault().tabletThresholdInches(), 9.0);
}

TEST_F(BootTest, AnUnknownStoredModeRestoresTheDeviceMode) {
  vault().setOrientationMode(QStringLiteral("sideways"));
  // Starting from landscape proves that the boot really sets the device mode, rather than leaving
  // the controller untouched.
  orientation.restoreMode(OrientationMode::landscape);
  auto c = makeContainer();
  ASSERT_TRUE(settle(*c).hasValue());
  EXPECT_EQ(orientation.mode(), OrientationMode::device);
}

TEST_F(BootTest, AVaultThatCannotOpenFailsBeforeTheCoreWithThePlatformsRetryLabel) {
  for (const auto& [language, label] :
       {std::pair{QLocale::English, QStringLiteral("Retry")}, std::pair{QLocale::Arabic, kArabicRetry}}) {
    // Must be set before makeContainer(), which copies the environment; a later change would not
    // reach that container's boot.
    env.platformLocale = QLocale(language);
    // The rig counts this down on each attempt, so exactly one vault opening fails and every pass
    // of the loop must arm it again.
    vaultFailures = 1;
    configs.clear();
    auto c = makeContainer();
    const BootFailure failure = failureOf(settle(*c));
    EXPECT_EQ(failure.message(), QStringLiteral("The device preferences could not be opened."));
    EXPECT_EQ(failure.retryLabel(), label);
    EXPECT_TRUE(configs.empty()) << "the core was started after the vault failed";
  }
  // A vault on a full storage is told as the core tells it, in the platform's language (none is chosen
  // before the vault opens), with no path.
  env.platformLocale = QLocale(QLocale::Arabic);
  vaultFailures = 1;
  // With a refusal text set, the rig throws a KavroError instead of a plain runtime_error, which
  // takes the boot down the storage message path.
  vaultRefusal = QString::fromLatin1(kDiskFull);
  auto full = makeContainer();
  const BootFailure failure = failureOf(settle(*full));
  EXPECT_EQ(failure.message(), storageFailureText(QString::fromLatin1(kDiskFull), QStringLiteral("ar")));
  EXPECT_EQ(failure.retryLabel(), kArabicRetry);
  EXPECT_TRUE(failure.rightToLeft());
}

TEST_F(BootTest, ACoreThatFailsToStartShowsTheErrorsOwnText) {
  // The rig really calls KavroCore::start, so the error arrives through the same path as a genuine
  // start failure.
  simcore::TestControl::failWith(kNewInstance,
                                 simcore::CoreError::offline(QStringLiteral("no route to host")));
  env.platformLocale = QLocale(QLocale::Arabic);
  auto c = makeContainer();
  const BootFailure failure = failureOf(settle(*c));
  // No bridge exists yet, so no human message: the error's own text.
  EXPECT_EQ(failure.message(), KavroError::offline(QStringLiteral("no route to host")).message());
  EXPECT_EQ(failure.retryLabel(), kArabicRetry);
}

// A core that cannot start because the device's storage is full (or may not be written) says so in the
// core's start-up sentence, in the person's language (the one chosen on this device, else the
// platform's), with no words of the core and no path; never as damage, and never as a save refused
// before the person did anything.
TEST_F(BootTest, AStorageThatRefusesTheCoreIsToldAsInServiceInThePersonsLanguage) {
  // An empty "saved" means no language was chosen, so the platform decides: "" on an Arabic
  // platform expects "ar", while "en" saved on the same platform expects "en".
  struct Case {
    const char* name;
    const char* saved;
    QLocale::Language platform;
    const char* coreSays;
    const char* key;
    const char* language;
  };
  const Case cases[] = {
      {"full, chosen Arabic", "ar", QLocale::English, kDiskFull, "boot.storage_full", "ar"},
      {"full, nothing chosen", "", QLocale::English, kDiskFull, "boot.storage_full", "en"},
      {"full, nothing chosen on an Arabic platform", "", QLocale::Arabic, kDiskFull,
       "boot.storage_full", "ar"},
      {"read-only, chosen English", "en", QLocale::Arabic, kReadOnly, "boot.storage_read_only", "en"},
      {"read-only, chosen Arabic", "ar", QLocale::English, kReadOnly, "boot.storage_read_only", "ar"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The previous case left the core's start failing, and this case must first boot a working
    // core to obtain the expected sentence.
    simcore::TestControl::reset();
    vault().setLocale(QString::fromLatin1(k.saved));
    env.platformLocale = QLocale(k.platform);
    // The core's own sentence in that language, from a core that did start.
    auto up = makeContainer();
    const AsyncValue<BootData> booted = settle(*up);
    ASSERT_TRUE(booted.hasValue());
    KavroBridge& bridge = *booted.value().core.bridge();
    // Set explicitly, so the expected sentence does not depend on the boot's own choice of
    // language, which is what this test checks.
    bridge.setLocale(QString::fromLatin1(k.language));
    const QString sentence = trKey(bridge, QString::fromLatin1(k.key));
    // A key returned unchanged would mean there is no translation, and the comparison below would
    // then prove nothing about the wording.
    ASSERT_NE(sentence, QString::fromLatin1(k.key));

    // Armed only after the first core is up; the second container then runs a boot of its own into
    // the failure.
    simcore::TestControl::failWith(kNewInstance, simcore::CoreError::internal(QString::fromLatin1(k.coreSays)));
    auto c = makeContainer();
    const BootFailure failure = failureOf(settle(*c));
    EXPECT_EQ(failure.message(), sentence);
    EXPECT_FALSE(failure.message().contains(QLatin1String("not saved"))) << failure.message().toStdString();
    EXPECT_FALSE(failure.message().contains(QStringLiteral("لم يُحفظ"))) << failure.message().toStdString();
    EXPECT_EQ(failure.retryLabel(), QString::fromLatin1(k.language) == u"ar" ? kArabicRetry : QStringLiteral("Retry"));
    EXPECT_EQ(failure.rightToLeft(), QString::fromLatin1(k.language) == u"ar");
  }
}

TEST_F(BootTest, AFailureAfterStartUsesTheCoresRetryText) {
  // The core speaks Arabic, the platform English: the label comes from the core.
  vault().setLocale(QStringLiteral("ar"));
  simcore::TestControl::panicWith(kRestoreSessionCached, QStringLiteral("cache unreadable"));
  auto c = makeContainer();
  const BootFailure failure = failureOf(settle(*c));
  // Only the panic's own words are required, so the text around them may change.
  EXPECT_TRUE(failure.message().contains(QStringLiteral("cache unreadable")))
      << failure.message().toStdString();
  EXPECT_EQ(failure.retryLabel(), kArabicRetry);
}

TEST_F(BootTest, RetryRunsEveryStepAgainAndStartsANewCoreInstance) {
  vaultFailures = 1;
  auto c = makeContainer();
  // Held until the test ends, so the provider keeps a listener across both invalidations.
  Subscription watching = c->listen(bootProvider, [](const AsyncValue<BootData>&) {});
  ASSERT_TRUE(settle(*c).hasError());

  c->invalidate(bootProvider);
  // Runs the work that the invalidation scheduled, so the read below sees the retry under way.
  clock.flush();
  const AsyncValue<BootData> retrying = c->read(bootProvider);
  EXPECT_TRUE(retrying.isLoading());
  EXPECT_TRUE(retrying.hasError()) << "the failed page must stay up while the retry runs";

  const AsyncValue<BootData> first = settle(*c);
  ASSERT_TRUE(first.hasValue());
  // Holding the first bridge keeps its address in use, so the inequality below cannot fail because
  // a new bridge was allocated in the same place.
  const std::shared_ptr<KavroBridge> firstBridge = first.value().core.bridge();

  // Invalidating a boot that succeeded must also run everything again, not reuse the running core.
  c->invalidate(bootProvider);
  const AsyncValue<BootData> second = settle(*c);
  ASSERT_TRUE(second.hasValue());
  EXPECT_NE(second.value().core.bridge(), firstBridge);
  // Nine entries: one from the attempt that stopped at the vault, then four from each of the two
  // complete boots.
  EXPECT_EQ(trace, (QStringList{"vault", "vault", "support", "version", "core", "vault", "support", "version",
                                "core"}));
}

TEST(BootFailureFor, ChoosesMessageAndLabelByWhetherTheCoreIsUp) {
  test::FakeKavroBridge bridge;
  QString retryText;
  // Captures retryText by reference, so each case changes the core's answer without a new bridge.
  // Other keys come back unchanged, as if untranslated.
  bridge.onTr = [&](const QString& key) {
    if (key == QLatin1String("sync.retry")) return retryText;
    if (key == QLatin1String("err.no_connection")) return QStringLiteral("No connection.");
    return key;
  };
  const auto offline = std::make_exception_ptr(KavroError::offline(QStringLiteral("socket closed")));
  const auto plain = std::make_exception_ptr(std::runtime_error("disk full"));
  const QLocale english(QLocale::English);

  struct Case {
    const char* name;
    std::exception_ptr error;
    bool coreUp;
    QString retryText;
    QString message;
    QString label;
  };
  // The core's label is used only if it is real text. When it answers "sync.retry" with the key
  // itself, or with nothing, the English platform fallback "Retry" is expected instead of "Again".
  const Case cases[] = {
      {"core error before start", offline, false, QStringLiteral("Again"),
       KavroError::offline(QStringLiteral("socket closed")).message(), QStringLiteral("Retry")},
      {"core error after start", offline, true, QStringLiteral("Again"),
       KavroErrorMessage::humanMessage(bridge, KavroError::offline(QStringLiteral("socket closed"))),
       QStringLiteral("Again")},
      {"other error after start", plain, true, QStringLiteral("Again"), QStringLiteral("disk full"),
       QStringLiteral("Again")},
      {"core answers the key", plain, true, QStringLiteral("sync.retry"), QStringLiteral("disk full"),
       QStringLiteral("Retry")},
      {"core answers empty", plain, true, QString(), QStringLiteral("disk full"), QStringLiteral("Retry")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    retryText = k.retryText;
    // A null bridge stands for a core that is not up, so the first case must ignore its "Again"
    // and give the platform's label.
    const BootFailure failure = bootFailureFor(k.error, k.coreUp ? &bridge : nullptr, english);
    EXPECT_EQ(failure.message(), k.message);
    EXPECT_EQ(failure.retryLabel(), k.label);
  }
}

TEST(AppVersion, EmptyOrUnreadableIsNone) {
  auto take = [](std::function<QString()> source) {
    auto task = appVersion(std::move(source));
    return test::takeResult(task);
  };
  EXPECT_EQ(take([] { return QStringLiteral("1.2.3"); }), std::optional<QString>(QStringLiteral("1.2.3")));
  EXPECT_EQ(take([] { return QString(); }), std::nullopt);
  // The explicit return type is needed: a body that only throws would be deduced as void and not
  // convert to the source type. The exception must end as no version, so an unreadable package
  // cannot stop the boot.
  EXPECT_EQ(take([]() -> QString { throw std::runtime_error("no package"); }), std::nullopt);
}

// Languages other than Arabic, such as French, fall back to English, and the region plays no part:
// Arabic for Egypt still gives the Arabic label.
TEST(BootRetryFallback, FollowsThePlatformLanguage) {
  EXPECT_EQ(bootRetryFallback(QLocale(QLocale::English)), QStringLiteral("Retry"));
  EXPECT_EQ(bootRetryFallback(QLocale(QLocale::French)), QStringLiteral("Retry"));
  EXPECT_EQ(bootRetryFallback(QLocale(QLocale::Arabic, QLocale::Egypt)), kArabicRetry);
}

}  // namespace
}  // namespace kavro
