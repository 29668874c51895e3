// The audit itself, on small windows made to hold one fault each: a table whose header is cut, an
// Arabic line whose marks are cut off at the top, two siblings lying on each other, controls a screen
// reader cannot name or that leave a figure unsaid, an amount field no one said the use of, a control
// moved under a pending tap; and a window that holds none of them, so the audit is seen to tell the two
// apart.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "design_system/amount_field.h"
#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "design_system/data_table.h"
#include "design_system/design_support.h"
#include "design_system/toast.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "harness/screens.h"
#include "layout_audit/audit.h"
#include "layout_audit/tour.h"
#include "toolkit/accessible_control.h"
#include "toolkit/bidi_text.h"
#include "toolkit/fake_clock.h"
#include "toolkit/painted_control.h"
#include "toolkit/tap_guard.h"
#include "toolkit/text_painter.h"

namespace kavro {
namespace {

using audit::Fault;

struct Row {
  QString name;
  QString waiter;
};

class AuditFixture : public ::testing::Test {
 protected:
  AuditFixture() : page(test::kLooks[0]) { page.resize(420, 300); }

  QList<audit::Finding> check(const QList<audit::AllowedCut>& allowed = {}) {
    page.show();
    // Two frames: a label learns it was cut after the paint that cut it.
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      page.grab();
      clock.advance(Millis{16});
    }
    return audit::Audit(allowed, [](const QWidget*) { return false; }).check(&page);
  }
  static QList<Fault> faults(const QList<audit::Finding>& findings) {
    QList<Fault> out;
    for (const audit::Finding& f : findings) out << f.fault;
    return out;
  }
  static QString said(const QList<audit::Finding>& findings) {
    QStringList out;
    for (const audit::Finding& f : findings) out << f.describe();
    return out.join(QLatin1Char('\n'));
  }

  ScopedFakeClock clock;
  test::ThemedPage page;
  audit::Look look{QStringLiteral("fixture"), {420, 300}, QStringLiteral("en"), QStringLiteral("light")};
};

TEST_F(AuditFixture, FindsACutHeaderAndNamesIt) {
  KavroDataTableFields<Row> fields;
  // Two columns that may not be dropped, each needing more than half of a narrow table.
  fields.columns = {KavroColumn<Row>{.label = QStringLiteral("Customer name"),
                                     .textOf = [](const Row& r) { return r.name; },
                                     .width = 150},
                    KavroColumn<Row>{.label = QStringLiteral("Waiter on the table"),
                                     .textOf = [](const Row& r) { return r.waiter; }}};
  fields.state = KavroTableData<Row>{.rows = {{QStringLiteral("Om"), QStringLiteral("Sara")}}};
  fields.phoneLayout = false;
  auto* table = new KavroDataTable<Row>(fields, &page);
  table->setObjectName(QStringLiteral("fixture.table"));
  table->setGeometry(0, 0, 300, 200);

  const QList<audit::Finding> findings = check();
  ASSERT_EQ(faults(findings), QList<Fault>{Fault::cut}) << said(findings).toStdString();
  EXPECT_EQ(findings[0].text, QStringLiteral("WAITER ON THE TABLE"));
  EXPECT_TRUE(findings[0].path.startsWith(QStringLiteral("fixture.table"))) << findings[0].path.toStdString();
  const QString line = findings[0].describe();
  EXPECT_TRUE(line.contains(QStringLiteral("text cut"))) << line.toStdString();

  // The failure's picture is written, named for where it was seen.
  const QString png = audit::Audit::writeOutlined(&page, look, findings);
  EXPECT_TRUE(png.endsWith(QStringLiteral("audit_fixture_420x300_en_light.png"))) << png.toStdString();
  EXPECT_FALSE(QImage(png).isNull());
}

TEST_F(AuditFixture, FindsAnArabicLineWhoseMarksAreCut) {
  page.setLayoutDirection(Qt::RightToLeft);
  // Marks above and below the letters; the box is as high as the Latin letters need, not the Arabic.
  auto* text = new KavroClippedText(QStringLiteral("مُحَمَّدٌ يُرِيدُ قَهْوَةً"), KavroType::body(), &page);
  text->setObjectName(QStringLiteral("fixture.arabic"));
  text->setGeometry(10, 10, 380, int(KavroType::body().size));

  const QList<audit::Finding> findings = check();
  ASSERT_TRUE(faults(findings).contains(Fault::clippedLetters)) << said(findings).toStdString();
  EXPECT_EQ(findings[faults(findings).indexOf(Fault::clippedLetters)].widget, QStringLiteral("fixture.arabic"));
}

// A reference beside Arabic is taken apart by the line ("1001-W#") unless it has an isolate of its
// own; so is a phone's grouping and a code's order.
TEST_F(AuditFixture, FindsAReferenceTakenApartByAnArabicLine) {
  page.setLayoutDirection(Qt::RightToLeft);
  auto* bare = new KavroRoleText(QStringLiteral("المرجع #W-1001"), KavroType::body(), &KavroColors::text, 1, &page);
  bare->setObjectName(QStringLiteral("fixture.bare"));
  bare->setGeometry(10, 10, 380, 30);
  auto* kept = new KavroRoleText(QStringLiteral("المرجع ") + bidi::ltr(u"#W-1001"), KavroType::body(), &KavroColors::text,
                                 1, &page);
  kept->setObjectName(QStringLiteral("fixture.kept"));
  kept->setGeometry(10, 50, 380, 30);

  const QList<audit::Finding> findings = check();
  ASSERT_EQ(faults(findings), QList<Fault>{Fault::brokenUnit}) << said(findings).toStdString();
  EXPECT_EQ(findings[0].widget, QStringLiteral("fixture.bare"));
}

TEST(BrokenUnit, OnlyAUnitOutsideAnIsolateInARightToLeftLine) {
  const struct {
    QString text;
    bool rightToLeft;
    const char* unit;
  } rows[] = {
      {QStringLiteral("الطلب #W-1001"), true, "#W-1001"},
      {QStringLiteral("#0024"), true, "#0024"},
      {QStringLiteral("مثل TILL-2"), true, "TILL-2"},
      {QStringLiteral("Huda · +966 55 123 4567"), true, "+966 55 123 4567"},
      {QStringLiteral("B-0007 · طاولة"), false, "B-0007"},  // Arabic in it: the line may run either way
      {QStringLiteral("Order #W-1001"), false, ""},          // a left-to-right line keeps it
      {QStringLiteral("الطلب ") + bidi::ltr(u"#W-1001"), true, ""},
      {bidi::isolate(u"Huda") + QStringLiteral(" · ") + bidi::ltr(u"+966 55 123 4567"), true, ""},
      {QStringLiteral("T4 · 14:05 · 2026-12-18"), true, ""},  // labels, times and dates read right already
  };
  for (const auto& row : rows)
    EXPECT_EQ(audit::brokenUnit(row.text, row.rightToLeft), QString::fromUtf8(row.unit)) << row.text.toStdString();
}

TEST_F(AuditFixture, FindsSiblingsLyingOnEachOther) {
  auto* pay = new KavroButton(QStringLiteral("Pay"), {}, KavroButtonVariant::primary, KavroButtonSize::regular, &page);
  pay->setObjectName(QStringLiteral("fixture.pay"));
  auto* park = new KavroButton(QStringLiteral("Park"), {}, KavroButtonVariant::primary, KavroButtonSize::regular, &page);
  park->setObjectName(QStringLiteral("fixture.park"));
  pay->setGeometry(10, 10, 160, 48);
  park->setGeometry(150, 30, 160, 48);

  const QList<audit::Finding> findings = check();
  ASSERT_EQ(faults(findings), QList<Fault>{Fault::overlap}) << said(findings).toStdString();
  EXPECT_EQ(findings[0].widget, QStringLiteral("fixture.pay"));
  EXPECT_TRUE(findings[0].detail.contains(QStringLiteral("fixture.park"))) << findings[0].detail.toStdString();
  EXPECT_EQ(findings[0].where, pay->geometry().intersected(park->geometry()));
}

TEST_F(AuditFixture, FindsAChildReachingOutOfItsParent) {
  auto* card = new QWidget(&page);
  card->setGeometry(10, 10, 200, 100);
  auto* button = new KavroButton(QStringLiteral("Pay"), {}, KavroButtonVariant::primary, KavroButtonSize::regular, card);
  button->setObjectName(QStringLiteral("fixture.pay"));
  button->setGeometry(120, 10, 120, 48);

  const QList<audit::Finding> findings = check();
  ASSERT_EQ(faults(findings), QList<Fault>{Fault::outside}) << said(findings).toStdString();
  EXPECT_EQ(findings[0].widget, QStringLiteral("fixture.pay"));
}

// A cut is a fault even where cutting is allowed while the widgets in its row have the room it lacks;
// where they have not, the allowance stands.
TEST_F(AuditFixture, FindsATextCutBesideRoomToSpare) {
  auto* online = new KavroButton(QStringLiteral("Online orders"), {}, KavroButtonVariant::secondary,
                                 KavroButtonSize::compact, &page);
  online->setObjectName(QStringLiteral("fixture.online"));
  auto* bills = new KavroButton(QStringLiteral("Bills"), {}, KavroButtonVariant::secondary, KavroButtonSize::compact, &page);
  const int need = online->sizeHint().width() - 50;
  online->setGeometry(10, 10, 50, 44);
  bills->setGeometry(68, 10, bills->sizeHint().width() + need, 44);
  const audit::AllowedCut narrow{QRegularExpression(QStringLiteral(".*")), QRegularExpression(),
                                 QStringLiteral("labels are cut on narrow screens"), true};

  const QList<audit::Finding> findings = check({narrow});
  ASSERT_EQ(faults(findings), QList<Fault>{Fault::cutBesideRoom}) << said(findings).toStdString();
  EXPECT_EQ(findings[0].widget, QStringLiteral("fixture.online"));

  bills->setGeometry(68, 10, bills->sizeHint().width() + need / 2, 44);
  EXPECT_EQ(said(check({narrow})), QString());
}

// On a phone a label may be cut with its full text offered; a reference, a clock time or a person's
// name never: a person goes by them. In Arabic too, where each sits in an isolate of its own.
struct IdentityCase {
  const char* name;
  Qt::LayoutDirection direction;
  QStringList texts;  // a label that may be cut, then one with each thing a person goes by
};

class IdentityCut : public AuditFixture, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(IdentityCut, FindsAReferenceATimeOrANameCutWhereLabelsMayBe) {
  page.setLayoutDirection(GetParam().direction);
  auto* column = new QVBoxLayout(&page);
  const QStringList& texts = GetParam().texts;
  for (const QString& text : texts) {
    auto* label = new KavroClippedText(text, KavroType::body());
    label->setMaximumWidth(70);
    column->addWidget(label);
  }
  const QList<audit::Finding> findings = check(audit::allowedCuts());
  QStringList cut;
  for (const audit::Finding& f : findings) {
    EXPECT_EQ(f.fault, Fault::cut) << f.describe().toStdString();
    cut << f.text;
  }
  EXPECT_EQ(cut, texts.mid(1)) << said(findings).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, IdentityCut,
    ::testing::Values(
        IdentityCase{"English",
                     Qt::LeftToRight,
                     {QStringLiteral("Start preparing the order now"), QStringLiteral("W-1001 · Collect at the desk"),
                      QStringLiteral("Served at 19:30 today"), QStringLiteral("Guest Huda Al-Harbi"),
                      QStringLiteral("Bill #0007 for the terrace")}},
        IdentityCase{"Arabic",
                     Qt::RightToLeft,
                     {QStringLiteral("ابدأ تحضير الطلب الآن من فضلك"),
                      bidi::ltr(u"W-1001") + QStringLiteral(" · الاستلام من المكتب"),
                      QStringLiteral("يقدم عند الساعة ") + bidi::ltr(u"19:30") + QStringLiteral(" اليوم"),
                      QStringLiteral("الضيفة ") + bidi::isolate(u"Huda Al-Harbi") + QStringLiteral(" على الطاولة"),
                      QStringLiteral("فاتورة ") + bidi::ltr(u"#0007") + QStringLiteral(" للشرفة")}}),
    [](const auto& info) { return std::string(info.param.name); });

// A toast laid by hand over a button at the foot: found and named; over a list that scrolls a passing
// one is allowed (a person moves the rows away) but the sticky alert is not, and over the same list on
// an open card no toast is, nor over what the card shows; its bare surface is free.
TEST_F(AuditFixture, FindsAToastOverAControlUnlessTheControlScrollsOnTheScreenItself) {
  auto* send = new KavroButton(QStringLiteral("Send"), [] {}, KavroButtonVariant::primary, KavroButtonSize::regular, &page);
  send->setObjectName(QStringLiteral("send"));
  send->setGeometry(0, 240, 420, 60);
  auto* scroll = new QScrollArea(&page);
  scroll->setGeometry(0, 0, 420, 200);
  auto* rows = new QWidget;
  rows->setFixedSize(400, 800);
  auto* row = new KavroButton(QStringLiteral("Coffee card"), [] {}, KavroButtonVariant::ghost, KavroButtonSize::regular, rows);
  row->setObjectName(QStringLiteral("coffee-card"));
  row->setGeometry(0, 100, 400, 60);
  auto* total = new KavroClippedText(QStringLiteral("SAR 12.00"), KavroType::title(), rows);
  total->setObjectName(QStringLiteral("total"));
  total->setGeometry(0, 10, 400, 40);
  scroll->setWidget(rows);
  auto* toast = new ToastHost(&page);
  ToastData passing;
  passing.id = 1;
  passing.message = QStringLiteral("Saved");
  toast->setToast(passing);
  page.show();
  clock.advance(Millis{500});
  const audit::Audit audit({}, [](const QWidget*) { return false; });
  const auto lay = [&](int y) {
    toast->setGeometry(60, y, 300, 44);
    return audit.toastOver(&page);
  };
  EXPECT_TRUE(lay(120).isEmpty()) << "over a row of a list that scrolls";
  // The list's last button with the list at its end: no scroll moves it from under the pill.
  auto* close = new KavroButton(QStringLiteral("Close till"), [] {}, KavroButtonVariant::primary,
                                KavroButtonSize::regular, rows);
  close->setObjectName(QStringLiteral("close-till"));
  close->setGeometry(0, 740, 400, 60);
  close->show();
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  const QList<audit::Finding> overClose = lay(150);
  ASSERT_EQ(overClose.size(), 1) << said(overClose).toStdString();
  EXPECT_EQ(overClose.first().widget, QStringLiteral("close-till"));
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() - 100);
  EXPECT_TRUE(lay(150).isEmpty()) << "scrolled back a little, the list can lift it clear";
  scroll->verticalScrollBar()->setValue(0);
  const QList<audit::Finding> overSend = lay(230);
  ASSERT_EQ(overSend.size(), 1) << said(overSend).toStdString();
  EXPECT_EQ(overSend.first().fault, Fault::toastOverControl);
  EXPECT_EQ(overSend.first().widget, QStringLiteral("send"));
  send->setEnabled(false);
  EXPECT_TRUE(lay(230).isEmpty()) << "a disabled control";
  // The sticky alert waits for an answer: over a row of that list it is found all the same.
  ToastData alert;
  alert.id = 2;
  alert.message = QStringLiteral("New online order");
  alert.sticky = true;
  toast->setToast(alert);
  clock.advance(Millis{500});
  const QList<audit::Finding> alertOverRow = lay(120);
  ASSERT_EQ(alertOverRow.size(), 1) << said(alertOverRow).toStdString();
  EXPECT_EQ(alertOverRow.first().widget, QStringLiteral("coffee-card"));
  toast->setToast(passing);
  clock.advance(Millis{500});
  // The same list on an open card: every control counts.
  ToastHost::keepClearOf(scroll, ToastHost::Clear::card);
  const QList<audit::Finding> overRow = lay(110);
  ASSERT_EQ(overRow.size(), 1) << said(overRow).toStdString();
  EXPECT_EQ(overRow.first().widget, QStringLiteral("coffee-card"));
  const QList<audit::Finding> overTotal = lay(5);
  ASSERT_EQ(faults(overTotal), QList<Fault>{Fault::toastOverText}) << said(overTotal).toStdString();
  EXPECT_EQ(overTotal.first().widget, QStringLiteral("total"));
  EXPECT_EQ(overTotal.first().text, QStringLiteral("SAR 12.00"));
  EXPECT_TRUE(lay(54).isEmpty()) << said(lay(54)).toStdString();
}

// A control that something no one asked for moves (a band taking the foot of the screen) is found, unless
// a press aimed at where it was is held back; one that stays where it was is not.
TEST_F(AuditFixture, FindsAControlMovedUnderAPendingTap) {
  auto* column = new QVBoxLayout(&page);
  column->setContentsMargins(0, 0, 0, 0);
  auto* menu = new KavroButton(QStringLiteral("Menu"), [] {});
  menu->setObjectName(QStringLiteral("menu"));
  auto* charge = new KavroButton(QStringLiteral("Charge"), [] {});
  charge->setObjectName(QStringLiteral("charge"));
  column->addWidget(menu);
  column->addStretch(1);
  column->addWidget(charge);
  page.show();
  QCoreApplication::sendPostedEvents();
  const audit::Audit audit({}, [](const QWidget*) { return false; });
  const auto moveFoot = [&](int band) {
    column->setContentsMargins(0, 0, 0, band);
    column->activate();
    QCoreApplication::sendPostedEvents();
  };
  QList<audit::Audit::Place> places = audit.controlPlaces(&page);
  ASSERT_EQ(places.size(), 2);
  moveFoot(64);
  const QList<audit::Finding> moved = audit.movedUnderTap(&page, places, QStringLiteral("a band came"));
  ASSERT_EQ(faults(moved), QList<Fault>{Fault::movedUnderTap}) << said(moved).toStdString();
  EXPECT_EQ(moved.first().widget, QStringLiteral("charge"));
  EXPECT_TRUE(moved.first().describe().contains(QStringLiteral("a band came"))) << moved.first().describe().toStdString();

  // Moved back with the screen marked as changed by itself: a tap on its way is dropped.
  places = audit.controlPlaces(&page);
  tap_guard::changedBySelf(&page);
  moveFoot(0);
  EXPECT_TRUE(audit.movedUnderTap(&page, places, QStringLiteral("the band went")).isEmpty());
  // The hold is over: the next move is found again.
  clock.advance(tap_guard::kSettle + Millis{1});
  places = audit.controlPlaces(&page);
  moveFoot(64);
  EXPECT_EQ(faults(audit.movedUnderTap(&page, places, QStringLiteral("a band came"))), QList<Fault>{Fault::movedUnderTap});
}

// A bar beside content that fits the view at its full width is found; a bar beside content taller than
// the view is not.
TEST_F(AuditFixture, FindsAScrollBarKeptWhereAllFits) {
  auto* column = new QVBoxLayout(&page);
  auto* area = new QScrollArea;
  area->setObjectName(QStringLiteral("fixture.scroll"));
  area->setWidgetResizable(true);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* content = new QWidget;
  auto* lines = new QVBoxLayout(content);
  auto* text = new KavroClippedText(QStringLiteral("No cash movements yet"), KavroType::body());
  lines->addWidget(text);
  area->setWidget(content);
  column->addWidget(area);

  const QList<audit::Finding> fits = check();
  ASSERT_EQ(faults(fits), QList<Fault>{Fault::needlessBar}) << said(fits).toStdString();
  EXPECT_EQ(fits[0].widget, QStringLiteral("fixture.scroll"));

  content->setMinimumHeight(1000);
  EXPECT_EQ(said(check()).toStdString(), "");
}

// What fits passes, in both directions; a cut that is allowed passes only while the label offers its
// full text, and an allowance for narrow windows does not reach a wide one.
TEST_F(AuditFixture, PassesWhatFitsAndAllowedCutsThatOfferTheirText) {
  auto* column = new QVBoxLayout(&page);
  auto* fits = new KavroClippedText(QStringLiteral("Close till"), KavroType::title());
  auto* arabic = new KavroClippedText(QStringLiteral("إغلاق الصندوق"), KavroType::title());
  auto* name = new KavroClippedText(QStringLiteral("Huda Al-Harbi and her party of twelve at the window"), KavroType::body());
  name->setObjectName(QStringLiteral("fixture.name"));
  auto* pay = new KavroButton(QStringLiteral("Pay"), {});
  for (QWidget* w : {static_cast<QWidget*>(fits), static_cast<QWidget*>(arabic), static_cast<QWidget*>(name),
                     static_cast<QWidget*>(pay)})
    column->addWidget(w);
  name->setMaximumWidth(120);

  const audit::AllowedCut names{QRegularExpression(QStringLiteral("^fixture\\.name$")), QRegularExpression(),
                                QStringLiteral("long names are cut"), false};
  EXPECT_EQ(said(check({names})), QString());

  // Hints switched off above it: the name is cut and offered nowhere.
  KavroHoldHints::mark(&page);
  const QList<audit::Finding> hidden = check({names});
  ASSERT_EQ(faults(hidden), QList<Fault>{Fault::hiddenCut}) << said(hidden).toStdString();
  KavroHoldHints::mark(&page, false);

  const audit::AllowedCut narrow{QRegularExpression(QStringLiteral(".*")), QRegularExpression(),
                                 QStringLiteral("labels are cut on narrow screens"), true};
  EXPECT_EQ(faults(check({narrow})), QList<Fault>{});
  page.resize(1280, 300);
  const QList<audit::Finding> wide = check({narrow});
  EXPECT_EQ(faults(wide), QList<Fault>{Fault::cut}) << said(wide).toStdString();
}

}  // namespace
}  // namespace kavro

namespace kavro {
namespace {

// A control that paints `shown` and is named `name` (none: unnamed).
class Shows : public PaintedControl {
 public:
  Shows(QWidget* parent, QString shown, const QString& name) : PaintedControl(parent), shown_(std::move(shown)) {
    setOnTap([] {});
    if (!name.isEmpty()) setAccessibleName(name);
  }

 protected:
  void paintContent(QPainter& painter) override {
    TextPainter::paint(painter, QRectF(rect()), shown_, KavroType::body(), {});
  }

 private:
  QString shown_;
};

TEST_F(AuditFixture, ControlsWithoutANameOrWithAFigureLeftUnsaidAreFoundAndWholeOnesAreNot) {
  struct Case {
    const char* shown;
    const char* name;
    QList<Fault> expected;
  };
  const Case cases[] = {
      {"Charge  SAR 9.00", "Charge, SAR 9.00", {}},
      // Arabic digits and mark-wrapped amounts count as the same figure.
      {"\u0662\u0660\u066B\u0660\u0660 \u0631.\u0633", "Cash received, \u2066SAR 20.00\u2069", {}},
      {"Charge  SAR 9.00", "Charge", {Fault::figureUnspoken}},
      {"Bills  4", "Bills", {Fault::figureUnspoken}},
      {"×", "", {Fault::unnamed}},
  };
  for (const Case& c : cases) {
    QWidget holder(&page);
    holder.setGeometry(page.rect());
    auto* control = new Shows(&holder, QString::fromUtf8(c.shown), QString::fromUtf8(c.name));
    control->setObjectName(QStringLiteral("fixture.control"));
    control->setGeometry(10, 10, 240, 44);
    holder.show();
    page.show();
    const QList<audit::Finding> findings = audit::Audit({}, [](const QWidget*) { return false; }).accessibility(&page);
    EXPECT_EQ(faults(findings), c.expected) << c.shown << " / " << c.name << "\n" << said(findings).toStdString();
  }
}

// A plain widget announced as a pressable button offers a press that runs nothing and that Tab never
// reaches: both are found.
TEST_F(AuditFixture, AWidgetAnnouncedAsAButtonWithNoTapBehindItIsFound) {
  QWidget holder(&page);
  holder.setGeometry(page.rect());
  auto* card = new QWidget(&holder);
  card->setObjectName(QStringLiteral("fixture.card"));
  card->setGeometry(10, 10, 240, 44);
  markAccessibleButton(card, QStringLiteral("Open the bill"), true);
  holder.show();
  page.show();
  const QList<audit::Finding> findings = audit::Audit({}, [](const QWidget*) { return false; }).accessibility(&page);
  EXPECT_EQ(faults(findings), (QList<Fault>{Fault::noAction, Fault::notReached})) << said(findings).toStdString();
}

// An amount field is named by what the amount is for; its placeholder ("0.00") and its currency are
// no name, so one left unnamed is found.
TEST_F(AuditFixture, AnAmountFieldNoOneNamedIsFound) {
  for (const QString& name : {QString(), QStringLiteral("Tip")}) {
    QWidget holder(&page);
    holder.setGeometry(page.rect());
    auto* field = new KavroAmountField({.currency = QStringLiteral("SAR")}, &holder);
    field->setObjectName(QStringLiteral("fixture.amount"));
    field->setGeometry(10, 10, 300, KavroAmountField::kHeight);
    if (!name.isEmpty()) field->setName(name);
    holder.show();
    page.show();
    const QList<audit::Finding> findings = audit::Audit({}, [](const QWidget*) { return false; }).accessibility(&page);
    EXPECT_EQ(faults(findings), name.isEmpty() ? QList<Fault>{Fault::unnamed} : QList<Fault>{})
        << name.toStdString() << "\n" << said(findings).toStdString();
  }
}

}  // namespace
}  // namespace kavro
