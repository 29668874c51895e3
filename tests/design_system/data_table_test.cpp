// The data table: column fitting, the layout choice, the phone-row mapping, placeholders, figures,
// the lazy list, load more and expansion; and a gallery in every look.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QCoreApplication>
#include <QScrollBar>

#include <cmath>

#include "design_system/button.h"
#include "design_system/data_table.h"
#include "design_system/data_table_layout.h"
#include "design_system/data_table_parts.h"
#include "design_system/design_support.h"
#include "design_system/format.h"
#include "design_system/list_row.h"
#include "design_system/spinner.h"
#include "design_system/states.h"
#include "design_system/tokens/kavro_colors.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "toolkit/animated_height.h"
#include "toolkit/media.h"
#include "toolkit/tap_guard.h"

namespace kavro {
namespace {

using namespace table_detail;
using test::ThemedPage;

constexpr test::Look kLight{"light_ltr", false, false};

// ---- Arithmetic ---------------------------------------------------------------------------------

// A column for the fitting: a fixed width or none (88 assumed) and a drop priority.
Column fitColumn(std::optional<double> width, int priority) {
  Column c;
  c.width = width;
  c.dropPriority = priority;
  return c;
}

struct FitCase {
  const char* name;
  QList<std::pair<std::optional<double>, int>> columns;
  qreal width;
  bool trailing;
  bool chevron;
  QList<int> kept;
};

class ColumnFitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(ColumnFitting, KeepsTheColumnsThatFit) {
  const FitCase& c = GetParam();
  QList<Column> columns;
  for (const auto& [width, priority] : c.columns) columns.append(fitColumn(width, priority));
  EXPECT_EQ(fitColumns(columns, c.width, c.trailing, c.chevron), c.kept);
}

// 100 + 88 + 88 + 120 and three gaps of 16 need 444; the chrome is 40 without a trailing or a
// chevron slot, 128 with both.
const QList<std::pair<std::optional<double>, int>> kFour = {{100, 0}, {std::nullopt, 2}, {std::nullopt, 3}, {120, 1}};

INSTANTIATE_TEST_SUITE_P(
    DataTable, ColumnFitting,
    ::testing::Values(
        FitCase{"exact_width_keeps_all", kFour, 484, false, false, {0, 1, 2, 3}},
        FitCase{"one_less_drops_highest_priority", kFour, 483, false, false, {0, 1, 3}},
        FitCase{"then_the_next_priority", kFour, 379, false, false, {0, 3}},
        FitCase{"undroppable_stays_when_overflowing", kFour, 100, false, false, {0}},
        FitCase{"trailing_and_chevron_chrome_is_128", kFour, 572, true, true, {0, 1, 2, 3}},
        FitCase{"trailing_and_chevron_one_less", kFour, 571, true, true, {0, 1, 3}},
        FitCase{"trailing_alone_adds_56", kFour, 540, true, false, {0, 1, 2, 3}},
        FitCase{"equal_priorities_drop_the_later_first",
                {{std::nullopt, 2}, {std::nullopt, 2}, {std::nullopt, 0}}, 250, false, false, {0, 2}},
        FitCase{"all_undroppable_are_kept", {{200, 0}, {200, 0}, {200, 0}}, 100, false, false, {0, 1, 2}},
        FitCase{"the_last_column_is_never_dropped", {{300, 5}}, 10, false, false, {0}},
        FitCase{"negative_priority_is_never_dropped", {{300, -1}, {300, 1}}, 10, false, false, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LayoutCase {
  const char* name;
  std::optional<bool> forced;
  bool phoneDevice;
  qreal width;
  bool phoneRows;
};

class LayoutChoice : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutChoice, PicksPhoneRowsOrTheGrid) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(usesPhoneRows(c.forced, c.phoneDevice, c.width), c.phoneRows);
}

INSTANTIATE_TEST_SUITE_P(DataTable, LayoutChoice,
                         ::testing::Values(LayoutCase{"tablet_below_600", std::nullopt, false, 599, true},
                                           LayoutCase{"tablet_at_600", std::nullopt, false, 600, false},
                                           LayoutCase{"phone_at_any_width", std::nullopt, true, 1200, true},
                                           LayoutCase{"forced_grid_on_a_phone", false, true, 300, false},
                                           LayoutCase{"forced_phone_rows", true, false, 1200, true},
                                           LayoutCase{"width_not_a_number", std::nullopt, false, std::nan(""), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataTableArithmetic, GridSlotsMatchTheChromeTheFittingReserves) {
  const Column fixed = fitColumn(100, 0);
  Column one = fitColumn(std::nullopt, 0);
  Column two = fitColumn(std::nullopt, 0);
  two.flex = 2;
  const GridSlots g = gridSlots({&fixed, &one, &two}, 700, true, true);
  ASSERT_EQ(g.columns.size(), 3);
  // 700 - 128 chrome - 2 gaps of 16 - 100 fixed leaves 440 for flex 1 + 2.
  EXPECT_DOUBLE_EQ(g.columns[0].x, 20);
  EXPECT_DOUBLE_EQ(g.columns[0].width, 100);
  EXPECT_DOUBLE_EQ(g.columns[1].x, 136);
  EXPECT_NEAR(g.columns[1].width, 440.0 / 3, 1e-9);
  EXPECT_NEAR(g.columns[2].width, 880.0 / 3, 1e-9);
  ASSERT_TRUE(g.trailing && g.chevron);
  EXPECT_NEAR(g.trailing->x, 700 - 20 - 20 - 12 - 44, 1e-9);
  EXPECT_NEAR(g.chevron->x, 700 - 20 - 20, 1e-9);

  // Columns that overflow leave flexible slots empty rather than negative.
  const GridSlots tight = gridSlots({&fixed, &one}, 100, false, false);
  EXPECT_DOUBLE_EQ(tight.columns[1].width, 0);
  EXPECT_FALSE(tight.trailing || tight.chevron);
}

// A caption wider than its column's width counts as what the column needs: a droppable column goes
// before its header would be cut, and a kept flexible column is held at its caption before the
// others share what is left.
TEST(DataTableArithmetic, CaptionsAreNeverCutWhileAColumnCanGo) {
  Column table = fitColumn(100, 0);
  table.label = QStringLiteral("Table");
  Column waiter = fitColumn(std::nullopt, 1);
  waiter.label = QStringLiteral("Waiter on the table");
  const qreal caption = captionWidth(waiter.label);
  ASSERT_GT(caption, kFittingWidth);
  EXPECT_GE(captionWidth(table.label), 1);
  EXPECT_EQ(captionWidth(QString()), 0);

  // 88 would fit beside the table's 100; the caption does not.
  const qreal roomFor88 = 40 + 100 + 16 + kFittingWidth;
  EXPECT_EQ(fitColumns({table, waiter}, roomFor88, false, false), QList<int>{0});
  EXPECT_EQ(fitColumns({table, waiter}, 40 + 100 + 16 + caption, false, false), (QList<int>{0, 1}));

  // Flex 1 against flex 3: a quarter of the free width is less than the caption, so the caption is
  // what it gets and the other column takes the rest.
  Column note = fitColumn(std::nullopt, 0);
  note.label = QStringLiteral("Note");
  note.flex = 3;
  waiter.flex = 1;
  const qreal free = 2 * caption;
  const GridSlots g = gridSlots({&waiter, &note}, 40 + 16 + free, false, false);
  ASSERT_EQ(g.columns.size(), 2);
  EXPECT_DOUBLE_EQ(g.columns[0].width, caption);
  EXPECT_DOUBLE_EQ(g.columns[1].width, free - caption);

  // A cell's text wider than its share is held the same way, room allowing.
  const GridSlots held = gridSlots({&note, &waiter}, 40 + 16 + 600, false, false, {0, 300});
  EXPECT_DOUBLE_EQ(held.columns[1].width, 300);
  EXPECT_DOUBLE_EQ(held.columns[0].width, 300);
}

// A name cut while the row has room: the measured fixed columns (a status pill, a clock time) give
// what they hold beyond their content and caption; a built cell (a button) gives nothing.
// An online order's row: the customer's name, a status pill 150 wide, a clock time 72 wide (dropped
// first) and an action of 136.
struct OrderRow {
  Column name = fitColumn(std::nullopt, 0);
  Column status = fitColumn(150, 0);
  Column time = fitColumn(72, 1);
  Column action = fitColumn(136, 0);
  OrderRow() {
    name.textOf = [](int) { return QStringLiteral("Huda Al-Harbi"); };
    status.statusOf = [](int) { return KavroStatus{QStringLiteral("New"), KavroTone::neutral, {}}; };
    time.textOf = [](int) { return QStringLiteral("10:34"); };
  }
};

TEST(DataTableArithmetic, ACutFlexibleColumnTakesTheRoomMeasuredFixedColumnsDoNotUse) {
  const OrderRow o;
  const Column &name = o.name, &status = o.status, &time = o.time, &action = o.action;
  const QList<const Column*> row{&name, &status, &time, &action};
  // 110 left for the name, which needs 150; the pill needs 75 of its 150, the time 45 of its 72.
  const qreal width = 40 + 3 * 16 + 150 + 72 + 136 + 110;
  const GridSlots g = gridSlots(row, width, false, false, {150, 75, 45, 0});
  ASSERT_EQ(g.columns.size(), 4);
  EXPECT_DOUBLE_EQ(g.columns[0].width, 150);
  EXPECT_DOUBLE_EQ(g.columns[1].width, 110);
  EXPECT_DOUBLE_EQ(g.columns[2].width, 72);
  EXPECT_DOUBLE_EQ(g.columns[3].width, 136) << "a built cell keeps its width";
  EXPECT_DOUBLE_EQ(g.columns[3].x + g.columns[3].width, width - 20) << "the row still ends where it did";

  // More than the pill can give: the time gives too, never below its content.
  const GridSlots tighter = gridSlots(row, width - 60, false, false, {150, 75, 45, 0});
  EXPECT_DOUBLE_EQ(tighter.columns[1].width, 75);
  EXPECT_DOUBLE_EQ(tighter.columns[2].width, 47);
  EXPECT_DOUBLE_EQ(tighter.columns[0].width, 150);
}

// A fixed column whose every cell is measured (a status, a clock time, an amount) needs only what its
// cells take, and never less than its caption, when the columns are fitted: short statuses, times and
// amounts keep a column their fixed widths would drop. A built cell (a button) needs its width.
TEST(DataTableArithmetic, AFixedColumnNeedsOnlyWhatItsCellsTake) {
  OrderRow o;
  const Column &name = o.name, &status = o.status, &time = o.time;
  Column total = fitColumn(132, 0);
  total.amountOf = [](int) { return qint64(1250); };
  total.currency = QStringLiteral("SAR");
  Column& action = o.action;
  action.builder = [](QWidget*, int) { return nullptr; };
  const QList<Column> columns{name, status, time, total, action};
  const QList<qreal> contents = contentWidths(columns, 1, QStringLiteral("en"));
  ASSERT_EQ(contents.size(), 5);
  EXPECT_GT(contents[3], 0) << "an amount is measured";
  EXPECT_LT(contents[3], 132);
  EXPECT_EQ(contents[4], 0) << "a built cell is not";
  EXPECT_EQ(neededWidth(action, 0), 136);
  EXPECT_EQ(neededWidth(time, contents[2]), std::max(contents[2], captionWidth(time.label)));
  Column captioned = status;
  captioned.label = QStringLiteral("Status of the order");
  EXPECT_EQ(neededWidth(captioned, 20), captionWidth(captioned.label)) << "never below its caption";

  // 88 + 150 + 72 + 132 + 136 and four gaps need 642 besides the chrome; what the cells take, far less.
  const qreal width = 40 + 4 * 16 + 88 + 136 + contents[1] + contents[2] + contents[3];
  EXPECT_EQ(fitColumns(columns, width, false, false), (QList<int>{0, 1, 3, 4})) << "by the widths alone";
  EXPECT_EQ(fitColumns(columns, width, false, false, contents), (QList<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(fitColumns(columns, width - 1, false, false, contents), (QList<int>{0, 1, 3, 4}));

  // The slots of the kept columns give the flexible one its room: the fixed ones shrink to their cells.
  QList<const Column*> row;
  for (const Column& c : columns) row << &c;
  const GridSlots g = gridSlots(row, width, false, false, contents);
  EXPECT_GE(g.columns[0].width, kFittingWidth);
  EXPECT_DOUBLE_EQ(g.columns[4].width, 136);
  EXPECT_DOUBLE_EQ(g.columns[4].x + g.columns[4].width, width - 20) << "the row ends where it did";
}

// Two flexible columns short of their captions take the room the measured fixed columns spare, the
// captions of both first and only then a name's content: no header is cut for one long name.
TEST(DataTableArithmetic, CaptionsComeFirstWhenFlexibleColumnsAreShort) {
  Column name = fitColumn(std::nullopt, 0);
  name.label = QStringLiteral("Customer");
  name.flex = 2;
  Column channel = fitColumn(std::nullopt, 0);
  channel.label = QStringLiteral("Channel");
  channel.flex = 3;
  Column status = fitColumn(150, 0);
  status.statusOf = [](int) { return KavroStatus{QStringLiteral("New"), KavroTone::neutral, {}}; };
  const QList<const Column*> row{&name, &channel, &status};
  const qreal captions = captionWidth(name.label) + captionWidth(channel.label);
  // The pill needs 75 of its 150; the flexible columns share less than their captions need.
  const qreal free = captions - 40;
  const qreal width = 40 + 2 * 16 + 150 + free;
  const GridSlots g = gridSlots(row, width, false, false, {400, 400, 75});
  EXPECT_GE(g.columns[0].width, captionWidth(name.label));
  EXPECT_GE(g.columns[1].width, captionWidth(channel.label));
  EXPECT_GE(g.columns[2].width, 75);
  EXPECT_NEAR(g.columns[0].width + g.columns[1].width + g.columns[2].width, 150 + free, 1e-9);
}

// Placeholder bars read as lines of text of varied length, however long the list: neighbouring rows
// differ, and no bar fills its cell or shrinks to a stub.
TEST(DataTableArithmetic, PlaceholderWidthsVaryLikeText) {
  for (int row = 0; row < 500; ++row) {
    const qreal factor = skeletonWidthFactor(row);
    EXPECT_GE(factor, 0.4) << row;
    EXPECT_LE(factor, 0.85) << row;
    EXPECT_GT(std::abs(factor - skeletonWidthFactor(row + 1)), 0.02) << row;
  }
}

TEST(DataTableArithmetic, FiguresAreIsolatedUnlessArabic) {
  EXPECT_EQ(tableFigure(QStringLiteral("12:30")), KavroFormat::ltr(u"12:30"));
  EXPECT_EQ(tableFigure(QStringLiteral("#1024")), KavroFormat::ltr(u"#1024"));
  // Arabic-Indic digits and letters lie in U+0600..U+06FF: shown unchanged.
  const QString arabicDigits = QStringLiteral("\u0661\u0662:\u0663\u0660");
  EXPECT_EQ(tableFigure(arabicDigits), arabicDigits);
  const QString mixed = QStringLiteral("طاولة 5");
  EXPECT_EQ(tableFigure(mixed), mixed);
}

// Columns for the phone mapping, with texts that name the column.
Column phoneColumn(const char* name, KavroPhoneRole role, int priority = 0) {
  Column c;
  c.label = QString::fromLatin1(name);
  c.phoneRole = role;
  c.dropPriority = priority;
  c.textOf = [text = c.label](int) { return text; };
  return c;
}

TEST(DataTableArithmetic, PhoneMappingPicksTitleValueStatusAndMeta) {
  Column status = phoneColumn("status", KavroPhoneRole::auto_, 1);
  status.textOf = nullptr;
  status.statusOf = [](int) { return KavroStatus{QStringLiteral("Paid"), KavroTone::success, std::nullopt}; };
  Column total = phoneColumn("total", KavroPhoneRole::auto_);
  total.textOf = nullptr;
  total.amountOf = [](int) { return qint64(1250); };
  total.align = KavroColumnAlign::end;
  Column time = phoneColumn("12:30", KavroPhoneRole::auto_, 2);
  time.numeric = true;
  const QList<Column> columns = {phoneColumn("number", KavroPhoneRole::auto_),
                                 time,
                                 phoneColumn("type", KavroPhoneRole::auto_, 3),  // priority 3: never meta
                                 phoneColumn("note", KavroPhoneRole::hidden),
                                 phoneColumn("waiter", KavroPhoneRole::meta, 5),
                                 status,
                                 total};
  const PhoneMapping m = phoneMapping(columns);
  EXPECT_EQ(m.title, 0);
  EXPECT_EQ(m.status, 5);
  EXPECT_EQ(m.value, 6);
  EXPECT_EQ(m.meta, (QList<int>{1, 4}));
  EXPECT_EQ(phoneSubtitle(columns, m, 0), KavroFormat::ltr(u"12:30") + QStringLiteral(" \u00B7 waiter"));

  // Given roles win over automatic picks; a `value` role takes the last such column.
  QList<Column> roles = columns;
  roles[2].phoneRole = KavroPhoneRole::title;
  roles[1].phoneRole = KavroPhoneRole::value;
  roles[0].phoneRole = KavroPhoneRole::value;
  const PhoneMapping r = phoneMapping(roles);
  EXPECT_EQ(r.title, 2);
  EXPECT_EQ(r.value, 1);
  EXPECT_EQ(r.meta, (QList<int>{4}));
}

TEST(DataTableArithmetic, PhoneSubtitleSkipsEmptyTextsAndMayBeNone) {
  QList<Column> columns = {phoneColumn("title", KavroPhoneRole::title), phoneColumn("", KavroPhoneRole::meta),
                           phoneColumn("b", KavroPhoneRole::meta)};
  EXPECT_EQ(phoneSubtitle(columns, phoneMapping(columns), 0), QStringLiteral("b"));
  columns[2].textOf = [](int) { return QString(); };
  EXPECT_EQ(phoneSubtitle(columns, phoneMapping(columns), 0), std::nullopt);
  // No title column at all: none picked (the row shows an empty title).
  const QList<Column> untitled = {phoneColumn("a", KavroPhoneRole::meta)};
  EXPECT_EQ(phoneMapping(untitled).title, -1);
}

TEST(DataTableArithmetic, LazyExtentsCountTheEstimateUntilMeasured) {
  LazyExtents e;
  e.reset(10000, 65);
  EXPECT_DOUBLE_EQ(e.total(), 650000);
  EXPECT_EQ(e.indexAt(0), 0);
  EXPECT_EQ(e.indexAt(64.9), 0);
  EXPECT_EQ(e.indexAt(65), 1);
  EXPECT_EQ(e.indexAt(1e9), 9999);
  e.setExtent(0, 64);   // the first row has no hairline
  e.setExtent(3, 265);  // an expanded row
  EXPECT_DOUBLE_EQ(e.offset(3), 64 + 130);
  EXPECT_DOUBLE_EQ(e.offset(4), 64 + 130 + 265);
  EXPECT_DOUBLE_EQ(e.total(), 650000 - 1 + 200);
  EXPECT_EQ(e.indexAt(193), 2);
  EXPECT_EQ(e.indexAt(194), 3);
  EXPECT_EQ(e.indexAt(458), 3);
  EXPECT_EQ(e.indexAt(459), 4);
  e.setExtent(3, 65);  // collapsed again: back to the estimate
  EXPECT_DOUBLE_EQ(e.total(), 650000 - 1);
  e.reset(0, 65);
  EXPECT_EQ(e.indexAt(10), -1);
}

// ---- Widgets ------------------------------------------------------------------------------------

struct Order {
  QString id;
  QString number;
  QString time;
  QString type;
  QString payment;
  KavroStatus status;
  qint64 total = 0;
};

Order orderAt(int i, bool ar = false) {
  static const KavroStatus statuses[] = {
      {QStringLiteral("Paid"), KavroTone::success, std::nullopt},
      {QStringLiteral("Open"), KavroTone::warning, std::nullopt},
      {QStringLiteral("Refunded"), KavroTone::danger, std::nullopt},
  };
  static const KavroStatus arStatuses[] = {
      {QStringLiteral("مدفوع"), KavroTone::success, std::nullopt},
      {QStringLiteral("مفتوح"), KavroTone::warning, std::nullopt},
      {QStringLiteral("مسترد"), KavroTone::danger, std::nullopt},
  };
  Order o;
  o.id = QStringLiteral("o%1").arg(i);
  o.number = QStringLiteral("#%1").arg(1001 + i);
  o.time = QStringLiteral("%1:%2").arg(9 + (i / 6) % 12, 2, 10, QLatin1Char('0')).arg((i * 7) % 60, 2, 10, QLatin1Char('0'));
  o.type = ar ? (i % 3 == 0 ? QStringLiteral("سفري") : QStringLiteral("داخل المطعم"))
              : (i % 3 == 0 ? QStringLiteral("Takeaway") : QStringLiteral("Dine in"));
  o.payment = ar ? (i % 2 ? QStringLiteral("بطاقة") : QStringLiteral("نقدي")) : (i % 2 ? QStringLiteral("Card") : QStringLiteral("Cash"));
  int which = 0;
  if (i % 7 == 3) {
    which = 2;
  } else if (i % 4 == 1) {
    which = 1;
  }
  o.status = ar ? arStatuses[which] : statuses[which];
  o.total = 4550 + (i * 1337) % 90000;
  return o;
}

QList<Order> ordersOf(int n, bool ar = false) {
  QList<Order> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) out.append(orderAt(i, ar));
  return out;
}

QString say(bool ar, const char* en, const QString& arabic) {
  return ar ? arabic : QString::fromUtf8(en);
}

// The order history's columns: type goes first, then payment, time and status; number and total stay.
QList<KavroColumn<Order>> orderColumns(bool ar = false) {
  return {
      {.label = say(ar, "Number", QStringLiteral("الرقم")), .textOf = [](const Order& o) { return o.number; },
       .width = 96, .numeric = true, .strong = true, .phoneRole = KavroPhoneRole::title},
      {.label = say(ar, "Time", QStringLiteral("الوقت")), .textOf = [](const Order& o) { return o.time; },
       .width = 72, .numeric = true, .muted = true, .dropPriority = 2},
      {.label = say(ar, "Type", QStringLiteral("النوع")), .textOf = [](const Order& o) { return o.type; },
       .flex = 2, .dropPriority = 4},
      {.label = say(ar, "Payment", QStringLiteral("الدفع")), .textOf = [](const Order& o) { return o.payment; },
       .dropPriority = 3},
      {.statusOf = [](const Order& o) { return o.status; }, .label = say(ar, "Status", QStringLiteral("الحالة")),
       .width = 132, .dropPriority = 1},
      {.label = say(ar, "Total", QStringLiteral("الإجمالي")), .amountOf = [](const Order& o) { return o.total; },
       .currency = QStringLiteral("EGP"), .width = 128, .align = KavroColumnAlign::end},
  };
}

KavroDataTableFields<Order> orderFields(int rows, bool ar = false) {
  KavroDataTableFields<Order> f;
  f.columns = orderColumns(ar);
  f.state = KavroTableData<Order>{.rows = ordersOf(rows, ar)};
  f.rowKey = [](const Order& o) { return QVariant(o.id); };
  f.empty = {.title = QStringLiteral("No orders"), .icon = QStringLiteral("tray")};
  return f;
}

GridSlots slotsOfTable(const KavroDataTableBase* t) {
  QList<const Column*> columns;
  QList<qreal> contents;
  for (int i : t->columnsInUse()) {
    columns.append(&t->spec().columns[i]);
    contents.append(t->contentWidths().value(i, 0));
  }
  return gridSlots(columns, t->width(), bool(t->spec().trailingOf), t->hasChevronSlot(), contents);
}

// A table on a tablet-sized page, shown, on the fake clock.
struct Shown {
  ScopedFakeClock clock;
  ThemedPage page;
  KavroDataTable<Order>* table;

  explicit Shown(KavroDataTableFields<Order> fields, QSize tableSize = {900, 400}, const test::Look& look = kLight,
                 QSize pageSize = {1180, 820})
      : page(look), table(new KavroDataTable<Order>(std::move(fields), &page)) {
    page.resize(pageSize);
    table->setGeometry(QRect(QPoint(0, 0), tableSize));
    page.show();
    settle();
  }
  ~Shown() { clock.flush(); }
  void settle() {
    clock.advance(Millis{400});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void resizeTable(QSize size) {
    table->setGeometry(QRect(QPoint(0, 0), size));
    settle();
  }
  Rows* rows() const {
    for (QWidget* w : table->findChildren<QWidget*>())
      if (auto* r = dynamic_cast<Rows*>(w)) return r;
    return nullptr;
  }
  RowEntry* rowEntry(int i) const { return dynamic_cast<RowEntry*>(rows()->entry(i)); }
  GridRow* grid(int i) const {
    RowEntry* e = rowEntry(i);
    return e ? e->gridRow() : nullptr;
  }
};

// A text wider than its slot takes further lines and its row grows to hold them, nothing cut; the rows
// after it make room; a figure keeps one line and a row of short texts its 64.
TEST(KavroDataTable, ATextWiderThanItsSlotWrapsAndItsRowGrows) {
  auto fields = orderFields(3);
  fields.columns = {orderColumns()[0], orderColumns()[2], orderColumns()[5]};
  auto rows = ordersOf(3);
  rows[1].type = QStringLiteral("Collected at the side door by the driver of the north branch");
  fields.state = KavroTableData<Order>{.rows = rows};
  fields.phoneLayout = false;
  Shown s(fields, {420, 600});
  ASSERT_EQ(s.table->columnsInUse(), (QList<int>{0, 1, 2}));
  EXPECT_EQ(s.rowEntry(0)->rowHeight(), 64);
  EXPECT_GT(s.rowEntry(1)->rowHeight(), 64);
  EXPECT_GE(s.rowEntry(2)->geometry().top(), s.rowEntry(1)->geometry().bottom() + 1) << "the next row makes room";
  EXPECT_TRUE(test::Shown::of(&s.page).whole({rows[1].type, QStringLiteral("#1002")}));
}

TEST(KavroDataTable, ScrollingInsideBuildsOnlyTheRowsInView) {
  auto fields = orderFields(1000);
  fields.scrollable = true;
  Shown s(fields, {900, 400});
  ASSERT_NE(s.table->scrollArea(), nullptr);
  // 400 less the 45 header: rows 0..5 meet the view.
  EXPECT_EQ(s.table->builtRows().size(), 6);
  EXPECT_NE(s.table->builtRow(5), nullptr);
  EXPECT_EQ(s.table->builtRow(6), nullptr);
  QWidget* header = s.table->headerRow();
  ASSERT_NE(header, nullptr);
  const QPoint headerAt = header->mapTo(s.table, QPoint(0, 0));

  QScrollBar* bar = s.table->scrollArea()->verticalScrollBar();
  EXPECT_EQ(bar->maximum(), 64 + 999 * 65 - (400 - 45));
  bar->setValue(500 * 65);
  s.settle();
  EXPECT_EQ(s.table->builtRow(0), nullptr);
  EXPECT_NE(s.table->builtRow(500), nullptr);
  EXPECT_LE(s.table->builtRows().size(), 7);
  // The header stays pinned at the top.
  EXPECT_EQ(header->mapTo(s.table, QPoint(0, 0)), headerAt);
  EXPECT_TRUE(header->isVisible());
  // Row 500 sits where its offset puts it under the header.
  QWidget* row500 = s.table->builtRow(500);
  EXPECT_EQ(row500->mapTo(s.table->scrollArea()->viewport(), QPoint(0, 0)).y(), 64 + 499 * 65 - 500 * 65 + 1);
}

TEST(KavroDataTable, AReloadToNoEntriesResetsTheScrollRange) {
  auto fields = orderFields(1000);
  fields.scrollable = true;
  Shown s(fields, {900, 400});
  QScrollBar* bar = s.table->scrollArea()->verticalScrollBar();
  bar->setValue(20000);
  auto loading = fields;
  loading.state = KavroTableLoading{0};
  s.table->setFields(loading);
  s.settle();
  EXPECT_EQ(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(s.table->sizeHint().height(), 45);
}

TEST(KavroDataTable, ScrollingCanBeTurnedOnAndOff) {
  auto fields = orderFields(40);
  Shown s(fields, {900, 400});
  EXPECT_EQ(s.table->builtRows().size(), 40);
  fields.scrollable = true;
  s.table->setFields(fields);
  s.settle();
  ASSERT_NE(s.table->scrollArea(), nullptr);
  EXPECT_EQ(s.table->builtRows().size(), 6);
  EXPECT_TRUE(s.table->headerRow()->isVisible());
  fields.scrollable = false;
  s.table->setFields(fields);
  s.settle();
  EXPECT_EQ(s.table->scrollArea(), nullptr);
  EXPECT_EQ(s.table->builtRows().size(), 40);
  EXPECT_TRUE(s.table->headerRow()->isVisible());
  // The header back over the rows, which start under it.
  EXPECT_EQ(s.table->headerRow()->mapTo(s.table, QPoint(0, 0)), QPoint(0, 0));
  EXPECT_EQ(s.table->builtRow(0)->mapTo(s.table, QPoint(0, 0)), QPoint(0, 45));
}

TEST(KavroDataTable, WithoutScrollingEveryRowIsBuiltAndTheTableTakesTheirHeight) {
  Shown s(orderFields(12));
  EXPECT_EQ(s.table->scrollArea(), nullptr);
  EXPECT_EQ(s.table->builtRows().size(), 12);
  EXPECT_EQ(s.table->sizeHint().height(), 45 + 12 * 64 + 11);
  auto framed = orderFields(12);
  framed.framed = true;
  s.table->setFields(framed);
  EXPECT_EQ(s.table->sizeHint().height(), 45 + 12 * 64 + 11 + 2);
}

TEST(KavroDataTable, LayoutSwitchesAtTheBreakpointUnlessForced) {
  Shown s(orderFields(3), {599, 400});
  EXPECT_TRUE(s.table->usesPhoneRows());
  EXPECT_EQ(s.table->headerRow(), nullptr);
  EXPECT_NE(dynamic_cast<KavroListRow*>(s.table->builtRow(0)), nullptr);

  s.resizeTable({600, 400});
  EXPECT_FALSE(s.table->usesPhoneRows());
  EXPECT_NE(s.table->headerRow(), nullptr);
  EXPECT_NE(dynamic_cast<GridRow*>(s.table->builtRow(0)), nullptr);
  // 600 wide: 600 - 40 chrome leaves 560; by their widths all six would need 96+72+88+88+132+128+80 =
  // 684, but the number, time, status and total columns need only what their cells take.
  EXPECT_EQ(s.table->columnsInUse(), (QList<int>{0, 1, 2, 3, 4, 5}));

  auto grid = orderFields(3);
  grid.phoneLayout = false;
  s.table->setFields(grid);
  s.resizeTable({360, 400});
  EXPECT_FALSE(s.table->usesPhoneRows());
  // The type goes first, then the payment.
  EXPECT_EQ(s.table->columnsInUse(), (QList<int>{0, 1, 4, 5}));
}

TEST(KavroDataTable, APhoneGivesPhoneRowsAtAnyWidth) {
  Shown s(orderFields(3), {900, 400}, kLight, {390, 844});
  EXPECT_TRUE(s.table->usesPhoneRows());
  auto grid = orderFields(3);
  grid.phoneLayout = false;
  s.table->setFields(grid);
  EXPECT_FALSE(s.table->usesPhoneRows());
}

TEST(KavroDataTable, PhoneRowsMapTheColumns) {
  auto fields = orderFields(2);
  fields.onRowTap = [](const Order&) {};
  Shown s(fields, {390, 600});
  auto* row = dynamic_cast<KavroListRow*>(s.table->builtRow(0));
  ASSERT_NE(row, nullptr);
  const Order o = orderAt(0);
  EXPECT_EQ(row->data().variant, KavroListRowVariant::bill);
  EXPECT_EQ(row->data().title, o.number);
  // Time (priority 2) reaches the subtitle; payment and type (3 and 4) do not.
  EXPECT_EQ(row->data().subtitle, KavroFormat::ltr(o.time));
  EXPECT_EQ(row->data().amount, o.total);
  EXPECT_EQ(row->data().currency, QStringLiteral("EGP"));
  EXPECT_EQ(row->data().status, o.status);
  EXPECT_TRUE(row->showsChevron());

  // Without a title column (no role, no automatic text column) the title is empty.
  auto untitled = orderFields(1);
  untitled.columns = {untitled.columns[4], untitled.columns[5]};
  s.table->setFields(untitled);
  row = dynamic_cast<KavroListRow*>(s.table->builtRow(0));
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->data().title.isEmpty());
}

TEST(KavroDataTable, NumericCellsAreIsolatedUnlessArabic) {
  auto fields = orderFields(1);
  Order arabic = orderAt(0);
  arabic.number = QStringLiteral("طلب ٥");
  fields.state = KavroTableData<Order>{.rows = {orderAt(0), arabic}};
  Shown s(fields);
  EXPECT_EQ(s.grid(0)->cellText(0), KavroFormat::ltr(u"#1001"));
  EXPECT_EQ(s.grid(0)->cellText(1), KavroFormat::ltr(orderAt(0).time));
  EXPECT_EQ(s.grid(0)->cellText(2), orderAt(0).type);  // not numeric
  EXPECT_EQ(s.grid(1)->cellText(0), arabic.number);
}

TEST(KavroDataTable, CellPrecedenceBuilderStatusAmountText) {
  auto fields = orderFields(1);
  KavroColumn<Order> all{.statusOf = [](const Order& o) { return o.status; },
                         .label = QStringLiteral("All"),
                         .textOf = [](const Order&) { return QStringLiteral("text"); },
                         .builder = [](QWidget*, const Order&) { return new QWidget; },
                         .amountOf = [](const Order&) { return qint64(5); }};
  KavroColumn<Order> noBuilder = all;
  noBuilder.builder = nullptr;
  KavroColumn<Order> none{.label = QStringLiteral("None")};
  fields.columns = {all, noBuilder, none};
  Shown s(fields);
  GridRow* row = s.grid(0);
  ASSERT_NE(row, nullptr);
  EXPECT_NE(row->cellView(0), nullptr);
  EXPECT_EQ(row->cellView(1), nullptr);
  EXPECT_TRUE(row->cellText(1).isEmpty());  // a pill, not the text
  EXPECT_TRUE(row->cellText(2).isEmpty());
}

struct RowLookCase {
  const char* name;
  bool selected;
  std::optional<KavroTone> tone;
  bool expanded;
  QColor KavroColors::*stripe;  // null: none
  QColor KavroColors::*background;
};

class DataTableRowLook : public ::testing::TestWithParam<RowLookCase> {};

TEST_P(DataTableRowLook, StripeAndBackground) {
  const RowLookCase& c = GetParam();
  auto fields = orderFields(1);
  fields.selectedOf = [&c](const Order&) { return c.selected; };
  fields.toneOf = [&c](const Order&) { return c.tone; };
  fields.detailOf = [](QWidget*, const Order&) { return new QWidget; };
  Shown s(fields);
  if (c.expanded) s.table->toggle(0);
  GridRow* row = s.grid(0);
  const KavroColors& colors = KavroColors::of(row);
  EXPECT_EQ(row->stripeColor(), c.stripe ? std::optional<QColor>(colors.*c.stripe) : std::nullopt);
  EXPECT_EQ(row->background(), c.background ? std::optional<QColor>(colors.*c.background) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    KavroDataTable, DataTableRowLook,
    ::testing::Values(
        RowLookCase{"selected_danger", true, KavroTone::danger, false, &KavroColors::danger, &KavroColors::inkSoft},
        RowLookCase{"selected_no_tone", true, std::nullopt, false, &KavroColors::ink, &KavroColors::inkSoft},
        RowLookCase{"neutral_tone", false, KavroTone::neutral, false, &KavroColors::textSecondary, nullptr},
        RowLookCase{"expanded_unselected", false, std::nullopt, true, nullptr, &KavroColors::surface},
        RowLookCase{"plain", false, std::nullopt, false, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KavroDataTable, RightToLeftMirrorsTheStripeAndTheChevron) {
  auto fields = orderFields(1);
  fields.selectedOf = [](const Order&) { return true; };
  fields.onRowTap = [](const Order&) {};
  Shown s(fields);
  s.page.setLayoutDirection(Qt::RightToLeft);
  s.settle();
  GridRow* row = s.grid(0);
  ASSERT_NE(row, nullptr);
  const QImage image = row->grab().toImage();
  const QColor ink = KavroColors::of(row).ink;
  EXPECT_EQ(image.pixelColor(image.width() - 2, 32), ink);
  EXPECT_NE(image.pixelColor(1, 32), ink);
  // The chevron sits at the left end, 20 in from the edge.
  ASSERT_NE(row->chevron(), nullptr);
  EXPECT_DOUBLE_EQ(QRectF(row->chevron()->geometry()).center().x(), 20 + 10);
}

TEST(KavroDataTable, ARowWithoutActionTakesNoTaps) {
  Shown s(orderFields(1));
  GridRow* row = s.grid(0);
  EXPECT_FALSE(row->takesTaps());
  EXPECT_EQ(row->chevron(), nullptr);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(row);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a->role(), QAccessible::Button);
}

TEST(KavroDataTable, TapOnAnExpandableRowTogglesWithAHaptic) {
  test::HapticRecorder haptics;
  QList<std::pair<QString, bool>> told;
  auto fields = orderFields(3);
  fields.detailOf = [](QWidget*, const Order& o) {
    auto* detail = new QWidget;
    detail->setObjectName(o.id);
    detail->setFixedHeight(120);
    return detail;
  };
  fields.onExpansionChanged = [&](const Order& o, bool expanded) { told.append({o.id, expanded}); };
  Shown s(fields);
  GridRow* row = s.grid(1);
  ASSERT_NE(row->chevron(), nullptr);
  EXPECT_EQ(row->chevron()->glyph(), KavroGlyph::chevronDown);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(row);
  EXPECT_EQ(a->role(), QAccessible::Button);
  EXPECT_TRUE(a->state().expandable);
  EXPECT_FALSE(a->state().expanded);

  test::tap(row, s.clock);
  EXPECT_EQ(haptics.events, std::vector<std::string>{"selection"});
  EXPECT_EQ(told, (QList<std::pair<QString, bool>>{{QStringLiteral("o1"), true}}));
  EXPECT_EQ(s.table->expandedKeys(), QList<QVariant>{QStringLiteral("o1")});
  s.settle();
  // 64 row + 1 hairline + the panel: 120 detail, 1 border, 12 above and 16 below.
  EXPECT_EQ(s.rowEntry(1)->height(), 1 + 64 + 149);
  EXPECT_DOUBLE_EQ(s.grid(1)->chevron()->turn(), 0.5);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(s.grid(1))->state().expanded);
  // The row below moved down by the panel.
  EXPECT_EQ(s.rowEntry(2)->y(), s.rowEntry(1)->y() + 1 + 64 + 149);

  test::tap(s.grid(1), s.clock);
  s.settle();
  EXPECT_EQ(told.last(), std::make_pair(QStringLiteral("o1"), false));
  EXPECT_TRUE(s.table->expandedKeys().isEmpty());
  EXPECT_EQ(s.rowEntry(1)->height(), 65);
}

TEST(KavroDataTable, ExpansionAnimatesOverTheMotionDuration) {
  auto fields = orderFields(1);
  fields.detailOf = [](QWidget*, const Order&) {
    auto* detail = new QWidget;
    detail->setFixedHeight(100);
    return detail;
  };
  Shown s(fields);
  s.table->toggle(0);
  s.clock.advance(Millis{110});
  const int midway = s.rowEntry(0)->panel()->currentHeight();
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 129);
  EXPECT_GT(s.grid(0)->chevron()->turn(), 0);
  EXPECT_LT(s.grid(0)->chevron()->turn(), 0.5);
  s.clock.advance(Millis{120});
  EXPECT_EQ(s.rowEntry(0)->panel()->currentHeight(), 129);

  // With animations disabled the panel and the chevron move at once.
  overrideMedia(&s.page, {.reducedMotion = true});
  s.table->toggle(0);
  EXPECT_EQ(s.rowEntry(0)->panel()->currentHeight(), 0);
  EXPECT_DOUBLE_EQ(s.grid(0)->chevron()->turn(), 0);
  s.table->toggle(0);
  EXPECT_EQ(s.rowEntry(0)->panel()->currentHeight(), 129);
}

TEST(KavroDataTable, WithATapAndADetailTheChevronTogglesAndTheRowTaps) {
  test::HapticRecorder haptics;
  QStringList tapped;
  auto fields = orderFields(2);
  fields.onRowTap = [&](const Order& o) { tapped.append(o.id); };
  fields.detailOf = [](QWidget*, const Order&) { return new QWidget; };
  Shown s(fields);
  test::tap(s.grid(0), s.clock);
  EXPECT_EQ(tapped, QStringList{QStringLiteral("o0")});
  EXPECT_EQ(haptics.events, std::vector<std::string>{"selection"});
  EXPECT_TRUE(s.table->expandedKeys().isEmpty());

  haptics.events.clear();
  Chevron* chevron = s.grid(0)->chevron();
  EXPECT_EQ(chevron->size(), QSize(44, 44));
  test::tap(chevron, s.clock);
  EXPECT_TRUE(haptics.events.empty());
  EXPECT_EQ(tapped.size(), 1);
  EXPECT_EQ(s.table->expandedKeys(), QList<QVariant>{QStringLiteral("o0")});

  // On a phone the same row runs its tap and does not expand by touch.
  s.resizeTable({390, 600});
  auto* phone = dynamic_cast<KavroListRow*>(s.table->builtRow(1));
  ASSERT_NE(phone, nullptr);
  test::tap(phone, s.clock);
  EXPECT_EQ(tapped.last(), QStringLiteral("o1"));
  EXPECT_EQ(s.table->expandedKeys().size(), 1);
}

TEST(KavroDataTable, ExpansionFollowsTheKeyAcrossReloads) {
  auto fields = orderFields(3);
  fields.detailOf = [](QWidget*, const Order&) {
    auto* detail = new QWidget;
    detail->setFixedHeight(40);
    return detail;
  };
  Shown s(fields);
  s.table->toggle(2);
  s.settle();
  // The same rows in another order the person asked for, then without the expanded one, then with it back.
  auto reordered = fields;
  reordered.query = QStringLiteral("by total");
  reordered.state = KavroTableData<Order>{.rows = {orderAt(2), orderAt(0), orderAt(1)}};
  s.table->setFields(reordered);
  s.settle();
  EXPECT_TRUE(s.rowEntry(0)->panel()->currentHeight() > 0);
  EXPECT_EQ(s.rowEntry(2)->panel()->currentHeight(), 0);
  auto without = fields;
  without.state = KavroTableData<Order>{.rows = {orderAt(0), orderAt(1)}};
  s.table->setFields(without);
  s.settle();
  EXPECT_EQ(s.table->expandedKeys(), QList<QVariant>{QStringLiteral("o2")});
  s.table->setFields(fields);
  s.settle();
  EXPECT_GT(s.rowEntry(2)->panel()->currentHeight(), 0);

  // A row whose detail went away can still be collapsed.
  auto gone = fields;
  gone.detailOf = [](QWidget*, const Order&) -> QWidget* { return nullptr; };
  s.table->setFields(gone);
  s.settle();
  EXPECT_TRUE(s.rowEntry(2)->isExpandable());
  EXPECT_FALSE(s.rowEntry(1)->isExpandable());
  EXPECT_EQ(s.rowEntry(2)->panel()->currentHeight(), 0);
  s.table->toggle(2);
  EXPECT_TRUE(s.table->expandedKeys().isEmpty());
}

// A search gives new rows on every keystroke: rows whose keys left take the new rows' places rather
// than being deleted and made again, while a key still shown keeps its own row.
TEST(KavroDataTable, ANewSetOfRowsReusesTheRowsWhoseKeysLeft) {
  Shown s(orderFields(3));
  GridRow* kept = s.grid(1);
  const QSet<GridRow*> before{s.grid(0), s.grid(1), s.grid(2)};
  auto next = orderFields(0);
  next.query = QStringLiteral("o");
  next.state = KavroTableData<Order>{.rows = {orderAt(7), orderAt(1), orderAt(8)}};
  s.table->setFields(next);
  s.settle();
  EXPECT_EQ(s.grid(1), kept);
  EXPECT_EQ((QSet<GridRow*>{s.grid(0), s.grid(1), s.grid(2)}), before);
  EXPECT_EQ(s.grid(0)->cellText(0), KavroFormat::ltr(orderAt(7).number));
  EXPECT_EQ(s.grid(2)->cellText(0), KavroFormat::ltr(orderAt(8).number));
}

TEST(KavroDataTable, ARowLeftOutOfAReloadLeavesTheScreen) {
  Shown s(orderFields(3));
  // A search keeps only the last row: it moves to the top, where the first one was.
  auto found = orderFields(3);
  found.state = KavroTableData<Order>{.rows = {orderAt(2)}};
  s.table->setFields(found);
  s.settle();
  QStringList visible;
  for (QWidget* w : s.table->findChildren<QWidget*>())
    if (auto* row = dynamic_cast<RowEntry*>(w); row != nullptr && row->isVisibleTo(s.table))
      visible << row->key().toString();
  EXPECT_EQ(visible, QStringList{QStringLiteral("o2")});
  // The rows come back with the search cleared.
  s.table->setFields(orderFields(3));
  s.settle();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.rowEntry(i)->isVisibleTo(s.table)) << i;
}

// The rows change (a reload by itself, or the person's own search) just before a finger lands on the
// first one.
struct ReloadCase {
  const char* name;
  QList<int> rows;  // the orders the owner gives after the reload, by number (before: 0, 1)
  int under;        // the order shown under the finger then
  bool tapTaken;    // by that row, at once
  QString query = {};  // what the person asked the rows for afterwards (before: none)
};

class RowsUnderAFinger : public ::testing::TestWithParam<ReloadCase> {};

TEST_P(RowsUnderAFinger, RowsKeepTheirPlacesAndATapAsOneMovesAnywayIsDropped) {
  QStringList tapped;
  auto fields = orderFields(2);
  fields.onRowTap = [&](const Order& o) { tapped.append(o.id); };
  Shown s(fields);
  auto next = fields;
  QList<Order> rows;
  for (int i : GetParam().rows) rows.append(orderAt(i));
  next.state = KavroTableData<Order>{.rows = rows};
  if (!GetParam().query.isEmpty()) next.query = GetParam().query;
  s.table->setFields(next);
  s.clock.advance(Millis{100});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const QString under = orderAt(GetParam().under).id;
  test::tap(s.grid(0), s.clock);
  EXPECT_EQ(tapped, GetParam().tapTaken ? QStringList{under} : QStringList{});
  // The rows have stood still a moment: the same row takes the tap.
  tapped.clear();
  s.clock.advance(tap_guard::kSettle);
  test::tap(s.grid(0), s.clock);
  EXPECT_EQ(tapped, QStringList{under});
}

INSTANTIATE_TEST_SUITE_P(Reloads, RowsUnderAFinger,
                         ::testing::Values(ReloadCase{"SortedAgainByThemselves", {1, 0}, 0, true},
                                           ReloadCase{"OneArrivedAbove", {5, 0, 1}, 0, true},
                                           ReloadCase{"TheFirstLeft", {1}, 1, false},
                                           ReloadCase{"OneArrivedBelow", {0, 1, 5}, 0, true},
                                           ReloadCase{"TheSameRows", {0, 1}, 0, true},
                                           ReloadCase{"TheSearchLeftOutTheFirst", {1}, 1, true, QStringLiteral("sa")},
                                           ReloadCase{"TheFilterSwappedThem", {1, 0}, 1, true, QStringLiteral("voided")}),
                         [](const auto& info) { return std::string(info.param.name); });

// A person works down the rows while they are sorted again by themselves (an order accepted moves
// down, a new one comes first): the rows stay where they are seen, however long, until the person
// asks for other rows or leaves the table and comes back.
TEST(KavroDataTable, RowsKeepTheirPlacesWhileShownAndTakeTheOwnersOrderWhenThePersonComesBack) {
  QStringList tapped;
  auto fields = orderFields(3);
  fields.onRowTap = [&](const Order& o) { tapped.append(o.id); };
  Shown s(fields);
  const auto shown = [&] {
    QStringList keys;
    for (int i = 0; i < s.table->rows().size(); ++i) keys << s.rowEntry(i)->key().toString();
    return keys;
  };
  test::tap(s.grid(0), s.clock);
  auto resorted = fields;
  Order changed = orderAt(0);
  changed.total = 1;
  resorted.state = KavroTableData<Order>{.rows = {orderAt(5), orderAt(1), orderAt(2), changed}};
  s.table->setFields(resorted);
  // Fingers land at these moments after the rows were sorted again: each meets the row seen there.
  Millis at{0};
  for (const Millis tap : {Millis{200}, Millis{700}, Millis{1500}, Millis{3000}}) {
    s.clock.advance(tap - at);
    at = tap;
    EXPECT_EQ(shown(), QStringList({"o0", "o1", "o2", "o5"})) << "a new row comes after the rows seen";
    EXPECT_EQ(s.table->rows().first().total, 1) << "the changed row shows its news in place";
    tapped.clear();
    test::tap(s.grid(1), s.clock);
    at += Millis{50};
    EXPECT_EQ(tapped, QStringList({"o1"})) << tap.count() << " ms";
  }
  s.clock.advance(Millis{60000});
  s.table->setFields(resorted);
  EXPECT_EQ(shown(), QStringList({"o0", "o1", "o2", "o5"})) << "nor does a later reload move them";
  // Away and back: the owner's order.
  s.table->hide();
  s.table->show();
  EXPECT_EQ(shown(), QStringList({"o5", "o1", "o2", "o0"}));
  // The person's own search moves rows at once.
  auto searched = resorted;
  searched.query = QStringLiteral("o");
  searched.state = KavroTableData<Order>{.rows = {changed, orderAt(1)}};
  s.table->setFields(searched);
  EXPECT_EQ(shown(), QStringList({"o0", "o1"}));
}

TEST(KavroDataTable, LoadingShowsPlaceholdersWithTheirWidthFactors) {
  auto fields = orderFields(0);
  fields.state = KavroTableLoading{3};
  Shown s(fields);
  ASSERT_EQ(s.table->builtRows().size(), 3);
  auto* first = dynamic_cast<SkeletonEntry*>(s.table->builtRow(0));
  auto* second = dynamic_cast<SkeletonEntry*>(s.table->builtRow(1));
  ASSERT_TRUE(first && second);
  const GridSlots slots = slotsOfTable(s.table);
  // Start-aligned columns at w of their slot, the end-aligned total at 0.7.
  EXPECT_NEAR(first->blockBoxes()[0].width(), 0.45 * slots.columns[0].width, 1e-6);
  EXPECT_NEAR(second->blockBoxes()[0].width(), 0.82 * slots.columns[0].width, 1e-6);
  const QRectF total = first->blockBoxes().last();
  EXPECT_NEAR(total.width(), 0.7 * slots.columns.last().width, 1e-6);
  EXPECT_NEAR(total.right(), slots.columns.last().x + slots.columns.last().width, 1e-6);
  EXPECT_EQ(s.table->sizeHint().height(), 45 + 3 * 64 + 2);
}

TEST(KavroDataTable, LoadingOfNoRowsShowsOnlyTheHeaderInTheGrid) {
  auto fields = orderFields(0);
  fields.state = KavroTableLoading{0};
  Shown s(fields);
  EXPECT_NE(s.table->headerRow(), nullptr);
  EXPECT_TRUE(s.table->builtRows().isEmpty());
  EXPECT_EQ(s.table->sizeHint().height(), 45);
  s.resizeTable({390, 400});
  EXPECT_EQ(s.table->headerRow(), nullptr);
  EXPECT_EQ(s.table->sizeHint().height(), 0);
}

TEST(KavroDataTable, ErrorShowsTheMessageAndRetries) {
  int retries = 0;
  auto fields = orderFields(0);
  fields.state = KavroTableError{QStringLiteral("Could not load orders"), QStringLiteral("Retry"), [&] { ++retries; }};
  Shown s(fields);
  auto* error = dynamic_cast<ErrorState*>(s.table->stateBox());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->height(), 300);
  EXPECT_EQ(s.table->sizeHint().height(), 45 + 300);
  test::tap(error->retryButton(), s.clock);
  EXPECT_EQ(retries, 1);
  // No header on a phone, in any state.
  s.resizeTable({390, 400});
  EXPECT_EQ(s.table->headerRow(), nullptr);
  EXPECT_NE(dynamic_cast<ErrorState*>(s.table->stateBox()), nullptr);
}

struct FooterCase {
  const char* name;
  int rows;
  bool loadingMore;
  bool withAction;
};

class DataTableFooter : public ::testing::TestWithParam<FooterCase> {};

TEST_P(DataTableFooter, FollowsTheRowsOrTheEmptyState) {
  const FooterCase& c = GetParam();
  int loads = 0;
  auto fields = orderFields(0);
  fields.loadMoreLabel = QStringLiteral("Load more");
  fields.state = KavroTableData<Order>{.rows = ordersOf(c.rows),
                                       .hasMore = true,
                                       .loadingMore = c.loadingMore,
                                       .onLoadMore = c.withAction ? std::function<void()>([&] { ++loads; }) : nullptr};
  Shown s(fields, {900, 800});
  auto* footer = dynamic_cast<FooterEntry*>(s.table->footer());
  ASSERT_NE(footer, nullptr);
  EXPECT_TRUE(footer->hasHairline());
  EXPECT_EQ(footer->height(), 57);
  if (c.rows == 0) {
    ASSERT_NE(dynamic_cast<EmptyState*>(s.table->stateBox()), nullptr);
    EXPECT_EQ(footer->y(), 300);
  } else {
    EXPECT_EQ(footer->y(), 64 + (c.rows - 1) * 65);
  }
  if (c.loadingMore) {
    EXPECT_NE(dynamic_cast<KavroSpinner*>(footer->spinner()), nullptr);
    EXPECT_EQ(footer->button(), nullptr);
    return;
  }
  ASSERT_NE(footer->button(), nullptr);
  EXPECT_EQ(footer->button()->label(), QStringLiteral("Load more"));
  EXPECT_EQ(footer->button()->variant(), KavroButtonVariant::ghost);
  EXPECT_EQ(footer->button()->isButtonEnabled(), c.withAction);
  test::tap(footer->button(), s.clock);
  EXPECT_EQ(loads, c.withAction ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(KavroDataTable, DataTableFooter,
                         ::testing::Values(FooterCase{"after_rows", 3, false, true},
                                           FooterCase{"after_the_empty_state", 0, false, true},
                                           FooterCase{"spinner_while_loading_more", 3, true, true},
                                           FooterCase{"disabled_without_an_action", 3, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KavroDataTable, EmptyWithoutMoreHasNoFooter) {
  int actions = 0;
  auto fields = orderFields(0);
  fields.empty = {.title = QStringLiteral("No orders"), .message = QStringLiteral("Sales will show here"),
                  .icon = QStringLiteral("tray"), .actionLabel = QStringLiteral("New sale"),
                  .onAction = [&] { ++actions; }};
  Shown s(fields);
  auto* empty = dynamic_cast<EmptyState*>(s.table->stateBox());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(s.table->footer(), nullptr);
  test::tap(empty->actionButton(), s.clock);
  EXPECT_EQ(actions, 1);
}

TEST(KavroDataTable, TheOwnerMayReplaceTheRowsFromARowTap) {
  auto fields = orderFields(3);
  KavroDataTable<Order>* table = nullptr;
  int taps = 0;
  fields.onRowTap = [&](const Order& o) {
    ++taps;
    // The owner rebuilds with new rows while the tapped row is still handling its release.
    auto next = orderFields(2);
    next.onRowTap = [&](const Order&) { ++taps; };
    table->setFields(next);
    EXPECT_EQ(o.id, QStringLiteral("o1"));
  };
  Shown s(fields);
  table = s.table;
  test::tap(s.grid(1), s.clock);
  s.settle();
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(s.table->builtRows().size(), 2);
}

// ---- Gallery ------------------------------------------------------------------------------------

// One page per look: the 1,000-row history at three widths (columns dropping as they narrow).
TEST(KavroDataTableGallery, OrderHistoryAtThreeWidths) {
  for (const test::Look& look : test::kLooks) {
    ScopedFakeClock clock;
    ThemedPage page(look);
    page.resize(1220, 1500);
    const bool ar = look.rtl;
    int y = 20;
    for (int width : {1180, 760, 620}) {
      auto fields = orderFields(1000, ar);
      fields.framed = true;
      fields.scrollable = true;
      fields.onRowTap = [](const Order&) {};
      fields.selectedOf = [](const Order& o) { return o.id == QStringLiteral("o2"); };
      fields.toneOf = [](const Order& o) -> std::optional<KavroTone> {
        if (o.status.tone == KavroTone::danger) return KavroTone::danger;
        return std::nullopt;
      };
      fields.loadMoreLabel = say(ar, "Load more", QStringLiteral("تحميل المزيد"));
      auto* table = new KavroDataTable<Order>(fields, &page);
      table->setGeometry(20, y, width, 460);
      y += 480;
    }
    page.show();
    clock.advance(Millis{400});
    QCoreApplication::sendPostedEvents();
    const QImage image(test::renderScreen(&page, QStringLiteral("data_table_widths_%1").arg(QLatin1StringView(look.name))));
    ASSERT_FALSE(image.isNull());
    for (auto* table : page.findChildren<KavroDataTableBase*>()) EXPECT_LE(table->builtRows().size(), 7);
  }
}

// Phone rows (one expanded), loading, error and empty, side by side.
TEST(KavroDataTableGallery, PhoneRowsAndStates) {
  for (const test::Look& look : test::kLooks) {
    ScopedFakeClock clock;
    ThemedPage page(look);
    page.resize(1660, 760);
    const bool ar = look.rtl;
    auto phone = orderFields(1000, ar);
    phone.framed = true;
    phone.scrollable = true;
    phone.phoneLayout = true;
    phone.selectedOf = [](const Order& o) { return o.id == QStringLiteral("o1"); };
    phone.detailOf = [ar](QWidget*, const Order& o) {
      auto* line = new KavroSummaryLine({.label = say(ar, "Subtotal", QStringLiteral("المجموع الفرعي")),
                                         .amount = o.total * 9 / 10, .currency = QStringLiteral("EGP")});
      return line;
    };
    auto* phones = new KavroDataTable<Order>(phone, &page);
    phones->setGeometry(20, 20, 390, 720);

    auto loading = orderFields(0, ar);
    loading.framed = true;
    loading.state = KavroTableLoading{4};
    auto* skeleton = new KavroDataTable<Order>(loading, &page);
    skeleton->setGeometry(430, 20, 760, 350);
    auto phoneLoading = loading;
    phoneLoading.state = KavroTableLoading{4};
    phoneLoading.phoneLayout = true;
    auto* phoneSkeleton = new KavroDataTable<Order>(phoneLoading, &page);
    phoneSkeleton->setGeometry(1210, 20, 430, 300);

    auto failed = orderFields(0, ar);
    failed.framed = true;
    failed.state = KavroTableError{say(ar, "Could not load the orders.", QStringLiteral("تعذر تحميل الطلبات.")),
                                   say(ar, "Retry", QStringLiteral("إعادة المحاولة")), [] {}};
    auto* error = new KavroDataTable<Order>(failed, &page);
    error->setGeometry(430, 390, 760, 350);

    auto none = orderFields(0, ar);
    none.framed = true;
    none.phoneLayout = true;
    none.empty = {.title = say(ar, "No orders yet", QStringLiteral("لا توجد طلبات بعد")),
                  .message = say(ar, "Sales of this shift will show here.", QStringLiteral("ستظهر مبيعات هذه الوردية هنا.")),
                  .icon = QStringLiteral("tray")};
    none.state = KavroTableData<Order>{.hasMore = true};
    none.loadMoreLabel = say(ar, "Load more", QStringLiteral("تحميل المزيد"));
    auto* empty = new KavroDataTable<Order>(none, &page);
    empty->setGeometry(1210, 340, 430, 400);

    page.show();
    phones->toggle(3);
    clock.advance(Millis{400});
    QCoreApplication::sendPostedEvents();  // scroll bars show from a posted layout
    const test::Shown shown =
        test::Shown::render(&page, QStringLiteral("data_table_states_%1").arg(QLatin1StringView(look.name)));
    // The expanded row's detail, the error with its retry and the empty state with its load more read whole.
    EXPECT_TRUE(shown.whole({say(ar, "Subtotal", QStringLiteral("المجموع الفرعي")),
                             say(ar, "Could not load the orders.", QStringLiteral("تعذر تحميل الطلبات.")),
                             say(ar, "Retry", QStringLiteral("إعادة المحاولة")),
                             say(ar, "No orders yet", QStringLiteral("لا توجد طلبات بعد")),
                             say(ar, "Sales of this shift will show here.", QStringLiteral("ستظهر مبيعات هذه الوردية هنا.")),
                             say(ar, "Load more", QStringLiteral("تحميل المزيد"))}))
        << look.name;
  }
}

}  // namespace
}  // namespace kavro
