#pragma once
// The floor's side panel: the inspector of one table (status, facts, covers to seat with, the actions
// its state allows, its bill by rounds, its history) and the worklist of tables that need attention
// now, each with one quick action. Both only show and report; the floor screen acts.

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "design_system/button.h"
#include "design_system/status_value.h"
#include "feature_floor/floor_list.h"
#include "feature_floor/table_glyph.h"

class QPainter;
class QScrollArea;
class QVBoxLayout;

namespace kavro {
class KavroStepper;
class KavroSectionHeader;
class KavroClippedText;
class KeyedChildren;
}

namespace kavro::floor {

using FloorTr = std::function<QString(const QString& key)>;

// The surface colour inside a one-pixel line border, rounded by `radius`, over the whole widget.
void paintBorderedSurface(QWidget* widget, qreal radius);
void paintBorderedSurface(QPainter& painter, const QWidget* widget, qreal radius);

// The label, tone and glyph a glyph state reads as.
KavroStatus floorStatusOf(TableGlyphState state, const FloorTr& tr);

// An action as the inspector reports it: covers only for seating, take-order only with it.
using DetailAction = std::function<void(FloorAction action, std::optional<int> covers, bool takeOrder)>;

struct FloorTableDetailInputs {
  FloorTableStateView table;
  std::optional<TicketView> ticket{};
  WallTime now{};
  QString currency{};
  QString locale{};
  FloorTr tr{};
  bool canCharge = false;
  std::optional<QString> sectionName{};
  std::optional<int> pendingCovers{};
  bool hasArrivals = false;
  std::function<QString(const QString& stamp)> formatTime{};
  std::function<void()> onClose{};  // none: no close tile
  DetailAction onAction{};
};

// The facts line: guests (occupied) or seats (not), server, guest name, booking time (reserved),
// reference, joined with " · ".
QString inspectorFacts(const FloorTableDetailInputs& in);

// One button of the inspector's action list.
struct InspectorButton {
  FloorAction action;
  QString labelKey;
  KavroButtonVariant variant = KavroButtonVariant::secondary;
  std::optional<KavroGlyph> glyph{};
  QString key;               // the element key
  bool showsAmount = false;  // the bill amount after the label
  bool operator==(const InspectorButton&) const = default;
};
// The action list under the covers block (free and held tables have one): one button a line, or two
// sharing a line as a pair.
QList<QList<InspectorButton>> inspectorActions(TableGlyphState state, const FloorTableModel& model,
                                               bool canCharge, bool hasArrivals);
bool hasCoversBlock(TableGlyphState state);
// A pair shares a line from this width on; narrower it is stacked.
inline constexpr int kPairLineWidth = 356;
// The covers a table is first seated with: its seats, 1 to 20.
int defaultCovers(const FloorTableStateView& table);

class FloorTableDetail : public QWidget {
  Q_OBJECT

 public:
  explicit FloorTableDetail(QWidget* parent = nullptr);
  ~FloorTableDetail() override;
  // Another table's id resets the covers to its default; the same table keeps the chosen covers.
  void setInputs(FloorTableDetailInputs inputs);
  const FloorTableDetailInputs& inputs() const { return *inputs_; }
  int covers() const { return covers_; }
  void setCovers(int covers);
  // How many times the content was built (a tick that changes only the seated time builds nothing).
  int builds() const { return builds_; }
  KavroStepper* stepper() const { return stepper_; }
  // As tall as its content, so a hugging sheet fits it.
  QSize sizeHint() const override;

 private:
  void rebuild();
  QWidget* header(TableGlyphState state, const FloorTableModel& model);
  QWidget* actions(TableGlyphState state, const FloorTableModel& model);

  struct Look;
  std::optional<FloorTableDetailInputs> inputs_;
  std::unique_ptr<Look> look_;
  int builds_ = 0;
  int covers_ = 1;
  QScrollArea* scroll_;
  QWidget* content_ = nullptr;
  KavroStepper* stepper_ = nullptr;
  QWidget* clock_ = nullptr;  // the seated time in the header, when shown
};

struct FloorWorklistInputs {
  QList<FloorRow> rows{};
  WallTime now{};
  QString currency{};
  QString locale{};
  FloorTr tr{};
  bool canCharge = false;
  std::function<void(const FloorTableStateView&)> onOpen{};
  std::function<void(FloorAction, const FloorTableStateView&)> onAction{};
};

// A worklist row's status words: "waiting long" for a seated row, else the glyph state's label; the
// seated time; a reserved row's booking name.
QString worklistSubtitle(const FloorRow& row, WallTime now, const QString& locale, const FloorTr& tr);
// The row's one quick action and its label key.
std::optional<std::pair<FloorAction, QString>> worklistQuickAction(const FloorRow& row, bool canCharge);

class FloorWorklist : public QWidget {
  Q_OBJECT

 public:
  explicit FloorWorklist(QWidget* parent = nullptr);
  void setInputs(FloorWorklistInputs inputs);
  const FloorWorklistInputs& inputs() const { return inputs_; }

 private:
  void rebuild();

  FloorWorklistInputs inputs_;
  QScrollArea* scroll_;
  QWidget* calm_ = nullptr;
  QStringList calmWords_;
  QWidget* list_ = nullptr;
  KavroSectionHeader* header_ = nullptr;
  KavroClippedText* count_ = nullptr;
  KeyedChildren* rows_ = nullptr;
};

}  // namespace kavro::floor
