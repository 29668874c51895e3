#pragma once
// The single-choice control: a row of equal buttons (unequal only where an equal share would cut a label), or a recessed track whose chosen segment is a
// raised surface. It keeps no choice of its own: a tap reports a value that differs from the current
// one, and the caller sets the new value.

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "design_system/glyphs.h"

namespace kavro {

class KavroButton;
class TrackSegment;

enum class KavroSegmentStyle { buttons, track };

template <class T>
struct KavroSegmentItem {
  T value;
  QString label;
  QString key;    // the object name of the item's slot, by which it can be found
  QString count;  // shown after the label in the buttons style
  // Value-initialised: GCC 12 release builds leave the nullopt constructor of this default undefined.
  std::optional<KavroGlyph> glyph = {};
};

// The value-free part: slots by index.
class KavroSegmentedBase : public QWidget {
 public:
  struct Slot {
    QString label;
    QString key;
    QString count;
    std::optional<KavroGlyph> glyph;
    bool operator==(const Slot&) const = default;
  };

  KavroSegmentStyle segmentStyle() const { return style_; }
  // The slot widgets in item order (buttons or track segments).
  const QList<QWidget*>& slotWidgets() const { return slots_; }
  QList<bool> selection() const { return selected_; }

  QSize sizeHint() const override;

 protected:
  KavroSegmentedBase(KavroSegmentStyle style, bool iconOnly, QWidget* parent);
  void setSlots(const QList<Slot>& slots);
  void setSelection(const QList<bool>& selected);
  // Called with the index of a tapped slot that is not selected.
  virtual void chosen(int index) = 0;

  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void relayout();
  // What slot `index` needs to show whole, with or without its glyph (which it then shows so).
  qreal naturalWidth(int index, bool glyph);
  KavroSegmentStyle style_;
  bool iconOnly_;
  QList<Slot> slotData_;
  QList<QWidget*> slots_;
  QList<bool> selected_;
};

template <class T>
class KavroSegmented : public KavroSegmentedBase {
 public:
  KavroSegmented(QList<KavroSegmentItem<T>> items, T value, std::function<void(const T&)> onChanged,
                 KavroSegmentStyle style, bool iconOnly, QWidget* parent = nullptr)
      : KavroSegmentedBase(style, iconOnly, parent),
        onChanged_(std::move(onChanged)),
        value_(std::move(value)) {
    setItems(std::move(items));
  }

  void setItems(QList<KavroSegmentItem<T>> items) {
    items_ = std::move(items);
    QList<Slot> slots;
    for (const auto& item : items_) slots.append({item.label, item.key, item.count, item.glyph});
    setSlots(slots);
    refresh();
  }
  void setValue(T value) {
    value_ = std::move(value);
    refresh();
  }
  const T& value() const { return value_; }

 protected:
  void chosen(int index) override {
    if (onChanged_ && index >= 0 && index < items_.size() && !(items_[index].value == value_)) {
      onChanged_(items_[index].value);
    }
  }

 private:
  void refresh() {
    QList<bool> selected;
    for (const auto& item : items_) selected.append(item.value == value_);
    setSelection(selected);
  }
  QList<KavroSegmentItem<T>> items_;
  std::function<void(const T&)> onChanged_;
  T value_;
};

}  // namespace kavro
