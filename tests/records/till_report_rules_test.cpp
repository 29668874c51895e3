// The close and report rules: the report sheet's parts and lines under their conditions, in the
// sheet's order; the close page's method checks, count status, validation, last-till question and
// the reconciliation it sends.
#include <gtest/gtest.h>

#include <functional>

#include "records/till_report_rules.h"
#include "toolkit/bidi_text.h"

namespace kavro::till {
namespace {

using OptMinor = std::optional<qint64>;
using OptText = std::optional<QString>;

// Lambdas: a text lookup takes callables, not plain functions.
const auto tr = [](const QString& key) { return QLatin1Char('<') + key + QLatin1Char('>'); };
const auto stamp = [](const QString& s) { return QStringLiteral("@") + s; };
const auto money = [](qint64 minor) { return QStringLiteral("SAR ") + QString::number(minor); };
// Takes out the left-to-right isolate and the closing mark, so an expectation can be written as
// the visible text. The first-strong isolate U+2068 stays in: a label holding one would still
// differ from plain text. Cases that are about the marks compare the raw string instead.
QString plain(QString text) {
  return text.remove(QChar(0x2066)).remove(QChar(0x2069));
}

// A report's fields by name, so a case changes only what it is about.
struct Report {
  // The defaults describe an online, verified till that is not counted yet. Each figure is given
  // on its own and nothing here adds them up: an opening 10000 and payments of 5000 stand beside
  // an expected 12000. A case that changes one amount must not count on the others following.
  qint64 expectedCash = 12000;
  qint64 openingFloat = 10000;
  bool openingMismatch = false;
  OptMinor suggestedOpening;
  OptText openingReason;
  // Empty until the drawer is counted. The counted and difference lines of the drawer and the
  // third stat card depend on it having a value.
  OptMinor countedCash;
  qint64 payments = 5000;
  qint64 voided = 0;
  qint64 refunds = 0;
  qint64 refundsCash = 0;
  qint64 refundCount = 0;
  qint64 cashInRefunded = 0;
  qint64 tax = 0;
  qint64 service = 0;
  qint64 serviceWaivedCount = 0;
  qint64 serviceWaived = 0;
  qint64 cashIn = 0;
  qint64 cashOut = 0;
  QList<TillReportPaymentLine> paymentLines;
  QList<TillReportCashLine> cashLines;
  bool online = true;
  OptText deviceCode;
  OptMinor firstNumber;
  OptMinor lastNumber;
  QList<ReconciliationLineView> reconciliation;
  OptMinor oldBills;
  bool flagged = false;
  QString verification = QStringLiteral("verified");

  // Designated initializers must follow the order in which the target struct declares its members,
  // so a new field has to go in at the matching place. A field added to Report but not passed here
  // would leave the case that sets it without effect.
  TillReportView view() const {
    return TillReportView({.tellerName = QStringLiteral("Sara"),
                           .openedAt = QStringLiteral("09:00"),
                           .expectedCashMinor = expectedCash,
                           .openingFloatMinor = openingFloat,
                           .openingMismatch = openingMismatch,
                           .suggestedOpeningMinor = suggestedOpening,
                           .openingReason = openingReason,
                           .countedCashMinor = countedCash,
                           .paymentsMinor = payments,
                           .voidedMinor = voided,
                           .refundsMinor = refunds,
                           .refundsCashMinor = refundsCash,
                           .refundCount = refundCount,
                           .cashInRefundedMinor = cashInRefunded,
                           .taxMinor = tax,
                           .serviceMinor = service,
                           .serviceWaivedCount = serviceWaivedCount,
                           .serviceWaivedMinor = serviceWaived,
                           .cashInMinor = cashIn,
                           .cashOutMinor = cashOut,
                           .payments = paymentLines,
                           .cashLines = cashLines,
                           .online = online,
                           .deviceCode = deviceCode,
                           .firstNumber = firstNumber,
                           .lastNumber = lastNumber,
                           .reconciliation = reconciliation,
                           .oldBillCount = oldBills,
                           .flagged = flagged,
                           .verification = verification});
  }
};

// Builds the view anew on each call, so a sheet is a snapshot: after changing the report a test
// must call this again to see the effect.
ReportSheet sheetOf(const Report& r) {
  return reportSheet(r.view(), tr, stamp);
}

// Keeps the order and any duplicates, so comparing the result checks which lines are there and
// their sequence at once, and leaves amounts and labels to other tests.
QStringList keys(const QList<AmountLine>& lines) {
  QStringList out;
  for (const AmountLine& l : lines) out << l.key;
  return out;
}

// ---- the drawer's lines ---------------------------------------------------------------------------------

struct DrawerCase {
  // Becomes part of the test's name, so googletest needs it unique within the suite and made of
  // letters, digits and underscores.
  const char* name;
  std::function<void(Report&)> change;
  QStringList keys;  // between the opening cash and the expected cash
};

class DrawerLines : public ::testing::TestWithParam<DrawerCase> {};

// Starts from the default report, applies the case's change and compares the whole list of keys,
// so a line too many or out of place fails just as a missing one does. Opening cash and expected
// cash frame the list in each case, whatever shows between them.
TEST_P(DrawerLines, AppearUnderTheirConditionsInOrder) {
  Report r;
  GetParam().change(r);
  QStringList expected{QStringLiteral("till.opening_cash")};
  expected << GetParam().keys << QStringLiteral("till.expected_cash");
  QStringList got = keys(sheetOf(r).drawer);
  // A count adds two lines below the expected cash. They follow from the report and not from the
  // case's keys, which is why the Counted case lists only the payments: its full list is opening
  // cash, payments, expected cash, counted cash, difference.
  if (r.countedCash) expected << QStringLiteral("till.counted_cash") << QStringLiteral("till.difference");
  EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawerLines,
    ::testing::Values(
        DrawerCase{"Plain", [](Report&) {}, {"till.payments"}},
        DrawerCase{"MismatchNeedsTheSuggestion", [](Report& r) { r.openingMismatch = true; }, {"till.payments"}},
        DrawerCase{"SuggestionAloneIsNoMismatch", [](Report& r) { r.suggestedOpening = 9000; }, {"till.payments"}},
        DrawerCase{"Mismatch",
                   [](Report& r) {
                     // Both fields are needed: the two cases above set one each and get no
                     // mismatch line. With both, the line comes directly after the opening cash
                     // and before the payments.
                     r.openingMismatch = true;
                     r.suggestedOpening = 9000;
                   },
                   {"till.opening_mismatch", "till.payments"}},
        DrawerCase{"CashInAndOut",
                   [](Report& r) {
                     // A single minor unit already shows each line, cash in before cash out. At
                     // the default of 0 neither appears, as the Plain case shows.
                     r.cashIn = 1;
                     r.cashOut = 1;
                   },
                   {"till.payments", "till.cash_in", "till.cash_out"}},
        DrawerCase{"Voided", [](Report& r) { r.voided = 300; }, {"till.payments", "history.voided"}},
        DrawerCase{"RefundsAllInCashShowOnce",
                   [](Report& r) {
                     // When the whole refund was paid in cash, a second line would only repeat the
                     // 500, so the total stands alone.
                     r.refunds = 500;
                     r.refundsCash = 500;
                   },
                   {"till.payments", "till.refunds"}},
        DrawerCase{"RefundsPartlyInCash",
                   [](Report& r) {
                     // Only 200 of the 500 went out in cash, so the two figures differ and the
                     // cash part gets its own line after the total. The next case keeps the 200
                     // but has a total of 0, and then neither line appears.
                     r.refunds = 500;
                     r.refundsCash = 200;
                   },
                   {"till.payments", "till.refunds", "till.refunds_cash"}},
        DrawerCase{"NoRefundsHideCashRefunds", [](Report& r) { r.refundsCash = 200; }, {"till.payments"}},
        DrawerCase{"CashInRefunded", [](Report& r) { r.cashInRefunded = 100; },
                   {"till.payments", "till.cash_in_refunded"}},
        DrawerCase{"Counted", [](Report& r) { r.countedCash = 11900; }, {"till.payments"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Turns on enough conditions for ten lines at once. The indexes used below are 0 opening cash, 1
// mismatch, 2 payments, 3 cash out, 4 voided, 5 refunds, 6 refunds in cash, 7 expected cash, 8
// counted cash and 9 difference. A line added in the middle shifts all that follow it.
TEST(ReportSheet, DrawerAmountsAndLabels) {
  Report r;
  r.openingMismatch = true;
  r.suggestedOpening = 9000;
  r.openingReason = QStringLiteral("  change from the bank ");
  r.cashOut = 700;
  r.voided = 300;
  r.refunds = 500;
  r.refundsCash = 200;
  r.refundCount = 2;
  r.countedCash = 11900;
  const QList<AmountLine> drawer = sheetOf(r).drawer;
  // An ASSERT, because the indexes below would run past the end of a shorter list; the test has to
  // stop here instead.
  ASSERT_EQ(drawer.size(), 10);
  EXPECT_EQ(drawer[1].amountMinor, 1000);  // float less the suggestion
  // The reason loses its surrounding blanks and is joined to the line's text with a middle dot.
  // The comparison is made without plain(), so isolate marks around the reason would fail it.
  EXPECT_EQ(drawer[1].label, QStringLiteral("<till.opening_mismatch> \u00b7 change from the bank"));
  // The report holds cash out, voided and refunded amounts as positive numbers and the drawer
  // shows them negated, so 700 becomes -700. The three lines after this one follow the same rule.
  EXPECT_EQ(drawer[3].amountMinor, -700);
  EXPECT_EQ(drawer[4].amountMinor, -300);
  // The number after the dot is how many refunds there were, 2, not their amount, which is checked
  // on the next line.
  EXPECT_EQ(plain(drawer[5].label), QStringLiteral("<till.refunds> \u00b7 2"));
  EXPECT_EQ(drawer[5].amountMinor, -500);
  EXPECT_EQ(drawer[6].amountMinor, -200);
  EXPECT_TRUE(drawer[7].emphasised);
  // Counted less expected: 11900 - 12000 = -100. A result below zero gives the short status in the
  // danger tone.
  EXPECT_EQ(drawer[9].amountMinor, -100);
  EXPECT_EQ(drawer[9].status, (RowStatus{QStringLiteral("tills.short"), Tone::danger}));
}

// ---- the sheet's other parts ---------------------------------------------------------------------------

TEST(ReportSheet, HeaderBadgesAndLines) {
  Report r;
  // The isolate marks are part of what is checked here: the teller's name is wrapped so that a
  // name in a right-to-left script cannot reorder the text around it. The @ shows that the opening
  // time went through the stamp function.
  EXPECT_EQ(sheetOf(r).subtitle, bidi::isolate(u"Sara") + QStringLiteral(" \u00b7 <till.open_since> @09:00"));
  EXPECT_FALSE(sheetOf(r).offline);
  EXPECT_TRUE(sheetOf(r).badges.isEmpty());
  EXPECT_FALSE(sheetOf(r).deviceLine);
  EXPECT_FALSE(sheetOf(r).oldBillsLine);

  // Flagged and unverified give one badge each, in that order. Being offline adds no badge and
  // shows only in the sheet's own offline field.
  r.online = false;
  r.flagged = true;
  r.verification = QStringLiteral("unverified");
  // A count of 0 is treated like an absent one and gives no line; the 3 set further down brings
  // the line up.
  r.oldBills = 0;
  r.firstNumber = 1;
  r.lastNumber = 9;  // numbers without a device code: no line
  ReportSheet s = sheetOf(r);
  EXPECT_TRUE(s.offline);
  EXPECT_EQ(s.badges, (QList<RowStatus>{{QStringLiteral("till.flagged_badge"), Tone::warning},
                                        {QStringLiteral("till.unverified_badge"), Tone::warning}}));
  EXPECT_FALSE(s.deviceLine);
  EXPECT_FALSE(s.oldBillsLine);

  // With the code present the numbers set earlier come into use, and the code is repeated at both
  // ends of the range: D2-1 to D2-9.
  r.deviceCode = QStringLiteral("D2");
  r.oldBills = 3;
  s = sheetOf(r);
  EXPECT_EQ(plain(*s.deviceLine), QStringLiteral("<till.z_device> D2 \u00b7 D2-1\u2026D2-9"));
  EXPECT_EQ(plain(*s.oldBillsLine), QStringLiteral("<till.z_old_bills> 3"));
  r.lastNumber = std::nullopt;  // one number alone: the code without a range
  EXPECT_EQ(plain(*sheetOf(r).deviceLine), QStringLiteral("<till.z_device> D2"));
}

TEST(ReportSheet, StatCardsWithTheCountsStatus) {
  Report r;
  // Before a count there are two cards. Counting the drawer adds a third, and that one carries the
  // status.
  EXPECT_EQ(keys(sheetOf(r).stats), (QStringList{"till.payments", "till.expected_cash"}));
  // One minor unit below the expected 12000, one above it and the exact amount: there is no
  // tolerance, so 11999 is already short and 12001 already over. Too much money is only a warning,
  // too little is a danger.
  struct {
    qint64 counted;
    const char* key;
    Tone tone;
  } const cases[] = {{11999, "tills.short", Tone::danger}, {12001, "tills.over", Tone::warning},
                     {12000, "tills.balanced", Tone::success}};
  for (const auto& c : cases) {
    r.countedCash = c.counted;
    const QList<AmountLine> stats = sheetOf(r).stats;
    ASSERT_EQ(stats.size(), 3);
    EXPECT_EQ(stats[2].status, (RowStatus{QString::fromLatin1(c.key), c.tone})) << c.counted;
  }
}

TEST(ReportSheet, TaxSectionOnlyWithSomethingToShow) {
  Report r;
  // With tax, service and waived service all at 0 the section is empty. Once another part has
  // something to show, the tax line comes with it even at 0, as the next check shows with tax
  // still unset.
  EXPECT_TRUE(sheetOf(r).tax.isEmpty());
  r.serviceWaivedCount = 2;
  r.serviceWaived = 460;
  EXPECT_EQ(keys(sheetOf(r).tax), (QStringList{"till.total_tax", "till.service_waived"}));
  // The figure in brackets is the number of times service was waived, 2; the waived amount of 460
  // is not part of the label.
  EXPECT_EQ(plain(sheetOf(r).tax[1].label), QStringLiteral("<till.service_waived> (2)"));
  r.service = -5;  // any service amount but 0
  r.tax = 100;
  EXPECT_EQ(keys(sheetOf(r).tax), (QStringList{"till.total_tax", "till.total_service", "till.service_waived"}));
}

TEST(ReportSheet, ReconciliationAndCashRows) {
  Report r;
  // The three rows cover the status words: checked is a success, disagreed is a danger, and
  // counted is shown as unreviewed in the neutral tone. A note joins the label trimmed, and a
  // blank one adds nothing. The voucher sets no system amount and gets 0, while its missing
  // counted amount stays absent in the row.
  r.reconciliation = {ReconciliationLineView({.methodId = MethodId(QStringLiteral("card")),
                                              .label = QStringLiteral("Card"),
                                              .systemMinor = 4000,
                                              .status = QStringLiteral("checked")}),
                      ReconciliationLineView({.methodId = MethodId(QStringLiteral("wallet")),
                                              .label = QStringLiteral("Wallet"),
                                              .systemMinor = 900,
                                              .status = QStringLiteral("disagreed"),
                                              .amountMinor = 800,
                                              .note = QStringLiteral(" missing slip ")}),
                      ReconciliationLineView({.methodId = MethodId(QStringLiteral("voucher")),
                                              .label = QStringLiteral("Voucher"),
                                              .status = QStringLiteral("counted"),
                                              .note = QStringLiteral("  ")})};
  r.cashLines = {TillReportCashLine(-700, QStringLiteral("  "), QStringLiteral("Sara"), QStringLiteral("10:00")),
                 TillReportCashLine(500, QStringLiteral("float top-up"), QStringLiteral("Sara"), QStringLiteral("11:00"))};
  const ReportSheet s = sheetOf(r);
  EXPECT_EQ(s.reconciliation,
            (QList<ReconciliationRow>{
                {MethodId("card"), "Card", 4000, std::nullopt, {"till.reconcile_checked", Tone::success}},
                {MethodId("wallet"), "Wallet \u00b7 missing slip", 900, 800, {"till.reconcile_disagree", Tone::danger}},
                {MethodId("voucher"), "Voucher", 0, std::nullopt, {"till.reconcile_unreviewed", Tone::neutral}}}));
  ASSERT_EQ(s.cash.size(), 2);
  EXPECT_EQ(s.cash[0].note, QStringLiteral("Sara"));  // a blank note shows the teller
  // The key joins the time, the signed amount and the note as it was given: 10:00, -700 and the
  // two blanks. It uses the raw note although the displayed note has been replaced by the teller's
  // name.
  EXPECT_EQ(s.cash[0].key, QStringLiteral("10:00-700  "));
  EXPECT_EQ(s.cash[1].note, QStringLiteral("float top-up"));
  EXPECT_TRUE(sheetOf(Report{}).reconciliation.isEmpty());
  EXPECT_TRUE(sheetOf(Report{}).cash.isEmpty());
}

// ---- the close page ------------------------------------------------------------------------------------

CloseTillMethodView method(const char* id, bool cash = false, qint64 orders = 3) {
  // The label is the id in capitals, so a check can tell which of the two ended up in a result.
  return CloseTillMethodView({.methodId = MethodId(QString::fromLatin1(id)),
                              .label = QString::fromLatin1(id).toUpper(),
                              .isCash = cash,
                              .expectedMinor = 4000,
                              .orderCount = orders});
}

TEST(CloseChecks, MethodsToCheckLeaveCashOut) {
  // Cash stands first in the list, so taking it out also moves the others: card becomes index 0
  // and wallet index 1.
  const QList<CloseTillMethodView> all{method("cash", true), method("card"), method("wallet")};
  const QList<CloseTillMethodView> checked = methodsToCheck(all);
  ASSERT_EQ(checked.size(), 2);
  EXPECT_EQ(checked[0].methodId(), MethodId(QStringLiteral("card")));
  // Built from the id, wallet, and not from the label, WALLET.
  EXPECT_EQ(countedFieldKey(checked[1]), QStringLiteral("counted-wallet"));
  // The orders' text is the count's own, whole: nothing is put before it.
  const auto ordersWord = [](qint64 count) { return QStringLiteral("<%1 orders>").arg(count); };
  // The callable gets the bare count and returns the finished words, so singular and plural forms
  // are left to it; the row adds only the system text and the dot.
  EXPECT_EQ(plain(checkRowDetail(checked[0], false, tr, ordersWord)), QStringLiteral("<till.reconcile_system> \u00b7 <3 orders>"));
  EXPECT_EQ(plain(checkRowDetail(method("card", false, 1), false, tr, ordersWord)),
            QStringLiteral("<till.reconcile_system> \u00b7 <1 orders>"));
  // A true second argument drops the orders and the separator before them, so only the system text
  // is left.
  EXPECT_EQ(checkRowDetail(checked[0], true, tr, ordersWord), QStringLiteral("<till.reconcile_system>"));
}

// The status decides what is sent, whatever else was typed. Checked sends neither amount nor note,
// though 3900 and a note are set; disagreed sends both, the note trimmed; counted sends its amount
// but not its note. Cash and the method with an empty status give no entry, so five checks become
// three entries. They stand in the order of the methods list, wallet before voucher.
TEST(CloseChecks, ReconciliationSendsOneEntryPerMethodWithAStatus) {
  const QList<CloseTillMethodView> methods{method("cash", true), method("card"), method("wallet"), method("voucher"),
                                           method("gift")};
  MethodChecks checks;
  checks.insert(MethodId(QStringLiteral("cash")), {QStringLiteral("checked"), std::nullopt, QString()});  // never sent
  checks.insert(MethodId(QStringLiteral("card")), {QStringLiteral("checked"), 3900, QStringLiteral("typed then checked")});
  checks.insert(MethodId(QStringLiteral("wallet")), {QStringLiteral("disagreed"), 800, QStringLiteral("  missing slip ")});
  checks.insert(MethodId(QStringLiteral("voucher")), {QStringLiteral("counted"), 1200, QStringLiteral("a note")});
  checks.insert(MethodId(QStringLiteral("gift")), {QString(), 10, QString()});  // no status
  EXPECT_EQ(reconciliationInputs(methods, checks),
            (QList<ReconciliationInput>{
                ReconciliationInput(MethodId(QStringLiteral("card")), QStringLiteral("checked"), std::nullopt, std::nullopt),
                ReconciliationInput(MethodId(QStringLiteral("wallet")), QStringLiteral("disagreed"), 800,
                                    QStringLiteral("missing slip")),
                ReconciliationInput(MethodId(QStringLiteral("voucher")), QStringLiteral("counted"), 1200, std::nullopt)}));
}

TEST(CloseChecks, CountStatus) {
  // With false as the first argument there is no status at all, even though a difference of -50 is
  // given.
  EXPECT_FALSE(countCheckStatus(CloseCountCheck(false, -50, QString(), true)));
  // The sign moves into the key and tone and the amount keeps only its size: -50 reads as short by
  // 50. The last argument arrives unchanged as the status's last field, as true here and as false
  // below.
  EXPECT_EQ(countCheckStatus(CloseCountCheck(true, -50, QString(), true)),
            (CountStatus{{QStringLiteral("till.drawer_short"), Tone::danger}, 50, true}));
  EXPECT_EQ(countCheckStatus(CloseCountCheck(true, 20, QString(), false)),
            (CountStatus{{QStringLiteral("till.drawer_over"), Tone::warning}, 20, false}));
  EXPECT_EQ(countCheckStatus(CloseCountCheck(true, 0, QString(), false)),
            (CountStatus{{QStringLiteral("till.drawer_matches"), Tone::success}, 0, false}));
}

struct ValidationCase {
  const char* name;
  std::function<void(CloseForm&)> change;
  // Empty when the form passes; otherwise the key of the single message to show.
  std::optional<QString> error;
};

class CloseValidation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(CloseValidation, FirstFailureWins) {
  CloseForm form;
  // The base form is counted exactly and has no entry in its checks, so the Balanced case also
  // proves that a method nobody has checked does not hold up the close. Each case then spoils only
  // what it is about.
  form.countedMinor = 12000;
  form.expectedCashMinor = 12000;
  form.methods = {method("cash", true), method("wallet")};
  GetParam().change(form);
  EXPECT_EQ(closeValidation(form), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloseValidation,
    ::testing::Values(
        ValidationCase{"Balanced", [](CloseForm&) {}, std::nullopt},
        ValidationCase{"NoCount", [](CloseForm& f) { f.countedMinor.reset(); }, QStringLiteral("till.count_required")},
        ValidationCase{"ShortWithoutReason", [](CloseForm& f) { f.countedMinor = 11000; f.note = QStringLiteral("  "); },
                       QStringLiteral("till.closing_reason_required")},
        ValidationCase{"ShortWithReason", [](CloseForm& f) { f.countedMinor = 11000; f.note = QStringLiteral("x"); },
                       std::nullopt},
        ValidationCase{"BlindNeedsNoReason",
                       [](CloseForm& f) {
                         // A blind count has no expected amount to compare with, so even a count
                         // of 1 asks for no reason.
                         f.blind = true;
                         f.expectedCashMinor.reset();
                         f.countedMinor = 1;
                       },
                       std::nullopt},
        ValidationCase{"ReportNotLoaded",
                       [](CloseForm& f) {
                         // The blind flag is not set here, but the expected amount is still
                         // missing. Without it no difference can be worked out, so the reason is
                         // not demanded.
                         f.expectedCashMinor.reset();
                         f.countedMinor = 1;
                       },
                       std::nullopt},
        ValidationCase{"DisagreedWithoutNote",
                       [](CloseForm& f) {
                         // The amount is there and the note is only a blank, which counts as no
                         // note.
                         f.checks.insert(MethodId(QStringLiteral("wallet")), {QStringLiteral("disagreed"), 800, QStringLiteral(" ")});
                       },
                       QStringLiteral("till.reconcile_note_required")},
        ValidationCase{"DisagreedWithoutAmount",
                       [](CloseForm& f) {
                         // The reverse of the case above: a note without an amount. Both gaps give
                         // the same message key, so a disagreement needs the two together.
                         f.checks.insert(MethodId(QStringLiteral("wallet")), {QStringLiteral("disagreed"), std::nullopt, "slip"});
                       },
                       QStringLiteral("till.reconcile_note_required")},
        ValidationCase{"CountBeforeNotes",
                       [](CloseForm& f) {
                         // Two failures at once, a missing count and an incomplete disagreement.
                         // The count is checked first and its message is the one returned.
                         f.countedMinor.reset();
                         f.checks.insert(MethodId(QStringLiteral("wallet")), {QStringLiteral("disagreed"), std::nullopt, ""});
                       },
                       QStringLiteral("till.count_required")}),
    [](const auto& info) { return std::string(info.param.name); });

// The question needs four things together: a warning, a false second argument, a count, and either
// a blind form or a known expected amount. The steps below change one of them at a time on the
// same form, so their order matters.
TEST(CloseChecks, LastTillQuestion) {
  const LastTillWarningView warning(2, 4550, 1);
  CloseForm form;
  form.countedMinor = 100;
  EXPECT_FALSE(asksLastTill(warning, false, form));  // neither blind nor a report
  form.blind = true;
  EXPECT_TRUE(asksLastTill(warning, false, form));
  EXPECT_FALSE(asksLastTill(warning, true, form));
  EXPECT_FALSE(asksLastTill(std::nullopt, false, form));
  form.blind = false;
  form.expectedCashMinor = 100;
  EXPECT_TRUE(asksLastTill(warning, false, form));
  // Everything else still holds from the line before, so this shows that the count alone can stop
  // the question.
  form.countedMinor.reset();
  EXPECT_FALSE(asksLastTill(warning, false, form));

  // The order of the warning's arguments shows here: 2 fills the bills, 4550 the amount and 1 the
  // tables. Only the amount goes through the money function.
  const auto body = [](const QString&) { return QStringLiteral("{bills} bills, {amount}, {tables} tables"); };
  EXPECT_EQ(plain(lastTillBody(warning, body, money)), QStringLiteral("2 bills, SAR 4550, 1 tables"));
  // A blank reason becomes an absent one instead of an empty string; other text is trimmed.
  EXPECT_EQ(closingReason(QStringLiteral("  ")), std::nullopt);
  EXPECT_EQ(closingReason(QStringLiteral(" short 1 ")), QStringLiteral("short 1"));
}

}  // namespace
}  // namespace kavro::till
