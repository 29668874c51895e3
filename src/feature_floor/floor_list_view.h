#pragma once
// The floor as a list: the rows grouped by urgency under counted headers, each group a flush card of
// rows that tell the occupied time, guests or seats, server, party and amount, edged in the group's
// tone, with one quick action where a step matters now. Taps and actions go back to the floor screen.

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "design_system/glyphs.h"
#include "feature_floor/floor_list.h"
#include "records/floor_words.h"

class QScrollArea;
class QVBoxLayout;

namespace kavro {
class KavroListRow;
class KeyedChildren;
struct KavroListRowData;
}  // namespace kavro

namespace kavro::floor {

struct FloorListGroup {
  FloorUrgency urgency;
  QList<FloorRow> rows;
};
// Groups in the order their urgencies first come, rows in their given order.
QList<FloorListGroup> groupFloorRows(const QList<FloorRow>& rows);

QString groupTitle(FloorUrgency urgency, const FloorListWords& words);

// The row's details: occupied time, guests (occupied) or seats (not occupied), server, party and, for a
// reserved row, the booking's name, joined with " · ".
QString floorRowDetails(const FloorRow& row, WallTime now, const QString& locale, const FloorListWords& words);
// The one step offered at the row's end: clear, charge a ready bill (a teller), seat the booking.
std::optional<FloorAction> quickActionOf(const FloorRow& row, bool canCharge);

// A frameless scroll area filling `host`, scrolling only up and down.
QScrollArea* fillWithVerticalScroll(QWidget* host);

// Rows of tables kept by table across builds, each under a hairline that only the first hides: sets
// `rows` to one row per table id (prefixed `keyPrefix`) and gives each, in order, to `fill`.
void keepTableRows(KeyedChildren* rows, const QString& keyPrefix, const QList<TableId>& tableIds,
                   const std::function<void(qsizetype index, KavroListRow* row)>& fill);

struct FloorListInputs {
  QList<FloorRow> rows{};
  WallTime now{};
  QString currency{};
  QString locale{};
  FloorListWords words{};
  bool canCharge = false;
  std::function<void(const FloorTableStateView&)> onTap{};
  std::function<void(FloorAction, const FloorTableStateView&)> onAction{};
  std::optional<TableId> moveSourceId{};
  std::optional<TableId> selectedId{};
};

class FloorListView : public QWidget {
  Q_OBJECT

 public:
  explicit FloorListView(QWidget* parent = nullptr);
  void setInputs(FloorListInputs inputs);
  const FloorListInputs& inputs() const { return inputs_; }

 private:
  KavroListRowData rowData(const FloorRow& row, FloorUrgency urgency);
  void rebuild();

  FloorListInputs inputs_;
  QScrollArea* scroll_;
  QWidget* content_;
  QVBoxLayout* column_;
  KeyedChildren* groups_ = nullptr;
};

}  // namespace kavro::floor
