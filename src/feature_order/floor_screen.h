#pragma once
// The floor tab: one section of tables at a time as a plan or a list, section and urgency chips, the
// arrivals and waitlist in the header, a move in progress, and on tablets a side panel with the
// worklist or the selected table's inspector. The page holds no business data: everything comes from
// the order hub, and every act goes through it.

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "feature_order/floor_list.h"
#include "feature_order/floor_sections.h"
#include "state/widget_ref.h"
#include "toolkit/clock.h"

namespace kavro {

struct OrderState;
class KavroPageScaffold;
class KavroChip;
class NoticeBanner;
class EmptyState;
class KavroSegmentedBase;
template <class T>
class KavroSegmented;

namespace floor {

class FloorCanvas;
class FloorListView;
class FloorWorklist;
class FloorTableDetail;

enum class FloorView { plan, list };

// What one build of the page shows, derived from the hub's state and the page's choices.
struct FloorDerived {
  QList<SectionChoice> choices;
  QString active;  // a section id or kNoSection
  std::optional<FloorSectionInfo> activeInfo;
  QList<FloorTableStateView> shown;
  QList<FloorRow> rows;
  QMap<QString, int> sectionCounts;    // by choice id
  QMap<FloorUrgency, int> counts;      // only urgencies with rows
  std::optional<FloorUrgency> filter;  // the stored one while it has rows
  bool hasTables = false;
};
FloorDerived deriveFloor(const OrderState& state, const std::optional<QString>& selectedSection,
                         std::optional<FloorUrgency> urgencyFilter, const QString& noSectionName,
                         WallTime now);

// Where the tablet's side panel goes: below the tables at 42% of the height when the space is taller
// than wide, else beside them at 35% of the width, 340 to 440.
struct FloorPanelPlacement {
  bool below = false;
  qreal extent = 0;
  bool operator==(const FloorPanelPlacement&) const = default;
};
FloorPanelPlacement floorPanelPlacement(QSizeF available);

// The table as a free one (shape, place and seats kept), to seat walk-ins on a reserved table.
FloorTableStateView asFree(const FloorTableStateView& table);

class FloorScreen : public QWidget {
  Q_OBJECT

 public:
  explicit FloorScreen(bool teller, QWidget* parent = nullptr);
  ~FloorScreen() override;

  bool teller() const { return teller_; }
  std::optional<FloorView> view() const { return view_; }
  const std::optional<QString>& selectedTable() const { return selectedTable_; }
  const std::optional<QString>& movingFrom() const { return movingFrom_; }
  const std::optional<QString>& walkInTable() const { return walkInTable_; }
  std::optional<FloorUrgency> urgencyFilter() const { return urgencyFilter_; }
  const FloorDerived& derived() const { return derived_; }
  FloorCanvas* canvas() const { return canvas_; }
  FloorListView* list() const { return list_; }
  QWidget* panel() const { return panel_; }
  KavroSegmentedBase* viewSwitch() const;
  int builds() const { return builds_; }

  // A tap on a table anywhere on the page.
  QCoro::Task<> onTable(FloorTableStateView table);
  // Runs one action on a table.
  QCoro::Task<> perform(FloorAction action, FloorTableStateView table,
                        std::optional<int> covers = std::nullopt, bool takeOrder = false);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Body;
  void rebuild();
  void rebuildHeader(const OrderState& state);
  void rebuildChips();
  void fitHeaderChips();
  void rebuildBody(const OrderState& state, WallTime now);
  QString w(const QString& key);
  bool tablet() const;
  std::optional<QString> sectionName(const OrderState& state, const std::optional<QString>& sectionId) const;
  void detailInputs(const OrderState& state, const FloorTableStateView& table, bool walkIn, WallTime now,
                    FloorTableDetail& detail,
                    std::function<void(FloorAction, std::optional<int>, bool)> onAction,
                    std::function<void()> onClose);
  void launchAct(QCoro::Task<> task, const char* what);

  QCoro::Task<> start();
  QCoro::Task<> detailSheet(QString tableId, bool walkIn);
  QCoro::Task<> pickArrivalFor(std::optional<FloorTableStateView> table);
  QCoro::Task<> openWaitlist();
  QCoro::Task<> fulfill(TransferQueueView entry);
  QCoro::Task<> confirmCancelTransfer(QString entryId);
  QCoro::Task<> confirmUnseat(FloorTableStateView table);
  QCoro::Task<> chargeOn(FloorTableStateView table);
  QCoro::Task<> openBillOn(QString tableId);
  QCoro::Task<> openBill(QString ticketId);
  QCoro::Task<> voidBill(TicketView ticket);
  QCoro::Task<> toTable(QString tableId);
  QCoro::Task<std::optional<TicketView>> liveTicketLoading(QString tableId);

  WidgetRef ref_;
  bool teller_;
  std::optional<QString> selectedSection_;
  std::optional<FloorView> view_;
  std::optional<QString> movingFrom_;
  std::optional<QString> selectedTable_;
  std::optional<QString> walkInTable_;
  std::optional<FloorUrgency> urgencyFilter_;
  std::optional<QString> shownSection_;  // on the plan at the last build
  std::optional<QString> panelKey_;      // the inspector's table, empty for the worklist
  Timer repaint_;
  FloorDerived derived_;
  int builds_ = 0;
  bool wired_ = false;

  KavroPageScaffold* page_ = nullptr;
  QWidget* actions_ = nullptr;
  KavroChip* arrivalsChip_ = nullptr;
  KavroChip* waitlistChip_ = nullptr;
  KavroSegmented<FloorView>* viewSwitch_ = nullptr;
  QStringList viewWords_;
  QWidget* switchBox_ = nullptr;
  QWidget* headerBottom_ = nullptr;
  QWidget* phoneSwitchBox_ = nullptr;
  QWidget* strip_ = nullptr;
  QWidget* stripRow_ = nullptr;
  QList<FloorUrgency> stripStatuses_;
  QList<SectionChoice> stripChoices_;
  Body* body_ = nullptr;
  EmptyState* noLayout_ = nullptr;
  EmptyState* emptySection_ = nullptr;
  NoticeBanner* banner_ = nullptr;
  FloorListView* list_ = nullptr;
  FloorCanvas* canvas_ = nullptr;
  QWidget* panel_ = nullptr;
  FloorWorklist* worklist_ = nullptr;
  FloorTableDetail* detail_ = nullptr;
};

}  // namespace floor

}  // namespace kavro
