// The period picker: day texts, the month grid's offsets, picking a range in either order, applying,
// the trigger text, and the sheet in every look.
#include <gtest/gtest.h>

#include <QHBoxLayout>

#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/date_range_picker.h"
#include "design_system/design_support.h"
#include "design_system/sheet.h"
#include "harness/screens.h"
#include "toolkit/async.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

using test::tap;

// `firstWeekday` counts from 0 for Sunday, so 6 starts the week on Saturday. The default today,
// 2024-03-20, is what the sheet tests lean on: March is the opening month, and days 21 to 31 lie
// in the future.
KavroCalendarChrome englishChrome(const QString& today = QStringLiteral("2024-03-20"), int firstWeekday = 0) {
  const QStringList months = {"January", "February", "March",     "April",   "May",      "June",
                              "July",    "August",   "September", "October", "November", "December"};
  const QStringList shortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QStringList days = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
  QStringList weekdays;
  // The chrome carries its weekday heads already rotated. With `firstWeekday` 6 the index runs 6,
  // 0, 1 and on to 5, giving Sa, Su, Mo and so on to Fr.
  for (int i = 0; i < 7; ++i) weekdays << days[(firstWeekday + i) % 7];
  // Filled by position: the last three are all string lists, so swapping two of them would still
  // compile and put the wrong names on screen.
  return {today, firstWeekday, weekdays, months, shortMonths};
}

// Here the weekday names are typed in Saturday-first order to match the 6, not rotated by a loop,
// so changing one means changing the other. The month list is passed twice, as the long and the
// short names.
KavroCalendarChrome arabicChrome() {
  const QStringList months = {"يناير", "فبراير", "مارس",   "أبريل",  "مايو",   "يونيو",
                              "يوليو", "أغسطس",  "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};
  return {QStringLiteral("2024-03-20"), 6, {"سبت", "أحد", "إثنين", "ثلاثاء", "أربعاء", "خميس", "جمعة"}, months, months};
}

// All plain text matched by position; the order here must stay the same as in `arabicLabels`.
KavroDateRangeLabels englishLabels() {
  return {"Period", "FROM", "TO", "Apply", "Custom", "Pick the first day", "Pick the last day", "Range picked",
          "Previous month", "Next month"};
}

KavroDateRangeLabels arabicLabels() {
  return {"الفترة", "من", "إلى", "تطبيق", "مخصص", "اختر اليوم الأول", "اختر اليوم الأخير", "تم اختيار الفترة",
          "الشهر السابق", "الشهر التالي"};
}

// The keys are the same in both languages and just the labels change, since windows refer to a
// preset by its key.
QList<KavroDatePreset> presets(bool arabic = false) {
  if (arabic) return {{"today", "اليوم"}, {"week", "هذا الأسبوع"}, {"month", "هذا الشهر"}, {"custom", "مخصص"}};
  return {{"today", "Today"}, {"week", "This week"}, {"month", "This month"}, {"custom", "Custom"}};
}

// A `day` of `std::nullopt` marks a text that has to be refused. The text is UTF-16 so that rows
// can spell non-ASCII digits as escapes.
struct ParseRow {
  const char* name;
  const char16_t* text;
  std::optional<QDate> day;
};

class ParseDay : public ::testing::TestWithParam<ParseRow> {};

TEST_P(ParseDay, AcceptsOnlyRealDaysInTheFixedText) {
  const ParseRow& r = GetParam();
  EXPECT_EQ(kavroParseDay(QString::fromUtf16(r.text)), r.day);
  if (r.day) {
    // Accepted texts must survive the round trip. The expected side is trimmed because formatting
    // never gives back the padding: "  2024-03-05 " returns as "2024-03-05".
    EXPECT_EQ(kavroFormatDay(*r.day), QString::fromUtf16(r.text).trimmed());
  }
}

// The two rows with Arabic digits hold characters that Unicode counts as decimal digits, so a
// parser built on a general digit check would let them through. The last argument turns `name`
// into the test's suffix, which googletest needs to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Days, ParseDay,
    ::testing::Values(ParseRow{"leapDay", u"2024-02-29", QDate(2024, 2, 29)},
                      ParseRow{"notALeapYear", u"2023-02-29", std::nullopt},
                      ParseRow{"noRollOver", u"2025-02-30", std::nullopt},
                      ParseRow{"month13", u"2024-13-01", std::nullopt},
                      ParseRow{"oneDigitMonth", u"2024-1-01", std::nullopt},
                      ParseRow{"empty", u"", std::nullopt},
                      ParseRow{"spacesTrimmed", u"  2024-03-05 ", QDate(2024, 3, 5)},
                      ParseRow{"arabicIndicDigits", u"\u0662\u0660\u0662\u0664-03-05", std::nullopt},
                      ParseRow{"extendedArabicDigits", u"2024-\u06F0\u06F3-05", std::nullopt},
                      ParseRow{"dayZero", u"2024-03-00", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateLabels, DayAndRange) {
  const KavroCalendarChrome chrome = englishChrome();
  EXPECT_EQ(kavroParseDay(std::nullopt), std::nullopt);
  // The year is padded to four digits, which keeps the text in the shape the parser takes.
  EXPECT_EQ(kavroFormatDay(QDate(812, 1, 9)), "0812-01-09");
  EXPECT_EQ(kavroDayLabel(chrome, QDate(2024, 3, 5)), "Mar 5");
  EXPECT_EQ(kavroRangeLabel(chrome, QDate(2024, 3, 5), QDate(2024, 3, 5)), "Mar 5");
  EXPECT_EQ(kavroRangeLabel(chrome, QDate(2024, 2, 28), QDate(2024, 3, 5)), QStringLiteral("Feb 28 \u2013 Mar 5"));
}

// `lead` is the number of blank slots before day 1, and `slots` is lead plus days rounded up to
// whole weeks. For March 2024 in a Saturday week: Friday is 5, (5 - 6 + 7) % 7 = 6 blanks, 6 + 31
// = 37, so 42 slots.
struct LeadRow {
  const char* name;
  QDate month;
  int firstWeekday;
  int lead;
  int slots;
};

class MonthLead : public ::testing::TestWithParam<LeadRow> {};

TEST_P(MonthLead, LeadingSlotsFollowTheFirstWeekday) {
  const LeadRow& r = GetParam();
  EXPECT_EQ(kavroMonthLead(r.month, r.firstWeekday), r.lead);
  ScopedFakeClock clock;
  // Today is put in 2030 so that none of the months in the table lies in the future.
  KavroCalendarChrome chrome = englishChrome(QStringLiteral("2030-01-01"), r.firstWeekday);
  // The window's start is the first of the month under test, which is how the sheet is made to
  // open there. No presets are needed for the grid.
  DateRangeSheet sheet(chrome, {}, {"custom", kavroFormatDay(r.month), {}}, englishLabels());
  EXPECT_EQ(sheet.month(), r.month);
  EXPECT_EQ(sheet.gridLead(), r.lead);
  EXPECT_EQ(sheet.gridSlots(), r.slots);
}

// June 2024 begins on a Saturday, March 2024 on a Friday, September 2024 on a Sunday.
INSTANTIATE_TEST_SUITE_P(Grid, MonthLead,
                         ::testing::Values(LeadRow{"saturdayWeekOnSaturday", QDate(2024, 6, 1), 6, 0, 35},
                                           LeadRow{"saturdayWeekOnFriday", QDate(2024, 3, 1), 6, 6, 42},
                                           LeadRow{"sundayWeekOnSaturday", QDate(2024, 6, 1), 0, 6, 42},
                                           LeadRow{"sundayWeekOnSunday", QDate(2024, 9, 1), 0, 0, 35},
                                           LeadRow{"mondayWeekOnSunday", QDate(2024, 9, 1), 1, 6, 42},
                                           LeadRow{"februaryInFourWeeks", QDate(2026, 2, 1), 0, 0, 28}),
                         [](const auto& info) { return std::string(info.param.name); });

class DateSheetTest : public ::testing::Test {
 protected:
  // Starts on a preset with neither day set, so tests begin with nothing picked and the month
  // comes from today.
  DateSheetTest() : sheet(englishChrome(), presets(), {"today", {}, {}}, englishLabels()) {
    sheet.resize(560, sheet.sizeHint().height());
    sheet.show();
  }
  // Takes a day of March 2024, so the sheet must still be showing that month. The ASSERT leaves
  // just this helper; the calling test runs on after a failure.
  void tapDay(int day) {
    QWidget* cell = sheet.cellFor(QDate(2024, 3, day));
    ASSERT_NE(cell, nullptr);
    tap(cell, clock);
  }

  // The clock and the haptic recorder are declared before the sheet so that they exist when it is
  // built and outlive it on teardown.
  ScopedFakeClock clock;
  test::HapticRecorder haptics;
  DateRangeSheet sheet;
};

TEST_F(DateSheetTest, TwoTapsInEitherOrderMakeTheRange) {
  EXPECT_EQ(sheet.month(), QDate(2024, 3, 1)) << "a preset window opens on today's month";
  EXPECT_FALSE(sheet.applyButton()->isButtonEnabled());
  EXPECT_EQ(sheet.hint(), "Pick the first day");
  tapDay(10);
  EXPECT_EQ(sheet.hint(), "Pick the last day");
  // The second tap is earlier than the first, so the two are swapped: 10 then 4 gives 4 to 10.
  tapDay(4);
  EXPECT_EQ(sheet.start(), QDate(2024, 3, 4));
  EXPECT_EQ(sheet.end(), QDate(2024, 3, 10));
  EXPECT_EQ(sheet.hint(), "Range picked");
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(haptics.events, (std::vector<std::string>{"selection", "selection"}));
  tapDay(12);
  EXPECT_EQ(sheet.start(), QDate(2024, 3, 12)) << "a third tap starts anew";
  EXPECT_EQ(sheet.end(), std::nullopt);
  tapDay(12);
  EXPECT_EQ(sheet.end(), QDate(2024, 3, 12)) << "the same day twice is a one-day range";
}

TEST_F(DateSheetTest, PreviewFollowsOnlyWhileTheEndIsOpen) {
  sheet.showPreview(QDate(2024, 3, 8));
  EXPECT_EQ(sheet.preview(), std::nullopt) << "no start yet";
  tapDay(5);
  sheet.showPreview(QDate(2024, 3, 8));
  // With no end picked, the previewed day stands in as the end side.
  EXPECT_EQ(sheet.endSide(), QDate(2024, 3, 8));
  // Tapping the 9th sets the end from the tap, not from the previewed 8th, and drops the preview.
  tapDay(9);
  EXPECT_EQ(sheet.preview(), std::nullopt);
  EXPECT_EQ(sheet.end(), QDate(2024, 3, 9));
}

TEST_F(DateSheetTest, DaysAfterTodayTakeNoTap) {
  // The cell for the 25th exists, as `tapDay` asserts, yet the tap neither starts a range nor
  // gives haptic feedback.
  tapDay(25);
  EXPECT_EQ(sheet.start(), std::nullopt);
  EXPECT_TRUE(haptics.events.empty());
}

TEST_F(DateSheetTest, ArrowsStepMonthsButNotPastToday) {
  EXPECT_FALSE(sheet.canStepForward());
  tap(sheet.forwardArrow(), clock);
  EXPECT_EQ(sheet.month(), QDate(2024, 3, 1));
  for (int i = 0; i < 3; ++i) tap(sheet.backArrow(), clock);
  EXPECT_EQ(sheet.month(), QDate(2023, 12, 1)) << "the month count carries into the year";
  EXPECT_EQ(sheet.monthTitle(), "December 2023");
  EXPECT_TRUE(sheet.canStepForward());
  tap(sheet.forwardArrow(), clock);
  EXPECT_EQ(sheet.month(), QDate(2024, 1, 1));
}

TEST_F(DateSheetTest, ChipsSkipCustomAndMarkTheChosenPreset) {
  // Four presets less "custom" leave three chips. This is an ASSERT because the next lines index
  // into the list.
  ASSERT_EQ(sheet.chips().size(), 3);
  EXPECT_TRUE(sheet.chips()[0]->isSelected());
  EXPECT_FALSE(sheet.chips()[1]->isSelected());
}

TEST(DateSheet, UnparsableWindowAndTodayFallBack) {
  ScopedFakeClock clock;
  // Today is written day first and the start uses slashes, so neither parses; the end does.
  DateRangeSheet sheet(englishChrome(QStringLiteral("20-03-2024")), presets(),
                       {"custom", QStringLiteral("2024/03/01"), QStringLiteral("2024-03-09")}, englishLabels());
  EXPECT_EQ(sheet.start(), std::nullopt);
  EXPECT_EQ(sheet.today(), QDate(2000, 1, 1));
  // With no start the month follows today, here the fallback day, even though a valid end in March
  // 2024 is present.
  EXPECT_EQ(sheet.month(), QDate(2000, 1, 1));
  EXPECT_EQ(sheet.end(), QDate(2024, 3, 9)) << "each side parses on its own";
}

// The picker opened from a page: the sheet's answer reaches onChanged, and nothing else does.
class DatePickerTest : public ::testing::Test {
 protected:
  // The navigator is a child of the window and the picker a child of the page. `picker` stays null
  // until the route's builder has run.
  DatePickerTest() {
    window.resize(420, 900);
    nav = new Navigator(&window);
    nav->setGeometry(window.rect());
    nav->pushRoute(std::make_unique<PageRoute>(
        [this] {
          auto* page = new QWidget;
          picker = new KavroDateRangePicker(englishChrome(), presets(), {"week", {}, {}}, englishLabels(),
                                            [this](const KavroDateWindow& w) { changes.push_back(w); }, page);
          return page;
        },
        Route::Settings{"metrics"}));
    window.show();
    clock.advance(Millis{500});
  }
  ~DatePickerTest() override {
    // Deleted by hand, while `changes` and the clock are still alive; left to the window's
    // destructor, the pages would go after `changes`, which the callback writes to. Qt detaches
    // the deleted child, so the window does not delete it again.
    delete nav;
    clock.flush();
  }
  // Opens the sheet and lets fake time pass before looking for it. It returns null after recording
  // a failure, because a fatal ASSERT cannot be used in a function that returns a value; callers
  // check the pointer themselves.
  DateRangeSheet* openSheet() {
    tap(picker->trigger(), clock);
    clock.advance(Millis{800});
    // No meta-object: found by its C++ type.
    for (QWidget* w : window.findChildren<QWidget*>()) {
      if (auto* sheet = dynamic_cast<DateRangeSheet*>(w)) return sheet;
    }
    ADD_FAILURE() << "no sheet opened";
    return nullptr;
  }

  ScopedFakeClock clock;
  QWidget window;
  Navigator* nav;
  KavroDateRangePicker* picker = nullptr;
  std::vector<KavroDateWindow> changes;
};

TEST_F(DatePickerTest, ApplyingAStartOnlyGivesOneDay) {
  EXPECT_EQ(picker->triggerText(), "This week");
  DateRangeSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  tap(sheet->cellFor(QDate(2024, 3, 7)), clock);
  tap(sheet->applyButton(), clock);
  clock.advance(Millis{800});
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], (KavroDateWindow{"custom", QStringLiteral("2024-03-07"), QStringLiteral("2024-03-07")}));
  // The test passes the reported window back in, as a page owning the picker would. Equal ends
  // then read as a single day.
  picker->setWindow(changes[0]);
  EXPECT_EQ(picker->triggerText(), "Mar 7");
}

TEST_F(DatePickerTest, AChipClosesWithItsPresetAndDismissalReportsNothing) {
  DateRangeSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  // Chips keep the preset order, so index 2 is "month". One tap both closes the sheet and reports,
  // with no Apply, and the window carries the key without days.
  tap(sheet->chips()[2], clock);
  clock.advance(Millis{800});
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], (KavroDateWindow{"month", std::nullopt, std::nullopt}));
  // Fetched again because the earlier pointer belongs to the sheet the chip closed.
  sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  KavroSheet::close(sheet);
  clock.advance(Millis{800});
  EXPECT_EQ(changes.size(), 1u);
}

TEST(DatePicker, TriggerText) {
  ScopedFakeClock clock;
  // Builds a throwaway picker without parent or callback, as the text depends on nothing but the
  // constructor's arguments.
  auto text = [](KavroDateWindow w) {
    return KavroDateRangePicker(englishChrome(), presets(), std::move(w), englishLabels(), nullptr).triggerText();
  };
  EXPECT_EQ(text({"custom", "2024-03-01", "2024-03-09"}), QStringLiteral("Mar 1 \u2013 Mar 9"));
  EXPECT_EQ(text({"custom", "2024-03-01", "bad"}), "Custom") << "the custom preset's own label";
  EXPECT_EQ(text({"year", {}, {}}), "Custom") << "a key not in the list";
  EXPECT_EQ(text({"today", {}, {}}), "Today");
}

TEST(DatePickerGallery, SheetWithARangeAcrossMonths) {
  for (const test::Look& look : test::kLooks) {
    // A new clock and page for each look, with the clock first so that it outlives the page.
    ScopedFakeClock clock;
    test::ThemedPage page(look);
    auto* row = new QHBoxLayout(&page);
    const bool ar = look.rtl;
    // The window has a start and no end, so the sheet opens on February 2024 and still accepts a
    // preview.
    auto* sheet = new DateRangeSheet(ar ? arabicChrome() : englishChrome(), presets(ar), {"custom", "2024-02-26", {}},
                                     ar ? arabicLabels() : englishLabels());
    sheet->setFixedWidth(440);
    row->addWidget(sheet, 0, Qt::AlignTop);
    page.resize(480, sheet->sizeHint().height() + 40);
    page.show();
    clock.advance(Millis{300});
    // The start in February, the end side a day of March: the whole of February after it is banded.
    tap(sheet->forwardArrow(), clock);
    sheet->showPreview(QDate(2024, 3, 6));
    clock.advance(Millis{300});
    // March needs 42 slots in both week layouts (leads of 5 and 6, plus 31 days), against 35 for
    // February, so the height is taken again after the step.
    page.resize(480, sheet->sizeHint().height() + 40);  // March takes six weeks
    const QImage march(test::renderScreen(&page, QStringLiteral("date_range_%1").arg(QLatin1StringView(look.name))));
    ASSERT_FALSE(march.isNull());
    // A day inside the range is painted as banded, one after its end as a plain day.
    const auto paintOf = [&](const QImage& image, QDate day) {
      // The position comes from the live sheet, not from the image, so an image has to be sampled
      // while the sheet still shows the month it was rendered from.
      QWidget* cell = sheet->cellFor(day);
      // The rendered image may have more pixels than the page has units, so page coordinates are
      // scaled up by the ratio of the widths. The sample sits 2 units in from the cell's left edge
      // at mid-height.
      const qreal scale = qreal(image.width()) / page.width();
      return cell ? image.pixelColor(cell->mapTo(&page, QPoint(2, cell->height() / 2)) * scale) : QColor();
    };
    EXPECT_EQ(sheet->month(), QDate(2024, 3, 1));
    // The 4th lies before the previewed end of 6 March and the 12th after it. Both are before
    // today, so the difference cannot come from one being a future day.
    EXPECT_NE(paintOf(march, QDate(2024, 3, 4)), paintOf(march, QDate(2024, 3, 12))) << look.name;
    tap(sheet->backArrow(), clock);
    clock.advance(Millis{300});
    page.resize(480, sheet->sizeHint().height() + 40);
    const QImage february(
        test::renderScreen(&page, QStringLiteral("date_range_start_%1").arg(QLatin1StringView(look.name))));
    ASSERT_FALSE(february.isNull());
    EXPECT_EQ(sheet->month(), QDate(2024, 2, 1));
    EXPECT_EQ(paintOf(february, QDate(2024, 2, 28)), paintOf(february, QDate(2024, 2, 29))) << "banded alike";
    // The 20th comes before the start on the 26th, so it is a plain day in the same month.
    EXPECT_NE(paintOf(february, QDate(2024, 2, 28)), paintOf(february, QDate(2024, 2, 20))) << look.name;
  }
}

}  // namespace
}  // namespace kavro
