#pragma once
// The page of one open ticket: a table's bill or a counter bill. It shows the rounds with their lines,
// the bill's customer and totals, and offers the acts on the bill (charge, add a round, void a line or
// the whole bill, move, unseat, the table's history, the table's actions on the floor). It owns no
// business state: each build looks its ticket up in the order hub's open tickets, and every change
// goes through the hub, the charge sheet and the other sheets. When the ticket leaves the open
// tickets, the page says so and closes.

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>


#include "core_bridge/generated/api/tickets.h"
#include "feature_floor/bill_controller.h"
#include "design_system/status_value.h"
#include "state/widget_ref.h"
#include "toolkit/clock.h"

namespace kavro {

class KavroBridge;
class KavroPageScaffold;
class KavroRow;
class KavroSummaryLine;
struct OrderState;

namespace bill {

// Time since the ticket opened (never below zero); none when its stamp does not read.
std::optional<QString> elapsedText(const TicketView& ticket, WallTime now, const QString& locale);
// "bill.ready" and "bill.queued", in that order, those that apply.
QList<KavroStatus> pillsOf(KavroBridge& core, const TicketView& ticket);
QString subtitleOf(KavroBridge& core, const TicketView& ticket, const std::optional<QString>& tableLabel,
                   WallTime now, const QString& locale);

// Two columns side by side on a tablet from this width.
constexpr qreal kTwoColumnWidth = 860;

}  // namespace bill

// The charge sheet of a ticket over `context` (its done card offers the printer settings): true once
// charged. `onDone` runs when its done card closes. The views' charge of the floor and the bill page.
QCoro::Task<bool> showBillCharge(QWidget* context, TicketView ticket, QString tableLabel, std::function<void()> onDone);

// One round: its header (the round word and number, the fired time at the end) over a card with a row
// per line. Voided lines are struck through, muted, marked and inert; a tap on another line calls
// `onLine`.
class BillRoundCard : public QWidget {
 public:
  BillRoundCard(int round, const QList<TicketLineView>& lines, const QString& currency, const QString& roundWord,
                const QString& voidedWord, const QString& firedText, std::function<void(const TicketLineView&)> onLine,
                QWidget* parent = nullptr);
  const QList<KavroRow*>& rows() const { return rows_; }

 private:
  QList<KavroRow*> rows_;
};

// The bill's totals card; without a priced bill, the ticket's own amount as the subtotal.
class BillTotals : public QWidget {
 public:
  BillTotals(KavroBridge& core, const std::optional<TicketBillView>& bill, qint64 fallback, const QString& currency,
             QWidget* parent = nullptr);
  const QList<KavroSummaryLine*>& lines() const { return lines_; }
  // The VAT-included note; empty when not shown.
  const QString& note() const { return note_; }

 private:
  QList<KavroSummaryLine*> lines_;
  QString note_;
};

class BillScreen : public QWidget {
 public:
  BillScreen(TicketId ticketId, bool canCharge, QWidget* parent = nullptr);
  ~BillScreen() override;

  const TicketId& ticketId() const { return ticketId_; }
  KavroPageScaffold* page() const { return page_; }
  // The page's shape at the last build.
  enum class Shape { waiting, gone, shown };
  Shape shape() const { return shape_; }
  bool twoColumns() const { return twoColumns_; }
  QWidget* body() const { return body_; }
  // What the minute repaint does: the page built again from the state as it stands.
  void repaintNow();

  BillController& controller() { return controller_; }

  // The acts, as the controls run them.
  QCoro::Task<> charge() { return controller_.charge(); }
  QCoro::Task<> addRound() { return controller_.addRound(); }
  QCoro::Task<> voidLine(TicketLineView line) { return controller_.voidLine(std::move(line)); }
  QCoro::Task<> voidBill() { return controller_.voidBill(); }
  QCoro::Task<> more() { return controller_.more(); }
  QCoro::Task<> move() { return controller_.move(); }
  QCoro::Task<> unseat() { return controller_.unseat(); }
  QCoro::Task<> history() { return controller_.history(); }
  void tableActions() { controller_.tableActions(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  QWidget* buildBody(KavroBridge& core, const OrderState& order, const TicketView& ticket, bool tablet, bool hasTill);
  QList<QWidget*> headerActions(KavroBridge& core, const TicketView& ticket, const std::optional<QString>& label,
                                bool hasFloor, bool tablet);
  void run(QCoro::Task<> act, const char* where);
  BillViews views();
  // Closes the page with `result` when its navigator can pop it.
  void close(std::optional<BillExit> result = std::nullopt);

  WidgetRef ref_;
  TicketId ticketId_;
  bool canCharge_;
  BillController controller_;
  KavroPageScaffold* page_;
  QWidget* host_;
  QPointer<QWidget> body_;
  Shape shape_ = Shape::waiting;
  bool twoColumns_ = false;
  // What the body was built from; a build with the same inputs keeps it.
  QString builtKey_;
  std::optional<TicketView> builtTicket_;
  Timer repaint_;
};

}  // namespace kavro
