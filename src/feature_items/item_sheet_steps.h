#pragma once
// An item's preparation steps and its computed recipe rows on the item sheet. A step may carry a
// vector animation from the core's media folder; only the active step plays it.

#include <QList>
#include <QWidget>

#include <memory>

#include "core_bridge/generated/api/catalog.h"
#include "toolkit/painted_control.h"

namespace kavro {

class AnimationController;
class VectorAnimation;

// The step's animation, read only through the media folder's check; none when refused or unreadable.
std::unique_ptr<VectorAnimation> loadStepAnimation(const QString& path);

// The 54 × 54 leading box: the animation fitted inside, else the step number.
class StepBox : public QWidget {
 public:
  StepBox(int number, std::unique_ptr<VectorAnimation> animation, QWidget* parent = nullptr);
  ~StepBox() override;
  bool hasAnimation() const { return animation_ != nullptr; }
  // Plays while active: in a loop, or once when motion is reduced.
  void setActive(bool active);
  bool isPlaying() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int number_;
  std::unique_ptr<VectorAnimation> animation_;
  std::unique_ptr<AnimationController> run_;
};

class StepRow : public PaintedControl {
 public:
  StepRow(const RecipeStepView& step, int number, QWidget* parent = nullptr);
  void setActive(bool active);
  bool isActive() const { return active_; }
  bool tappable() const { return tappable_; }
  StepBox* box() const { return box_; }

 protected:
  void paintContent(QPainter& painter) override;

 private:
  StepBox* box_;
  bool active_ = false;
  bool tappable_;
};

class StepList : public QWidget {
 public:
  explicit StepList(const QList<RecipeStepView>& steps, QWidget* parent = nullptr);
  int active() const { return active_; }
  const QList<StepRow*>& rows() const { return rows_; }

 private:
  void activate(int index);
  QList<StepRow*> rows_;
  int active_ = -1;
};

class RecipeRow : public QWidget {
 public:
  explicit RecipeRow(const ComputedRecipeLineView& line, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool highlighted_;
};

}  // namespace kavro
