#pragma once
// The till report (Z-report) in a large sheet: the title and subtitle with the offline pill and a
// close action; the report body, or the hidden-figures panel, an error with a retry, a skeleton; and
// the footer with the last print's outcome, the print button and done. The body draws the report's
// line model (records/till_report_rules.h) section by section and ends with the till's orders.

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "feature_till/till_report_state.h"
#include "state/widget_ref.h"

class QBoxLayout;
class QVBoxLayout;

namespace kavro {

class ErrorState;
class KavroButton;
class KavroCard;
class KavroClippedText;
class KavroDataTableBase;
class KavroHeaderAction;
class KavroRefresh;
class KavroSectionHeader;
class KavroStatCard;
class KavroStatusPill;

// The card shown in place of money figures to someone who may not see them: the title when given,
// "spot.blind", then the action when given (taken over).
class FiguresHiddenPanel : public QWidget {
 public:
  FiguresHiddenPanel(std::optional<QString> titleKey, KavroButton* action, QWidget* parent = nullptr);
  KavroButton* action() const { return action_; }

 private:
  void rebuild();
  WidgetRef ref_;
  std::optional<QString> titleKey_;
  KavroClippedText* title_ = nullptr;
  KavroClippedText* note_;
  KavroButton* action_;
};

// The stat cards: one under the other in their compact form on a phone, else one row of equal widths.
class TillStatCards : public QWidget {
 public:
  explicit TillStatCards(QWidget* parent = nullptr);
  void setCards(const QList<KavroStatCard*>& cards);
  const QList<KavroStatCard*>& cards() const { return cards_; }
  bool stacked() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange();
  QBoxLayout* row_;
  QList<KavroStatCard*> cards_;
};

// The report's sections, 24 apart; the orders section last.
class TillReportBody : public QWidget {
 public:
  explicit TillReportBody(TillReportRequest request, QWidget* parent = nullptr);
  // The sections present, by object name, in order (the orders section included).
  QStringList sectionNames() const;
  TillStatCards* statCards() const { return stats_; }
  KavroButton* ordersToggle() const { return ordersToggle_; }
  QWidget* section(const QString& name) const;
  QWidget* ordersTable() const { return ordersTable_; }

 private:
  void rebuild();
  void rebuildReport(const TillReportView& report, const QString& currency);
  void rebuildOrders(const TillReportSheetState& state, const QString& currency);
  QWidget* addSection(const QString& name, const QString& headerKey, QWidget* content);
  WidgetRef ref_;
  TillReportRequest request_;
  std::optional<TillReportView> drawn_;
  QString drawnLocale_;
  QVBoxLayout* column_;
  QList<QWidget*> sections_;
  TillStatCards* stats_ = nullptr;
  QWidget* orders_;
  KavroSectionHeader* ordersHeader_;
  KavroButton* ordersToggle_;
  QWidget* ordersTable_ = nullptr;
};

struct TillReportSheetArgs {
  std::shared_ptr<const TillReportView> report = nullptr;  // shown at once, read again only on a pull
  std::optional<QString> closedTillId = std::nullopt;     // none: the current till
  bool closed = false;                                    // just closed: the title says so
  // The till's record as the opener holds it (a drawer, a past till): a closed till's report says when
  // it closed, not since when it is open. Without it the till is open unless `closed`.
  std::optional<TillSummaryView> till = std::nullopt;
  std::optional<QString> titleKey = std::nullopt;
  std::function<void()> onPrinted = nullptr;  // after a report print that ended printed
};

class TillReportSheet : public QWidget {
 public:
  explicit TillReportSheet(TillReportSheetArgs args, QWidget* parent = nullptr);
  const TillReportRequest& request() const { return request_; }
  KavroClippedText* title() const { return title_; }
  KavroClippedText* subtitle() const { return subtitle_; }
  KavroStatusPill* offlinePill() const { return offline_; }
  KavroStatusPill* feedback() const { return feedback_; }
  KavroButton* printButton() const { return print_; }
  KavroButton* doneButton() const { return done_; }
  // The body shown now: the hidden-figures panel, the error, the skeleton or the report.
  QWidget* shownBody() const;
  TillReportBody* report() const { return report_; }
  void print();

  // A sheet with the figures hidden holds one notice and is as tall as that; any other body takes the
  // sheet's whole height.
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override;

 private:
  bool figuresHidden() const;
  void rebuild();
  WidgetRef ref_;
  TillReportSheetArgs args_;
  TillReportRequest request_;
  KavroClippedText* title_;
  KavroClippedText* subtitle_;
  KavroStatusPill* offline_;
  KavroHeaderAction* close_;
  FiguresHiddenPanel* hidden_;
  QPointer<ErrorState> error_;
  QWidget* errorHolder_;
  QWidget* skeleton_;
  KavroRefresh* refresh_;
  TillReportBody* report_;
  KavroStatusPill* feedback_;
  KavroButton* print_;
  KavroButton* done_;
};

QCoro::Task<> showTillReportSheet(QWidget* context, TillReportSheetArgs args);

}  // namespace kavro
