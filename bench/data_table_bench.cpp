// The data table scrolling inside itself builds only the rows in view: building it and scrolling one
// screen should cost the same for 100 rows as for 10,000.
#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>

#include "design_system/data_table.h"
#include "toolkit/fake_clock.h"

namespace {

using namespace kavro;

QApplication& application() {
  static int argc = 1;
  static char name[] = "data_table_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: at exit Qt's thread storage goes before static objects do.
  static auto* app = new QApplication(argc, argv);
  return *app;
}

struct Sale {
  QString id;
  QString number;
  QString time;
  QString type;
  QString payment;
  KavroStatus status;
  qint64 total = 0;
};

QList<Sale> salesOf(int n) {
  QList<Sale> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) {
    out.append({QString::number(i), QStringLiteral("#%1").arg(1001 + i),
                QStringLiteral("%1:%2").arg(9 + i % 12).arg(i % 60, 2, 10, QLatin1Char('0')),
                i % 3 ? QStringLiteral("Dine in") : QStringLiteral("Takeaway"),
                i % 2 ? QStringLiteral("Card") : QStringLiteral("Cash"),
                {i % 5 ? QStringLiteral("Paid") : QStringLiteral("Open"), i % 5 ? KavroTone::success : KavroTone::warning,
                 std::nullopt},
                4550 + (i * 1337) % 90000});
  }
  return out;
}

// The order history as a screen would set it up: six columns, tappable rows, a selected one.
KavroDataTableFields<Sale> fieldsOf(const QList<Sale>& sales) {
  KavroDataTableFields<Sale> f;
  f.columns = {
      {.label = QStringLiteral("Number"), .textOf = [](const Sale& s) { return s.number; }, .width = 96,
       .numeric = true, .strong = true},
      {.label = QStringLiteral("Time"), .textOf = [](const Sale& s) { return s.time; }, .width = 72,
       .numeric = true, .muted = true, .dropPriority = 2},
      {.label = QStringLiteral("Type"), .textOf = [](const Sale& s) { return s.type; }, .flex = 2, .dropPriority = 4},
      {.label = QStringLiteral("Payment"), .textOf = [](const Sale& s) { return s.payment; }, .dropPriority = 3},
      {.statusOf = [](const Sale& s) { return s.status; }, .label = QStringLiteral("Status"), .width = 132,
       .dropPriority = 1},
      {.label = QStringLiteral("Total"), .amountOf = [](const Sale& s) { return s.total; },
       .currency = QStringLiteral("EGP"), .width = 128, .align = KavroColumnAlign::end},
  };
  f.state = KavroTableData<Sale>{.rows = sales, .hasMore = true};
  f.rowKey = [](const Sale& s) { return QVariant(s.id); };
  f.onRowTap = [](const Sale&) {};
  f.selectedOf = [](const Sale& s) { return s.id == QStringLiteral("2"); };
  f.loadMoreLabel = QStringLiteral("Load more");
  f.framed = true;
  f.scrollable = true;
  return f;
}

constexpr QSize kTable{1180, 700};

// Constructing the table, its first layout (which builds the rows in view) and showing it.
void BM_BuildTable(benchmark::State& state) {
  application();
  ScopedFakeClock clock;
  const QList<Sale> sales = salesOf(int(state.range(0)));
  QWidget window;
  window.resize(kTable);
  window.show();
  qsizetype built = 0;
  for (auto _ : state) {
    auto* table = new KavroDataTable<Sale>(fieldsOf(sales), &window);
    table->setGeometry(QRect(QPoint(0, 0), kTable));
    table->show();
    QCoreApplication::sendPostedEvents();
    built = table->builtRows().size();
    state.PauseTiming();
    delete table;
    QCoreApplication::sendPostedEvents();
    state.ResumeTiming();
  }
  state.counters["rows_built"] = double(built);
}
BENCHMARK(BM_BuildTable)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Moving the rows by one screen: the rows that left are dropped (and deleted), the ones that came
// are built. At the end of the list it starts again from the top, which is one screen of new rows
// as well.
void BM_ScrollOneScreen(benchmark::State& state) {
  application();
  ScopedFakeClock clock;
  const QList<Sale> sales = salesOf(int(state.range(0)));
  QWidget window;
  window.resize(kTable);
  auto* table = new KavroDataTable<Sale>(fieldsOf(sales), &window);
  table->setGeometry(QRect(QPoint(0, 0), kTable));
  window.show();
  QScrollBar* bar = table->scrollArea()->verticalScrollBar();
  const int screen = bar->pageStep();
  for (auto _ : state) {
    const int next = bar->value() + screen;
    bar->setValue(next > bar->maximum() ? 0 : next);
    // What the event loop does next: layout requests, repaint requests, deletions.
    QCoreApplication::sendPostedEvents();
  }
  state.counters["rows_built"] = double(table->builtRows().size());
}
BENCHMARK(BM_ScrollOneScreen)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
