#pragma once
// The floor tab: one section of tables at a time as a plan or a list, section and urgency chips, the
// arrivals and waitlist in the header, a move in progress, and on tablets a side panel with the
// worklist or the selected table's inspector. The page only shows: its state and flows are its
// FloorController's, which acts through the order hub.

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "feature_floor/floor_controller.h"
#include "feature_floor/floor_list.h"
#include "feature_floor/floor_page_body.h"
#include "feature_floor/floor_sections.h"
#include "state/widget_ref.h"
#include "toolkit/clock.h"

namespace kavro {

struct FloorState;
struct OrderState;
struct TicketsState;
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

class FloorScreen : public QWidget {
  Q_OBJECT

 public:
  explicit FloorScreen(bool teller, QWidget* parent = nullptr);
  ~FloorScreen() override;

  FloorController& controller() { return *controller_; }
  bool teller() const { return controller_->teller(); }
  std::optional<FloorView> view() const { return controller_->view(); }
  const std::optional<TableId>& selectedTable() const { return controller_->selectedTable(); }
  const std::optional<TableId>& movingFrom() const { return controller_->movingFrom(); }
  const std::optional<TableId>& walkInTable() const { return controller_->walkInTable(); }
  std::optional<FloorUrgency> urgencyFilter() const { return controller_->urgencyFilter(); }
  const FloorDerived& derived() const { return controller_->derived(); }
  FloorCanvas* canvas() const { return canvas_; }
  FloorListView* list() const { return list_; }
  QWidget* panel() const { return panel_; }
  KavroSegmentedBase* viewSwitch() const;
  int builds() const { return builds_; }

  // A tap on a table anywhere on the page.
  QCoro::Task<> onTable(FloorTableStateView table) { return controller_->onTable(std::move(table)); }
  // Runs one action on a table.
  QCoro::Task<> perform(FloorAction action, FloorTableStateView table, std::optional<int> covers = std::nullopt,
                        bool takeOrder = false) {
    return controller_->perform(action, std::move(table), covers, takeOrder);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  FloorViews views();
  void rebuild();
  void rebuildHeader(const FloorState& state);
  void rebuildChips();
  void fitHeaderChips();
  void rebuildBody(const OrderState& state, const TicketsState& tickets, const FloorState& floorNow, WallTime now);
  QString w(const QString& key);
  bool tablet() const;

  WidgetRef ref_;
  // Declared after ref_, so it goes first.
  std::unique_ptr<FloorController> controller_;
  std::optional<QString> shownSection_;  // on the plan at the last build
  std::optional<QString> panelKey_;      // the inspector's table, empty for the worklist
  Timer repaint_;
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
  QWidget* phoneChipsBox_ = nullptr;
  QWidget* strip_ = nullptr;
  QWidget* stripRow_ = nullptr;
  QList<FloorUrgency> stripStatuses_;
  QList<SectionChoice> stripChoices_;
  QString stripLanguage_;
  FloorPageBody* body_ = nullptr;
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
