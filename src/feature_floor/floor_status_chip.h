#pragma once
// The floor's urgency chips: their order, words and names, and the chip itself.

#include <QList>
#include <QString>

#include <functional>
#include <memory>

#include "feature_floor/floor_list.h"
#include "toolkit/painted_control.h"

namespace kavro {

class AnimationController;

namespace floor {

// The urgencies in the order their chips stand.
const QList<FloorUrgency>& floorStatusOrder();
// The urgency's word key ("tables.seated") and the name its chip is found by ("floor.status." + name).
QString floorStatusKey(FloorUrgency urgency);
QString floorStatusName(FloorUrgency urgency);

// An urgency chip: the glyph and count in the tone's colour, the word between; selected it takes the
// tone's soft fill and a thicker border in the tone, fading over 220 ms (at once under reduced motion).
class FloorStatusChip : public PaintedControl {
 public:
  FloorStatusChip(FloorUrgency urgency, QString word, int count, bool selected, std::function<void()> onTap,
                  QWidget* parent = nullptr);
  ~FloorStatusChip() override;

  double selection() const;
  bool isSelected() const { return selected_; }
  int count() const { return count_; }
  void setState(int count, bool selected);
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& p) override;

 private:
  FloorUrgency urgency_;
  QString word_;
  int count_;
  bool selected_;
  std::unique_ptr<AnimationController> selection_;
};

}  // namespace floor

}  // namespace kavro
