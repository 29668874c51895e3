// The settings page against a recording fake core: the diagnostics row's count, the device row's
// subtitle forms, the profile's fallbacks and initials, the sign-out disabled while the till is open
// and the accepted sign-out, the preference's width rule; and the page rendered for a person.
#include <gtest/gtest.h>

#include "app_core/appearance_state.h"
#include "app_core/language_support.h"
#include "app_core/shell_state.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/chrome_status.h"
#include "design_system/list_row.h"
#include "design_system/view_pieces.h"
#include "feature_settings/me_screen.h"
#include "feature_settings/sell_layout_section.h"
#include "feature_settings/settings_fakes.h"
#include "feature_settings/settings_scene.h"
#include "feature_settings/settings_screen.h"
#include "feature_settings/settings_state.h"
#include "feature_settings/sync_fakes.h"
#include "harness/screens.h"
#include "harness/shown.h"

namespace kavro {
namespace {

using test::deviceConfigOf;
using Scene = test::SettingsScene<test::SettingsScope>;

// An empty name is accepted on purpose: the profile test passes one to tell a session without a
// name from no session at all.
SessionSnapshot sessionNamed(const QString& name, const QString& role = QStringLiteral("teller")) {
  return SessionSnapshot({.userId = QStringLiteral("stf-1"),
                          .displayName = name,
                          .role = role,
                          .currency = QStringLiteral("SAR"),
                          .taxRate = 0.15,
                          .taxInclusive = true,
                          .online = true});
}

// Unlike `deviceConfigOf`, which fixes the branch as "Olaya", this lets a row leave the branch out
// or blank. The printer fields stay unset.
DeviceConfigView branchNamed(std::optional<QString> branch) {
  return DeviceConfigView(
      {.branchId = QStringLiteral("br-1"), .branchName = std::move(branch), .receiptStub = true});
}

// The count is the number of log entries plus one when there are no floor tables, so 0 entries and
// no tables give 1, while 3 entries with tables stay 3. An empty name still yields a character to
// draw, and a lower-case one is raised.
TEST(SettingsScreenRules, TheDiagnosticsCountAndTheInitial) {
  EXPECT_EQ(diagnosticsCount(0, false), 1);
  EXPECT_EQ(diagnosticsCount(3, true), 3);
  EXPECT_EQ(diagnosticsCount(0, true), 0);
  EXPECT_EQ(profileInitial(QString()), QStringLiteral("?"));
  EXPECT_EQ(profileInitial(QStringLiteral("sara")), QStringLiteral("S"));
}

// A `subtitle` of none means the row has no subtitle at all, which is not the same as an empty
// string.
struct DeviceRowCase {
  const char* name;
  QString code;
  std::optional<QString> branch;
  std::optional<QString> subtitle;
};

class SettingsDeviceRow : public ::testing::TestWithParam<DeviceRowCase> {};

TEST_P(SettingsDeviceRow, SaysTheCodeAndTheBranch) {
  Scene scene;
  // The fake's fields are set before the screen is shown, because nothing in this test refreshes
  // it afterwards.
  scene.core.deviceCode = GetParam().code;
  scene.core.config = branchNamed(GetParam().branch);
  auto* screen = scene.show(new SettingsScreen());
  EXPECT_EQ(screen->row(QStringLiteral("device"))->data().subtitle, GetParam().subtitle);
}

// The blank branch of two spaces counts as missing, so "TILL-2" stands without a trailing
// separator. Only when both parts have text does the " · " join them.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsDeviceRow,
    ::testing::Values(DeviceRowCase{"Neither", QString(), std::nullopt, std::nullopt},
                      DeviceRowCase{"CodeAlone", QStringLiteral("TILL-2"), QStringLiteral("  "), QStringLiteral("TILL-2")},
                      DeviceRowCase{"Both", QStringLiteral("TILL-2"), QStringLiteral("Olaya"),
                                    QStringLiteral("TILL-2 · Olaya")}),
    [](const auto& info) { return std::string(info.param.name); });

// `tag` is the text the row should carry, or none when no tag may be seen.
struct TagCase {
  const char* name;
  bool tables;
  int entries;
  std::optional<QString> tag;
};

class SettingsDiagnosticsTag : public ::testing::TestWithParam<TagCase> {};

TEST_P(SettingsDiagnosticsTag, CountsTheWarningsAndTheMissingFloor) {
  Scene scene;
  // The two arms differ in kind: the first is an empty optional, which makes the floor's read
  // fail, and the second is a filled optional holding an empty list. So `tables` being true stands
  // for a floor that could not be read, not for one with tables in it.
  scene.core.tables = GetParam().tables ? std::optional<QList<FloorTableStateView>>() : QList<FloorTableStateView>();
  for (int i = 0; i < GetParam().entries; ++i)
    scene.core.logs << DiagLogView(QStringLiteral("08:00"), QStringLiteral("warn"), QStringLiteral("w"));
  auto* screen = scene.show(new SettingsScreen());
  KavroListRow* row = screen->row(QStringLiteral("diagnostics"));
  KavroTag* tag = screen->diagnosticsTag();
  // A tag that was never made, one placed outside the row and one that is hidden all count as not
  // shown, so the "Nothing" row passes whichever way the screen leaves it out. The text is
  // compared only once the pointer is known to be set.
  EXPECT_EQ(tag && row->isAncestorOf(tag) && tag->isVisible(), GetParam().tag.has_value());
  if (GetParam().tag && tag) {
    EXPECT_EQ(tag->shownText(), *GetParam().tag);
  }
}

// An unread floor counts as having tables; an empty one raises the count.
INSTANTIATE_TEST_SUITE_P(Rows, SettingsDiagnosticsTag,
                         ::testing::Values(TagCase{"NoFloorNoEntries", false, 0, QStringLiteral("1")},
                                           TagCase{"ThreeEntries", true, 3, QStringLiteral("3")},
                                           TagCase{"Nothing", true, 0, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsProfile, FallsBackToTheTillsTellerThenADash) {
  Scene scene;
  scene.core.config = branchNamed(QStringLiteral("Olaya"));
  auto* card = scene.show(new ProfileCard());
  // With no session and no open till there is nobody to name, so the name and the avatar both show
  // a dash and the subtitle is the branch alone, with no role before it.
  EXPECT_EQ(card->name(), QStringLiteral("\u2014"));
  EXPECT_EQ(card->avatar()->person().initial, QStringLiteral("\u2014"));
  EXPECT_EQ(card->subtitle(), QStringLiteral("Olaya"));
  scene.core.session = sessionNamed(QString());
  // The fake's `session` is a plain field that tells nobody when it changes, so the shell must be
  // refreshed before the card, which stays the same widget, can show it. A session with an empty
  // name then gives "?" instead of the dash, and the role's text joins the branch.
  scene.c().notifier(shellProvider).refresh();
  scene.settle();
  EXPECT_EQ(card->avatar()->person().initial, QStringLiteral("?"));
  EXPECT_EQ(card->subtitle(), QStringLiteral("role.teller · Olaya"));
}

// One screen is taken through both states without being rebuilt: the till is open, then closed by
// a refresh, then the sign-out is confirmed. The button, its hint and the caption must therefore
// follow the shell.
TEST(SettingsSignOut, DisabledWhileTheTillIsOpenAndOtherwiseConfirmedThenDone) {
  Scene scene;
  scene.core.session = sessionNamed(QStringLiteral("Sara"));
  scene.core.ownTill = test::ownTillOf(QStringLiteral("till-1"));
  auto* screen = scene.show(new SettingsScreen());
  EXPECT_FALSE(screen->signOutButton()->isButtonEnabled());
  // The hint is dereferenced on the next line, so a missing one has to end the test here.
  ASSERT_NE(screen->signOutButton()->holdHint(), nullptr);
  EXPECT_EQ(screen->signOutButton()->holdHint()->message(), QStringLiteral("settings.sign_out_shift_open"));
  EXPECT_TRUE(screen->signOutCaption()->isVisible());

  scene.core.ownTill.reset();
  scene.c().notifier(shellProvider).refresh();
  scene.settle();
  ASSERT_TRUE(screen->signOutButton()->isButtonEnabled());
  EXPECT_FALSE(screen->signOutCaption()->isVisible());
  test::tap(screen->signOutButton(), scene.clock);
  scene.settle();
  KavroButton* confirm = nullptr;
  // Tapping the screen's button only asks for confirmation. The confirming button is looked for
  // from the page rather than the screen, and is told apart by its label, "home.sign_out", where
  // the screen's own texts use "settings.sign_out".
  for (KavroButton* b : scene.page.findChildren<KavroButton*>())
    if (b->label() == QStringLiteral("home.sign_out")) confirm = b;
  ASSERT_NE(confirm, nullptr);
  // Cleared so that a logout made by the first tap, before the confirmation, could not be mistaken
  // for this one.
  scene.core.calls.clear();
  test::tap(confirm, scene.clock);
  scene.settle();
  EXPECT_EQ(scene.core.callsOf(QStringLiteral("logout")), QStringList{"logout 0"});
  EXPECT_FALSE(scene.c().read(shellProvider).session) << "the shell read the session again";
}

// `hint` is what is expected before anything is tapped. The phone row never reads it, since that
// case returns early.
struct SellLayoutCase {
  const char* name;
  bool tablet;
  SellLayout layout;
  bool hint;
};

class SettingsSellLayout : public ::testing::TestWithParam<SellLayoutCase> {};

TEST_P(SettingsSellLayout, OnlyOnTabletsWithTheHintForTheFastLayout) {
  const SellLayoutCase& c = GetParam();
  // The page's size is what makes the scene a phone or a tablet, and the end of the test uses this
  // again by resizing.
  Scene scene(test::kLooks[0], c.tablet ? test::kTablet.size : test::kPhone.size);
  scene.c().notifier(sellLayoutProvider).set(c.layout);
  auto* screen = scene.show(new SettingsScreen());
  // The section is built on phones as well and merely kept hidden, so finding it proves nothing
  // about its being shown; the checks below do that.
  auto* section = screen->findChild<SellLayoutSection*>(QStringLiteral("settings.sell_layout"));
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->isShown(), c.tablet);
  if (!c.tablet) {
    EXPECT_FALSE(section->isVisible());
    return;
  }
  EXPECT_EQ(section->hint()->isVisible(), c.hint);
  SellLayoutOption* chosen = section->option(c.layout);
  SellLayoutOption* other = section->option(c.layout == SellLayout::fast ? SellLayout::standard : SellLayout::fast);
  EXPECT_TRUE(chosen->isSelected());
  EXPECT_FALSE(other->isSelected());
  test::tap(other, scene.clock);
  scene.settle();
  EXPECT_EQ(scene.c().read(sellLayoutProvider), other->layout()) << "the tap chose the other layout";
  EXPECT_TRUE(other->isSelected());
  // The tap has flipped the layout, so the hint must have flipped too: the "TabletFast" row starts
  // with it visible and ends with it hidden, and "TabletStandard" goes the other way.
  EXPECT_EQ(section->hint()->isVisible(), !c.hint);

  // Turned into a phone's size, the section goes.
  scene.page.resize(test::kPhone.size);
  scene.settle();
  EXPECT_FALSE(section->isShown());
  EXPECT_FALSE(section->isVisible());
}

// The phone row uses the fast layout, the one that brings the hint on a tablet, to show that the
// device's size outweighs the chosen layout.
INSTANTIATE_TEST_SUITE_P(
    Devices, SettingsSellLayout,
    ::testing::Values(SellLayoutCase{"Phone", false, SellLayout::fast, false},
                      SellLayoutCase{"TabletStandard", true, SellLayout::standard, false},
                      SellLayoutCase{"TabletFast", true, SellLayout::fast, true}),
    [](const auto& info) { return std::string(info.param.name); });

// `page` is a factory and not a widget, because the rows belong to the suite while each test needs
// a new widget inside its own scene. `title` is a text key, to which the test adds "@en" or "@ar".
struct LanguageCase {
  const char* name;
  std::function<QWidget*()> page;
  const char* title;
};

class PagesFollowTheLanguage : public ::testing::TestWithParam<LanguageCase> {};

// The pages stay built across a language change: they turn and say everything in the new language.
TEST_P(PagesFollowTheLanguage, TurnAndRetranslate) {
  Scene scene;
  QString language = QStringLiteral("en");
  test::speakTheLanguageSet(scene.core, language);
  scene.core.onListOpenTickets = [] { return QList<TicketView>{}; };
  QWidget* page = scene.show(GetParam().page());
  // The match is on the whole text, language suffix included, so "settings.theme@en" cannot pass
  // for "settings.theme@ar". Visibility is taken relative to the page, which leaves out labels
  // hidden inside it.
  const auto shown = [&](const QString& text) {
    for (QWidget* w : page->findChildren<QWidget*>()) {
      auto* t = dynamic_cast<KavroClippedText*>(w);
      if (t && t->isVisibleTo(page) && t->label().text() == text) return true;
    }
    return false;
  };
  // The starting direction and title are asserted first; without them, a page that had been in
  // Arabic from the outset would pass the checks after the switch.
  ASSERT_EQ(page->layoutDirection(), Qt::LeftToRight);
  ASSERT_TRUE(shown(QString::fromLatin1(GetParam().title) + QStringLiteral("@en")));

  test::setLanguage(scene.c(), QStringLiteral("ar"));
  scene.settle();
  EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
  for (const char* key : {GetParam().title, "settings.theme", "settings.language"})
    EXPECT_TRUE(shown(QString::fromLatin1(key) + QStringLiteral("@ar"))) << key;
  // Finding the new text is not enough: a stale label left beside it would still be on show.
  EXPECT_FALSE(shown(QStringLiteral("settings.theme@en")));
}

INSTANTIATE_TEST_SUITE_P(Pages, PagesFollowTheLanguage,
                         ::testing::Values(LanguageCase{"Settings", [] { return new SettingsScreen(); }, "settings.title"},
                                           LanguageCase{"Me", [] { return new MeScreen(); }, "nav.me"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The width decides, and the limit is inclusive: 520 is side by side and 519 is not, with the
// height held at 64. The row is given no parent, so the test deletes it itself.
TEST(SettingsPreferenceRow, SideBySideFrom520) {
  Scene scene;
  auto* row = new SettingsPreference(new QWidget(), new QWidget());
  row->resize(520, 64);
  EXPECT_TRUE(row->sideBySide());
  row->resize(519, 64);
  EXPECT_FALSE(row->sideBySide());
  delete row;
}

TEST(SettingsScreens, RenderForAPerson) {
  for (const test::Look& look : test::kLooks) {
    for (const test::Device& device : {test::kPhone, test::kTablet}) {
      const QString suffix = QStringLiteral("%1_%2").arg(QString::fromLatin1(look.name), QString::fromLatin1(device.name));
      // Phone and tablet scenes share the height of 1900, so the width alone tells them apart
      // here.
      Scene scene(look, QSize(device.size.width(), 1900), test::SceneTexts::simcoreStrict);
      scene.core.session = sessionNamed(QStringLiteral("Sara Al-Qahtani"));
      scene.core.ownTill = test::ownTillOf(QStringLiteral("till-1"));
      scene.core.config = deviceConfigOf(QStringLiteral("192.168.1.50"));
      // An empty floor adds one to the single log entry below, which is why the diagnostics count
      // is expected to read "2".
      scene.core.tables = QList<FloorTableStateView>();
      scene.core.logs = {DiagLogView(QStringLiteral("08:00"), QStringLiteral("error"), QStringLiteral("printer offline"))};
      scene.core.onListOutbox = [] { return QList<OutboxItemView>{test::outboxItem("s1", "create_order")}; };
      scene.core.onSyncStatus = [] { return test::syncStatusOf(1, 0, true); };
      scene.core.onRefreshConnectivity = [] { return true; };
      scene.show(new SettingsScreen());
      const test::Shown shown = test::Shown::render(&scene.page, QStringLiteral("settings_screen_") + suffix);
      // Expected texts come from the table of the look's own language. A key missing from it would
      // give an empty string, not an error.
      const QJsonObject texts = test::textsOf(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
      const auto tr = [&texts](const char* key) { return texts.value(QLatin1String(key)).toString(); };
      // Who is signed in, the device's rows with what they say, and why signing out waits.
      const std::pair<const char*, QStringList> sees[] = {
          {"kavro.header.title", {tr("settings.title")}},
          {"settings.profile", {QStringLiteral("Sara Al-Qahtani")}},
          {"settings.row.printer", {tr("settings.printer")}},
          {"settings.row.device", {tr("settings.device"), QStringLiteral("TILL-1")}},
          {"settings.row.diagnostics", {tr("settings.diagnostics")}},
          {"settings.diagnostics_count", {QStringLiteral("2")}},
          {"settings.row.legal", {tr("settings.legal")}},
          {"settings.sign_out", {tr("settings.sign_out")}},
          {"settings.sign_out_caption", {tr("settings.sign_out_shift_open")}},
          {"sync.push", {tr("sync.push")}}};
      for (const auto& [within, says] : sees) EXPECT_TRUE(shown.whole(says, QLatin1String(within))) << suffix.toStdString();
      if (std::string_view(device.name) == test::kTablet.name) {
        // The selling layout is chosen on a tablet alone.
        const QStringList layouts{tr("settings.sell_layout_standard"), tr("settings.sell_layout_fast")};
        EXPECT_TRUE(shown.whole(layouts, QStringLiteral("settings.sell_layout"))) << suffix.toStdString();
        // The layout is switched on the live page and rendered a second time, since the fast
        // layout adds its hint and both options must still be readable beside it.
        scene.c().notifier(sellLayoutProvider).set(SellLayout::fast);
        scene.settle();
        const test::Shown fast = test::Shown::render(&scene.page, QStringLiteral("settings_screen_fast_") + suffix);
        EXPECT_TRUE(fast.whole(layouts, QStringLiteral("settings.sell_layout"))) << suffix.toStdString();
      } else {
        EXPECT_TRUE(shown.absent({tr("settings.sell_layout_standard")})) << suffix.toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace kavro
