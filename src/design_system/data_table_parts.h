#pragma once
// The data table's widgets: the body with its lazily built list, the entries of that list (data,
// phone and placeholder rows, the state boxes, the load-more footer), the header row and the chevron.

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "design_system/clipped_text.h"
#include "design_system/data_table_description.h"
#include "design_system/data_table_layout.h"
#include "toolkit/animated_value.h"
#include "toolkit/painted_control.h"

namespace kavro {

class AnimatedHeight;
class KavroDataTableBase;
class KavroButton;
class KavroListRow;

namespace table_detail {

enum class EntryKind { row, skeleton, error, empty, footer };

// The chevron of a row: down (turned half a turn while expanded) or forward. With an action it is a
// tap target of its own.
class Chevron : public PaintedControl {
 public:
  Chevron(KavroGlyph glyph, QWidget* parent);
  void setExpanded(bool expanded, bool animate);
  KavroGlyph glyph() const { return glyph_; }
  qreal turn() const { return turn_.value(); }  // 0 to 0.5
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter) override;

 private:
  KavroGlyph glyph_;
  AnimatedValue<double> turn_;
};

// The captions over the grid: upper-cased labels on the surface, a line under them.
class HeaderRow : public QWidget {
 public:
  explicit HeaderRow(const TableView* table, QWidget* parent = nullptr);
  // Takes the columns in use again.
  void refresh();
  const std::vector<std::unique_ptr<ClippedLabel>>& captions() const { return captions_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  const TableView* table_;
  std::vector<std::unique_ptr<ClippedLabel>> captions_;
};

// One entry of the body's list: a soft hairline on top (all but the first) and content under it.
class Entry : public QWidget {
 public:
  Entry(EntryKind kind, int index, bool hairline, QWidget* parent);
  EntryKind kind() const { return kind_; }
  int index() const { return index_; }
  bool hasHairline() const { return hairline_; }
  virtual int entryHeight() const = 0;

 protected:
  int top() const { return hairline_ ? int(kHairline) : 0; }
  void setIndex(int index, bool hairline);
  void paintEvent(QPaintEvent* event) override;

 private:
  EntryKind kind_;
  int index_;
  bool hairline_;
};

// A data row of the grid: stripe, background, cells, trailing view and chevron.
class GridRow : public PaintedControl {
 public:
  GridRow(TableView* table, QWidget* parent);
  void bind(int row, bool expandable, bool expanded, bool animate);

  int row() const { return row_; }
  bool isSelected() const { return selected_; }
  std::optional<QColor> stripeColor() const;
  std::optional<QColor> background() const;
  bool takesTaps() const;
  // The text painted in column slot `slot` (empty for a pill, money or a view), and its style.
  QString cellText(int slot) const;
  QWidget* cellView(int slot) const;
  QWidget* trailingView() const { return trailing_; }
  Chevron* chevron() const { return chevron_; }
  // As tall as its texts need at `width` (a text wider than its slot takes further lines), never less
  // than a row's 64.
  int neededHeight(int width) const;

 protected:
  void paintContent(QPainter& painter) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Cell {
    enum class Kind { view, status, money, text } kind = Kind::text;
    QString text;
    qint64 amount = 0;
    KavroStatus status;
    std::unique_ptr<ClippedLabel> label;  // text and the pill's label
    QPointer<QWidget> view;
  };
  void place();
  GridSlots slots() const;

  TableView* table_;
  int row_ = -1;
  bool selected_ = false;
  bool expanded_ = false;
  std::optional<KavroTone> tone_;
  std::vector<Cell> cells_;
  QPointer<QWidget> trailing_;
  Chevron* chevron_ = nullptr;
};

// A row with its expansion panel: a grid row or a phone row over the animated nested detail.
class RowEntry : public Entry {
 public:
  RowEntry(TableView* table, int index, QWidget* parent);
  // Reads row `index` again (kept for the same key across reloads).
  void bind(int index, bool animate);
  QVariant key() const { return key_; }
  int entryHeight() const override;
  int rowHeight() const;
  // Not shorter than `height` (0: as tall as it needs): a row a person may be aiming at below it stays.
  void holdHeight(int height) { held_ = height; }

  GridRow* gridRow() const { return grid_; }
  KavroListRow* phoneRow() const { return phone_; }
  QWidget* rowView() const;
  AnimatedHeight* panel() const { return panel_; }
  QWidget* detail() const { return detail_; }
  bool isExpandable() const { return expandable_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  TableView* table_;
  QVariant key_;
  GridRow* grid_ = nullptr;
  KavroListRow* phone_ = nullptr;
  QPointer<QWidget> phoneTrailing_;
  QPointer<QWidget> phoneTrailingView_;
  QPointer<Chevron> phoneChevron_;
  AnimatedHeight* panel_;
  QPointer<QWidget> detail_;
  bool expandable_ = false;
  int held_ = 0;
};

// A placeholder row: blocks in the grid's slots, or two lines and a figure on a phone.
class SkeletonEntry : public Entry {
 public:
  SkeletonEntry(const TableView* table, int index, QWidget* parent);
  int entryHeight() const override { return top() + int(kRowHeight); }
  // The blocks' boxes, left to right.
  QList<QRectF> blockBoxes() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  const TableView* table_;
  QList<QWidget*> blocks_;
};

// The error or the empty state in a 300-high box.
class StateEntry : public Entry {
 public:
  StateEntry(const TableView* table, EntryKind kind, QWidget* parent);
  QWidget* state() const { return state_; }
  int entryHeight() const override { return int(kStateBoxHeight); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* state_;
};

// A hairline over a 56-high box: a spinner while more rows load, else the load-more button.
class FooterEntry : public Entry {
 public:
  FooterEntry(const TableView* table, int index, QWidget* parent);
  KavroButton* button() const { return button_; }
  QWidget* spinner() const { return spinner_; }
  int entryHeight() const override { return top() + int(kFooterHeight); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  KavroButton* button_ = nullptr;
  QWidget* spinner_ = nullptr;
};

// The lazily built list: only the entries that meet the visible window exist.
class Rows : public QWidget {
 public:
  Rows(KavroDataTableBase* table, QWidget* parent);

  // The entries changed. With `keep`, rows whose key is shown again keep their widgets.
  void reload(bool keep);
  // The part of the content shown: from `top`, the widget's height; or every entry.
  void setWindowTop(qreal top);
  void setShowAll(bool all);
  qreal contentHeight() const { return extents_.total(); }
  const LazyExtents& extents() const { return extents_; }
  const std::map<int, Entry*>& built() const { return built_; }
  Entry* entry(int index) const;
  // Lays the built entries out again after one changed its height.
  void layoutEntries();

  int entryCount() const;
  EntryKind kindAt(int index) const;

  std::function<void()> onContentHeight;
  // While the rows keep their places (the same query, shown), a row keeps the height it was last shown
  // at, at the same width, when its news needs less: the rows below it stay under the finger. Off
  // forgets the heights.
  void keepHeights(bool on);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  Entry* make(int index, std::vector<RowEntry*>& pool);
  // A kept row no longer shown, rebound to row `index`, or none.
  RowEntry* takeSpare(int index, std::vector<RowEntry*>& pool);
  void discard(Entry* entry);

  KavroDataTableBase* table_;
  LazyExtents extents_;
  std::map<int, Entry*> built_;
  std::vector<RowEntry*> pool_;  // rows of the last reload that may be shown again
  qreal top_ = 0;
  bool all_ = true;
  bool laying_ = false;
  bool keepHeights_ = false;
  QHash<QString, std::pair<int, int>> heights_;  // width and height as last shown, by row key
};

// The internal scroll view: the header pinned above the rows.
class Scroll : public QAbstractScrollArea {
 public:
  Scroll(Rows* rows, QWidget* parent);
  void setHeader(QWidget* header);
  void contentChanged();

 protected:
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void placeChildren();
  Rows* rows_;
  QPointer<QWidget> header_;
};

class Body : public QWidget {
 public:
  explicit Body(KavroDataTableBase* table, QWidget* parent);

  void reload(bool keep);
  qreal naturalHeight() const;
  HeaderRow* header() const { return header_; }
  Rows* rows() const { return rows_; }
  Scroll* scroll() const { return scroll_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange();
  void placeChildren();

  KavroDataTableBase* table_;
  HeaderRow* header_ = nullptr;
  Rows* rows_ = nullptr;
  Scroll* scroll_ = nullptr;
};

}  // namespace table_detail
}  // namespace kavro
