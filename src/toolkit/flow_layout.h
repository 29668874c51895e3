#pragma once
// A layout that places its items in a row and wraps onto further runs when the width runs out, each
// run starting at the leading edge (right in right-to-left). Items keep their size hints (a wider one
// is narrowed to the width). The items of a run stand at its top, or on one baseline when asked.

#include <QLayout>
#include <QList>

namespace kavro {

class FlowLayout : public QLayout {
 public:
  FlowLayout(qreal spacing, qreal runSpacing, QWidget* parent = nullptr);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;
  // Texts in different faces on one line read as one line only on one baseline. An item that is not
  // a FirstBaseline stands on the baseline with its bottom.
  void setAlignBaselines(bool on);

 private:
  // Lays out within `rect` (placing items when `place`); returns the height used.
  int arrange(const QRect& rect, bool place) const;
  QList<QLayoutItem*> items_;
  int spacing_;
  int runSpacing_;
  bool alignBaselines_ = false;
};

}  // namespace kavro
