#pragma once
// A scrolling grid of equal cells that makes widgets only for the rows in view and a row either side.
// Cells that scroll out are kept aside and handed back to `build` for the next cell that scrolls in,
// so scrolling makes no widget once the view is full; a new content keeps each shown cell's widget for
// its key, so a cell's own animations see the change. Offsets can be kept per key in a PageStorage.

#include <QAbstractScrollArea>
#include <QMarginsF>
#include <QMap>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kavro {

// Scroll offsets by key, for as long as the page that holds it lives.
class PageStorage : public QObject {
 public:
  explicit PageStorage(QObject* parent = nullptr) : QObject(parent) {}
  void write(const QString& key, qreal offset) { offsets_[key] = offset; }
  qreal read(const QString& key) const { return offsets_.value(key, 0); }

  // The storage of `widget`'s nearest ancestor (itself included) that has one, or null.
  static PageStorage* nearest(const QWidget* widget);
  // The storage of `page`, made on first need.
  static PageStorage* of(QWidget* page);

 private:
  QMap<QString, qreal> offsets_;
};

class LazyGrid : public QAbstractScrollArea {
 public:
  struct Metrics {
    int columns = 1;
    QSizeF cell;
    qreal spacing = 0;  // between rows and between columns
    QMarginsF insets;   // left and right as start and end
  };
  struct Content {
    int count = 0;
    // The metrics for the viewport's width.
    std::function<Metrics(qreal width)> metrics;
    // A cell's widget stays with its key across contents.
    std::function<QString(int index)> keyOf;
    // The widget of cell `index`: `reuse` updated (the widget of its key, or one put aside), or a new
    // one (then `reuse`, when given, is deleted).
    std::function<QWidget*(int index, QWidget* reuse)> build;
  };

  explicit LazyGrid(QWidget* parent = nullptr);
  ~LazyGrid() override;

  void setContent(Content content);
  // Keeps the offset under `key` of `storage`; the next content starts from what it holds. A new key
  // first keeps the old key's offset there.
  void setStorage(PageStorage* storage, const QString& key);
  const QString& storageKey() const { return key_; }

  Metrics metrics() const { return metrics_; }
  qreal contentHeight() const;
  qreal offset() const;
  void setOffset(qreal offset);
  // The widgets built now, by index.
  const std::map<int, QWidget*>& built() const { return built_; }
  QWidget* cellAt(int index) const;
  int rowCount() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void changeEvent(QEvent* event) override;
  // The grid draws no focus: a tap on a cell that brings focus here repaints nothing (a widget's own
  // handlers repaint all of it, every cell with it).
  void focusInEvent(QFocusEvent*) override {}
  void focusOutEvent(QFocusEvent*) override {}

 private:
  void relayout(bool rebind);
  void updateRange();
  void remember();

  Content content_;
  Metrics metrics_;
  std::map<int, QWidget*> built_;
  std::vector<QWidget*> spare_;
  QPointer<PageStorage> storage_;
  QString key_;
  std::map<QWidget*, QString> keys_;
  std::optional<qreal> pending_;  // an offset to restore once the content is there
  bool laying_ = false;
};

}  // namespace kavro
