// The customer sheet, card and linked row against a scripted core: the create form's seed rule, the
// search and its errors, what a save sends, where a pick goes, the card's permission and pending
// cases, its address failures and late answers; and the views rendered for people to look at.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QVBoxLayout>

#include "core_bridge/generated/api/all.h"
#include "core_bridge/kavro_error_message.h"
#include "design_system/button.h"
#include "design_system/field.h"
#include "design_system/looks.h"
#include "design_system/theme.h"
#include "feature_checkout/checkout_provider.h"
#include "feature_checkout/customer_sheet.h"
#include "feature_checkout/overlay_host.h"
#include "harness/report_capture.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "test_support/fake_kavro_bridge.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

using OptText = std::optional<QString>;

// Builds a customer from plain literals. The name goes through fromUtf8 because the gallery passes
// Arabic names, while the id is plain ASCII. A nullopt phone means the customer has none, which
// differs from leaving the argument out: then 0551234567 is filled in.
CustomerView person(const char* id, const char* name, OptText phone = QStringLiteral("0551234567"), bool member = false,
                    bool pending = false) {
  // The member flag drives two fields together: true sets both member and the id lm-1, false
  // leaves the id empty, so no test can build a customer whose two membership fields disagree.
  return CustomerView({.customerId = QString::fromLatin1(id),
                       .name = QString::fromUtf8(name),
                       .phone = phone,
                       .memberId = member ? OptText(QStringLiteral("lm-1")) : std::nullopt,
                       .pending = pending,
                       .member = member});
}

// Reads the word table for Arabic or English from the Qt resources. When the resource cannot be
// opened the result is an empty object, and the galleries' onTr then falls back to drawing the
// keys themselves.
QJsonObject texts(bool ar) {
  QFile file(ar ? QStringLiteral(":/simcore/data/texts.ar.json") : QStringLiteral(":/simcore/data/texts.en.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// One search text and whether it should be taken for a phone number. The name becomes the suffix
// of the test's name, so it must be unique in the list and made of letters and digits.
struct SeedCase {
  const char* name;
  const char* text;
  bool phone;
};
class CreateSeed : public ::testing::TestWithParam<SeedCase> {};

// Follows the share of digits. " 055 123 4567 " has 10 digits in 14 characters and counts as a
// phone; "Sara 12" has 2 in 7 and "Table 123 guest" 3 in 15, so both are names.
TEST_P(CreateSeed, PhoneOnlyWhenDigitsMakeUpHalf) {
  EXPECT_EQ(searchLooksLikePhone(QString::fromUtf8(GetParam().text)), GetParam().phone);
}

// The Arabic-Indic case is digits to a reader but must come out false, so whatever decides this
// may not lean on a Unicode digit test such as QChar::isDigit. The empty text guards the case
// where there is nothing to take a share of.
INSTANTIATE_TEST_SUITE_P(Texts, CreateSeed,
                         ::testing::Values(SeedCase{"Phone", " 055 123 4567 ", true},
                                           SeedCase{"TwoDigits", "Sara 12", false},
                                           SeedCase{"DigitsInALongText", "Table 123 guest", false},
                                           SeedCase{"ThreeDigitsAlone", "123", true},
                                           SeedCase{"ArabicIndicDigitsAreNotCounted", "٠٥٥١٢٣", false},
                                           SeedCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fixture for the sheet and the row. The order of the members matters: they are destroyed from
// last to first, so host, which owns the widgets under test, goes before the container and the
// core those widgets use, and the fake clock goes last.
class Customers : public ::testing::Test {
 protected:
  ScopedFakeClock clock;
  std::shared_ptr<test::FakeKavroBridge> core = std::make_shared<test::FakeKavroBridge>();
  // The container gets the same fake that the tests go on scripting through core, so a handler
  // replaced in the middle of a test takes effect on the next call.
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core))}};
  QWidget host;
  // Queries in the order the core received them, which shows both what was sent and how often.
  QStringList searches;
  // The answer to the next search. The handler reads it when called, so a test may change it after
  // the sheet is open.
  QList<CustomerView> found;
  // Keys that onCan grants. The list is read at each question, so a change counts for whatever
  // asks afterwards. By default creating customers and seeing addresses are both allowed.
  QStringList permissions{QStringLiteral("customers.create"), QStringLiteral("customers.addresses.view")};

  // Attaches the container to host before sheet() or card() puts a widget under it. Translation
  // hands back the key, so tests compare against keys and do not depend on any language's wording.
  Customers() {
    provideContainer(&host, container);
    host.resize(480, 800);
    core->onTr = [](const QString& key) { return key; };
    core->onCan = [this](const QString& key) { return permissions.contains(key); };
    core->onSearchCustomers = [this](const QString& q) {
      searches << q;
      return found;
    };
  }

  // Opens a sheet owned by host and returns it once its opening search has been answered. The
  // sheet is parented before host is shown, because isVisible is true only under shown ancestors.
  // The 100 ms step on the fake clock lets the opening work finish. With no onPick the sheet has
  // to find another place for a pick.
  CustomerSheet* sheet(QString query = {}, CustomerPick onPick = {}) {
    auto* made = new CustomerSheet(std::nullopt, query, std::move(onPick), &host);
    made->setGeometry(host.rect());
    host.show();
    clock.advance(Millis{100});
    return made;
  }
};

// The opening query "  huda " must reach the core as "huda", and once. The core has nobody at
// first, so the notice shows; once found holds Huda, a second search hides it and lists one tile.
TEST_F(Customers, OpeningSearchesTheTrimmedQueryAndSaysWhenNothingIsFound) {
  CustomerSheet* s = sheet(QStringLiteral("  huda "));
  EXPECT_EQ(searches, QStringList{"huda"});
  EXPECT_TRUE(s->findChild<QWidget*>("customers.none_found")->isVisible());
  found = {person("c1", "Huda")};
  s->searchField()->controller()->setText(QStringLiteral("hud"));
  // No clock step follows, so the answer has to be on screen by the time search() returns here.
  s->search(QStringLiteral("hud"));
  EXPECT_FALSE(s->findChild<QWidget*>("customers.none_found")->isVisible());
  EXPECT_EQ(s->tiles().size(), 1);
}

// The core returns 11 people and the sheet has to cut the list itself; kMaxResults is compared by
// name, so a changed limit does not break this test by itself.
TEST_F(Customers, OnlyTheFirstEightResultsAreListed) {
  // The temporary byte array lives until the end of the statement, and person() copies its text
  // into a QString before that, so the raw pointer is not used after it dies.
  for (int i = 0; i < 11; ++i) found << person(QByteArray::number(i).constData(), "Guest");
  CustomerSheet* s = sheet();
  EXPECT_EQ(s->tiles().size(), CustomerSheet::kMaxResults);
}

// Pins how long an error lasts: the failed search sets it, a later search that succeeds with no
// results leaves it standing, and opening the create form clears it.
TEST_F(Customers, AnErrorStaysAfterALaterSearchUntilTheCreateForm) {
  CustomerSheet* s = sheet();
  // The return type is written out because the body only throws; deduced, it would be void and the
  // lambda would not fit the handler.
  core->onSearchCustomers = [](const QString&) -> QList<CustomerView> {
    throw KavroError::offline(QStringLiteral("no link"));
  };
  s->search(QStringLiteral("x"));
  ASSERT_TRUE(s->error());
  core->onSearchCustomers = [](const QString&) { return QList<CustomerView>{}; };
  s->search(QStringLiteral("xy"));
  EXPECT_TRUE(s->error()) << "a later search keeps it";
  s->startCreating();
  EXPECT_FALSE(s->error());
}

TEST_F(Customers, TheAddButtonFollowsThePermission) {
  EXPECT_TRUE(sheet()->addButton()->isVisible());
  permissions.clear();
  EXPECT_FALSE(sheet()->addButton()->isVisible());
}

// The query is mostly digits, so it seeds the phone field and leaves the name empty. On saving,
// the two fields are treated differently: the blank name is sent as its two spaces, while the
// blank phone becomes nullopt.
TEST_F(Customers, TheCreateFormIsSeededAndSavesWhatWasTyped) {
  std::optional<std::pair<QString, OptText>> sent;
  // Records what was sent and answers with a customer of its own, c9, so the check on picked shows
  // that the pick is the core's reply and not something put together from the form.
  core->onCreateCustomer = [&](const QString& name, const OptText& phone) {
    sent = std::pair(name, phone);
    return person("c9", "  ", phone);
  };
  std::optional<CustomerView> picked;
  CustomerSheet* s = sheet(QStringLiteral("055 123 4567"), [&](const CustomerView& c) { picked = c; });
  s->startCreating();
  EXPECT_EQ(s->phoneField()->text(), QStringLiteral("055 123 4567"));
  EXPECT_TRUE(s->nameField()->text().isEmpty());
  EXPECT_FALSE(s->searchField()->isVisible());
  s->nameField()->controller()->setText(QStringLiteral("  "));
  s->phoneField()->controller()->setText(QStringLiteral("   "));
  s->save();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->first, QStringLiteral("  ")) << "the name as typed";
  EXPECT_EQ(sent->second, std::nullopt) << "a blank phone is none";
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->customerId(), QStringLiteral("c9"));
}

// "Sara 12" has too few digits for a phone and seeds the name. After the core refuses the
// creation, the error is set and the typed name is still there, so the user can correct it and
// save again.
TEST_F(Customers, ARefusedSaveKeepsTheForm) {
  core->onCreateCustomer = [](const QString&, const OptText&) -> CustomerView {
    throw KavroError::forbidden(QStringLiteral("customers"), QStringLiteral("create"));
  };
  CustomerSheet* s = sheet(QStringLiteral("Sara 12"));
  s->startCreating();
  EXPECT_EQ(s->nameField()->text(), QStringLiteral("Sara 12"));
  s->save();
  EXPECT_TRUE(s->error());
  EXPECT_EQ(s->nameField()->text(), QStringLiteral("Sara 12"));
}

// Without an onPick handler, the picked customer must land in the checkout state. The first
// handlers describe an order screen with no open till and no session, so nothing but the click
// puts a customer there.
TEST_F(Customers, APickWithoutAHandlerGoesToTheCheckout) {
  core->onAppRoute = [] { return AppRoute::order; };
  core->onTillLock = [] { return TillLockView({.canOpen = true}); };
  core->onOwnOpenTill = [] { return std::optional<TillView>(); };
  core->onCurrentSession = [] { return std::optional<SessionSnapshot>(); };
  // The listener does nothing with the state; holding the subscription keeps checkoutProvider in
  // use from before the click to the last read, so both reads see the state that the click
  // changed.
  Subscription keep = container.listen(checkoutProvider, [](const CheckoutState&) {});
  // Charge, cash due and the rest to split all equal the amount due, so neither rounding nor a
  // split plays a part in this test.
  core->onTenderSummary = [](qint64 due, qint64, bool, qint64, const QList<CheckoutSplit>&, bool, bool) {
    return TenderSummaryView({.chargeMinor = due,
                              .cashDueMinor = due,
                              .splitRestMinor = due,
                              .labelKey = QStringLiteral("order.total"),
                              .showsChange = true});
  };
  found = {person("c1", "Huda")};
  CustomerSheet* s = sheet();
  // A real click on the tile's body, so the wiring from the tile to the pick is tested as well as
  // where the pick goes.
  QTest::mouseClick(s->tiles().first()->body(), Qt::LeftButton);
  ASSERT_TRUE(container.read(checkoutProvider).customer);
  EXPECT_EQ(container.read(checkoutProvider).customer->customerId(), QStringLiteral("c1"));
}

// ---- the card ------------------------------------------------------------------------------------

class CustomerCard : public Customers {
 protected:
  // Number of address requests that reached the core, needed to tell a card that never asked from
  // one that asked and got an empty list.
  int asked = 0;
  // Runs when the request arrives, so a test may swap it between cards or let it throw.
  std::function<QList<CustomerAddressView>()> answer = [] { return QList<CustomerAddressView>{}; };
  // Opens a card owned by host. The address handler is installed before the card is built, because
  // the card may ask as soon as it exists. The explicit show() is needed from the second card on:
  // Qt keeps a child hidden when it is added to a parent that is already visible.
  CustomerCardSheet* card(CustomerView c) {
    core->onCustomerAddresses = [this](const QString&) {
      ++asked;
      return answer();
    };
    auto* made = new CustomerCardSheet(std::move(c), &host);
    made->setGeometry(host.rect());
    host.show();
    made->show();
    clock.advance(Millis{100});
    return made;
  }
};

// Three cards on one host, each searched through its own pointer because they share object names.
// Without the permission the address part is not built at all. A pending customer gets the empty
// notice without a request. The third card asks once and lists a1.
TEST_F(CustomerCard, AddressesOnlyWithThePermissionAndNeverForAPendingCustomer) {
  permissions.clear();
  CustomerCardSheet* none = card(person("c1", "Huda"));
  EXPECT_FALSE(none->mayViewAddresses());
  EXPECT_EQ(none->findChild<QWidget*>("customers.addresses.empty"), nullptr);
  permissions << QStringLiteral("customers.addresses.view");
  CustomerCardSheet* pending = card(person("c2", "Omar", std::nullopt, false, true));
  // Covers both cards so far: neither the missing permission nor the pending customer may cost a
  // request.
  EXPECT_EQ(asked, 0);
  EXPECT_NE(pending->findChild<QWidget*>("customers.addresses.empty"), nullptr);
  answer = [] {
    return QList<CustomerAddressView>{CustomerAddressView({.auxRef = QStringLiteral("a1"),
                                                           .label = QStringLiteral("Home"),
                                                           .line = QStringLiteral("Street 12"),
                                                           .uses = 3})};
  };
  CustomerCardSheet* member = card(person("c3", "Layla"));
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(member->addresses());
  EXPECT_NE(member->findChild<QWidget*>("customers.address.a1"), nullptr);
}

// One way for the address request to fail, and the words expected for it.
struct AddressFailure {
  const char* name;
  // A function and not a stored exception, so that each case throws its own type; the card has to
  // tell a KavroError from any other exception.
  std::function<void()> raise;
  const char* shown;  // none: the error's human message
  bool fault;         // not the core's answer: reported as well as shown
};
// CustomerCard already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class AddressFailures : public CustomerCard, public ::testing::WithParamInterface<AddressFailure> {};

// raise() throws, so the empty list after it only satisfies the return type. The failure must
// leave an error text on the card, and a report only when the case is marked as a fault.
TEST_P(AddressFailures, SayWhyInPlaceOfTheList) {
  answer = [] {
    GetParam().raise();
    return QList<CustomerAddressView>{};
  };
  // Has to exist before the card is built, because the failure happens, and is reported, while
  // card() runs.
  test::ReportCapture reports;
  CustomerCardSheet* c = card(person("c1", "Huda"));
  EXPECT_EQ(reports.reports.size(), GetParam().fault ? 1u : 0u);
  ASSERT_TRUE(c->error());
  // Built from an error equal to the one the Refused case throws and worded by the same core, so
  // the comparison does not repeat the message text. It is used only when shown is null.
  const QString human =
      KavroErrorMessage::humanMessage(*core, KavroError::validation(QStringLiteral("customer"), QStringLiteral("unknown")));
  EXPECT_EQ(*c->error(), GetParam().shown ? QString::fromLatin1(GetParam().shown) : human);
}

// Offline and transient failures share one text, a refusal by the core uses its human message, and
// an exception that is not a KavroError gets a general text and a report.
INSTANTIATE_TEST_SUITE_P(
    Errors, AddressFailures,
    ::testing::Values(
        AddressFailure{"Offline", [] { throw KavroError::offline(QStringLiteral("no link")); },
                       "customers.addresses_offline", false},
        AddressFailure{"Transient", [] { throw KavroError::transient(QStringLiteral("busy")); },
                       "customers.addresses_offline", false},
        AddressFailure{"Refused", [] { throw KavroError::validation(QStringLiteral("customer"), QStringLiteral("unknown")); },
                       nullptr, false},
        AddressFailure{"Other", [] { throw std::runtime_error("bad reply"); }, "customers.addresses_failed", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A core whose addresses answer only when the test lets them.
class HeldAddresses : public test::FakeKavroBridge {
 public:
  // Completing this releases the requests waiting on it; until then a card stays in its loading
  // state.
  Completer<> gate;
  // Counts replies after the wait, so it proves that a held request really ran on to its end.
  int answered = 0;
  // Suspends before doing anything else and counts only once resumed. The id is a reference that
  // may be gone by then, so it is not read after the wait.
  QCoro::Task<QList<CustomerAddressView>> customerAddresses(const QString&) override {
    Future<void> wait = gate.future();
    co_await wait;
    ++answered;
    co_return QList<CustomerAddressView>{CustomerAddressView({.auxRef = QStringLiteral("a1"),
                                                              .label = QStringLiteral("Home"),
                                                              .line = QStringLiteral("Street 12"),
                                                              .uses = 3})};
  }
};

// The order is the point: the card is deleted while its request is suspended, and only then does
// the gate open. answered being 1 shows that the reply did arrive with no card left, so the test
// would not pass merely because the request was dropped.
TEST(CustomerCardLate, AddressesArrivingAfterTheCardClosedGoNowhere) {
  ScopedFakeClock clock;
  auto core = std::make_shared<HeldAddresses>();
  core->onTr = [](const QString& key) { return key; };
  core->onCan = [](const QString&) { return true; };
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core))}};
  QWidget host;
  provideContainer(&host, container);
  host.resize(420, 640);
  auto* card = new CustomerCardSheet(person("c1", "Huda"), &host);
  host.show();
  clock.advance(Millis{100});
  EXPECT_FALSE(card->addresses()) << "still loading";
  EXPECT_NE(card->findChild<QWidget*>(QStringLiteral("customers.addresses.loading")), nullptr);
  // Deleting a child by hand takes it out of host's list of children, so host does not delete it
  // again at the end.
  delete card;
  core->gate.complete();
  clock.advance(Millis{100});
  EXPECT_EQ(core->answered, 1);
  EXPECT_TRUE(host.findChildren<CustomerCardSheet*>().isEmpty());
}

// The lookup of c404 throws, which must leave the row without a customer and with a height of 0,
// so the column gives it no space. The row for c1, in the same column, has a height above 0.
TEST_F(Customers, TheLinkedRowTakesNoRoomWithoutACustomer) {
  core->onCustomerById = [](const QString& id) -> std::optional<CustomerView> {
    if (id == QStringLiteral("c1")) return person("c1", "Huda", QStringLiteral("055"), true);
    throw KavroError::validation(QStringLiteral("customer"), QStringLiteral("unknown"));
  };
  auto* column = new QVBoxLayout(&host);
  auto* unknown = new LinkedCustomerRow(QStringLiteral("c404"), std::nullopt, &host);
  auto* known = new LinkedCustomerRow(QStringLiteral("c1"), QStringLiteral("Sami 0559"), &host);
  column->addWidget(unknown);
  column->addWidget(known);
  host.show();
  clock.advance(Millis{100});
  EXPECT_FALSE(unknown->customer());
  EXPECT_EQ(unknown->sizeHint().height(), 0);
  ASSERT_TRUE(known->customer());
  EXPECT_GT(known->sizeHint().height(), 0);
}

// Renders the sheet, the card and the linked row in each look, then checks that the expected words
// are whole on the picture. The core and the container are shared by the three views of a look;
// the page is new for each view and is gone before the container.
TEST(CustomersGallery, SheetCardAndLinkedRow) {
  ScopedFakeClock clock;
  for (const test::Look& look : test::kLooks) {
    auto core = std::make_shared<test::FakeKavroBridge>();
    const QJsonObject words = texts(look.rtl);
    core->onTr = [words](const QString& key) { return words.value(key).toString(key); };
    core->onCan = [](const QString&) { return true; };
    // The three people cover a member with a phone, a pending customer without one, and a plain
    // customer with a phone. The first is also the one shown by the card and the linked row.
    const QList<CustomerView> people{person("c1", look.rtl ? "هدى سالم" : "Huda Salem", QStringLiteral("+966500000101"), true),
                                     person("c2", look.rtl ? "عمر ناصر" : "Omar Nasser", std::nullopt, false, true),
                                     person("c3", look.rtl ? "ليلى حداد" : "Layla Haddad", QStringLiteral("+966500000105"))};
    core->onSearchCustomers = [people](const QString&) { return people; };
    core->onCustomerById = [people](const QString&) -> std::optional<CustomerView> { return people.first(); };
    // The first address has a label and a note; the second has neither, so the card is also drawn
    // with just the address line.
    core->onCustomerAddresses = [&look](const QString&) {
      return QList<CustomerAddressView>{
          CustomerAddressView(
              {.auxRef = QStringLiteral("a1"),
               .label = look.rtl ? QStringLiteral("المنزل") : QStringLiteral("Home"),
               .line = look.rtl ? QStringLiteral("العليا، شارع 12، فيلا 4")
                                : QStringLiteral("Al Olaya, street 12, villa 4"),
               .note = look.rtl ? QStringLiteral("رمز البوابة 4471") : QStringLiteral("Gate code 4471"),
               .uses = 9}),
          CustomerAddressView({.auxRef = QStringLiteral("a2"),
                               .line = look.rtl ? QStringLiteral("حياة مول، المدخل الشمالي")
                                                : QStringLiteral("Hayat Mall, north entrance"),
                               .uses = 1})};
    };
    ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core))}};
    for (const char* view : {"sheet", "card", "linked"}) {
      QWidget page;
      KavroThemeManager theme;
      theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
      theme.attach(&page);
      page.setAutoFillBackground(true);
      page.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
      provideContainer(&page, container);
      page.resize(420, 640);
      auto* column = new QVBoxLayout(&page);
      if (QLatin1String(view) == QLatin1String("sheet"))
        column->addWidget(new CustomerSheet(std::nullopt, QString(), {}, &page));
      else if (QLatin1String(view) == QLatin1String("card"))
        column->addWidget(new CustomerCardSheet(people.first(), &page));
      else
        column->addWidget(new LinkedCustomerRow(QStringLiteral("c1"), QStringLiteral("Sami 0559"), &page));
      column->addStretch(1);
      page.show();
      // Runs the opening work and timers, then delivers posted layout requests by hand before the
      // picture is taken. The second round picks up what the first layout or later timers posted;
      // without it the page could be drawn with stale sizes.
      clock.advance(Millis{400});
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      clock.advance(Millis{100});
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      const test::Shown shown =
          test::Shown::render(&page, QStringLiteral("customers_%1_%2").arg(QLatin1String(view), QLatin1String(look.name)));
      // Unlike onTr, this has no fallback to the key, so a word missing from the table does not
      // pass as its own key.
      const auto tr = [&words](const char* key) { return words.value(QLatin1String(key)).toString(); };
      if (QLatin1String(view) == QLatin1String("sheet")) {
        // Each found person on a tile of their own, with the phone or that they are not synced yet.
        EXPECT_TRUE(shown.whole({people[0].name(), QStringLiteral("+966500000101")}, QStringLiteral("customers.tile.c1")))
            << look.name;
        EXPECT_TRUE(shown.whole({people[1].name(), tr("customers.pending")}, QStringLiteral("customers.tile.c2")))
            << look.name;
        EXPECT_TRUE(shown.whole({people[2].name()}, QStringLiteral("customers.tile.c3"))) << look.name;
        EXPECT_TRUE(shown.whole({tr("customers.add_new")}, QStringLiteral("customers.add_new"))) << look.name;
      } else if (QLatin1String(view) == QLatin1String("card")) {
        EXPECT_TRUE(shown.whole({people[0].name()}, QStringLiteral("customers.card.name"))) << look.name;
        // Has no third argument, so the words are not tied to one named widget. The member mark is
        // compared in upper case, as drawn; Arabic has no case, so toUpper leaves it unchanged.
        EXPECT_TRUE(shown.whole({QStringLiteral("+966500000101"), tr("customers.member").toUpper()})) << look.name;
        EXPECT_TRUE(shown.whole({look.rtl ? QStringLiteral("العليا، شارع 12، فيلا 4") : QStringLiteral("Al Olaya, street 12, villa 4"),
                                 look.rtl ? QStringLiteral("رمز البوابة 4471") : QStringLiteral("Gate code 4471")},
                                QStringLiteral("customers.address.a1")))
            << look.name;
        EXPECT_TRUE(shown.whole({look.rtl ? QStringLiteral("حياة مول، المدخل الشمالي") : QStringLiteral("Hayat Mall, north entrance")},
                                QStringLiteral("customers.address.a2")))
            << look.name;
      } else {
        // The name line may be cut at this width (a cut label offers its text); what it is and the mark are whole.
        EXPECT_TRUE(shown.whole({tr("order.customer"), tr("customers.member").toUpper()}, QStringLiteral("customers.linked")))
            << look.name;
      }
    }
  }
}

// The card while loading, failing and for a pending customer; the create form refused.
TEST(CustomersGallery, CardStatesAndARefusedCreateForm) {
  ScopedFakeClock clock;
  test::ReportCapture reports;  // the failed card's reply is a fault, reported as well as shown
  for (const test::Look& look : test::kLooks) {
    const QJsonObject words = texts(look.rtl);
    const CustomerView huda = person("c1", look.rtl ? "هدى سالم" : "Huda Salem", QStringLiteral("+966500000101"), true);
    for (const char* view : {"card_loading", "card_offline", "card_failed", "card_pending", "sheet_create_error"}) {
      const QLatin1String name(view);
      // Made for every view, even those that swap in another core below, so that the gate can be
      // completed in one place at the end of the round. The pending card keeps this core too, but
      // asks it nothing.
      auto held = std::make_shared<HeldAddresses>();  // addresses that never come while the card is shown
      std::shared_ptr<test::FakeKavroBridge> core = held;
      if (name == QLatin1String("card_offline") || name == QLatin1String("card_failed")) {
        core = std::make_shared<test::FakeKavroBridge>();
        const bool offline = name == QLatin1String("card_offline");
        // One handler for both failures: a KavroError for the offline view, and a plain
        // runtime_error, which the card treats as a fault, for the failed one.
        core->onCustomerAddresses = [offline](const QString&) -> QList<CustomerAddressView> {
          if (offline) throw KavroError::offline(QStringLiteral("no link"));
          throw std::runtime_error("bad reply");
        };
      }
      core->onTr = [words](const QString& key) { return words.value(key).toString(key); };
      core->onCan = [](const QString&) { return true; };
      core->onSearchCustomers = [](const QString&) { return QList<CustomerView>{}; };
      core->onCreateCustomer = [](const QString&, const OptText&) -> CustomerView {
        throw KavroError::validation(QStringLiteral("phone"), QStringLiteral("already used"));
      };
      ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core))}};
      {
        // The page lives in an inner block so that it and its card are gone before the gate is
        // completed below.
        QWidget page;
        KavroThemeManager theme;
        theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
        theme.attach(&page);
        page.setAutoFillBackground(true);
        page.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
        provideContainer(&page, container);
        page.resize(420, 640);
        auto* column = new QVBoxLayout(&page);
        CustomerSheet* sheet = nullptr;
        if (name == QLatin1String("sheet_create_error")) {
          // A query of digits only, so the form opens with the phone filled in and just the name
          // is left to type.
          sheet = new CustomerSheet(std::nullopt, QStringLiteral("0551234567"), {}, &page);
          column->addWidget(sheet);
        } else if (name == QLatin1String("card_pending")) {
          column->addWidget(new CustomerCardSheet(
              person("c2", look.rtl ? "عمر ناصر" : "Omar Nasser", std::nullopt, false, true), &page));
        } else {
          column->addWidget(new CustomerCardSheet(huda, &page));
        }
        column->addStretch(1);
        page.show();
        clock.advance(Millis{400});
        // The form is opened after the page is shown and the opening search is over. save() then
        // meets the core's refusal, and the error it sets is what this view is for.
        if (sheet) {
          sheet->startCreating();
          sheet->nameField()->controller()->setText(look.rtl ? QStringLiteral("سارة") : QStringLiteral("Sara"));
          sheet->save();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        clock.advance(Millis{100});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const test::Shown shown =
            test::Shown::render(&page, QStringLiteral("customers_%1_%2").arg(name, QLatin1String(look.name)));
        const auto tr = [&words](const char* key) { return words.value(QLatin1String(key)).toString(); };
        QStringList says;
        QString within;
        if (name == QLatin1String("sheet_create_error")) {
          // The refusal beside the form, which keeps its save button.
          says = {tr("customers.save"), QStringLiteral("phone already used")};
          within = QStringLiteral("customer-sheet");
        } else if (name == QLatin1String("card_pending")) {
          says = {look.rtl ? QStringLiteral("عمر ناصر") : QStringLiteral("Omar Nasser"), tr("customers.no_phone"),
                  tr("customers.pending").toUpper(), tr("customers.addresses_empty")};
          within = QStringLiteral("customer-card");
        } else {
          // Words shared by the loading, offline and failed cards: whatever happens to the
          // addresses, the name, the phone and the heading stay. The two failures add their own
          // text.
          says = {huda.name(), QStringLiteral("+966500000101"), tr("customers.addresses").toUpper()};
          if (name == QLatin1String("card_offline")) says << tr("customers.addresses_offline");
          if (name == QLatin1String("card_failed")) says << tr("customers.addresses_failed");
          within = QStringLiteral("customer-card");
        }
        EXPECT_TRUE(shown.whole(says, within)) << view << " " << look.name;
      }
      // Lets a request still held by the loading card run to its end, with the card already gone,
      // before the core and container of this round are destroyed. For the other views nothing
      // waits on the gate.
      held->gate.complete();
      clock.advance(Millis{100});
    }
  }
}

}  // namespace
}  // namespace kavro
