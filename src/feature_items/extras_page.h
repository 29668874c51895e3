#pragma once
// A long many-choice group of extras, shown on a panel page as one summary row (the step row) that
// opens a full page: every add-on as a cell of one grid in alphabetical sections, with a letter rail
// to jump between them. Every tap goes straight to the item configuration; the page returns nothing.
// The letters serve Arabic and Latin names alike.

#include <QCoro/QCoroTask>

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "feature_items/item_config.h"
#include "state/widget_ref.h"
#include "toolkit/painted_control.h"

class QScrollArea;

namespace kavro {

class AnimationController;
class ClippedLabel;
class KavroHoldHint;
class KavroClippedText;
class StatusChip;

// The name folded for sorting: trimmed, lower case, alef forms as the plain alef, no tatweel.
QString extrasSortKey(const QString& name);
// The section letter of a name: "ا" for the alef forms, a Latin letter's upper case, an Arabic letter
// itself, else "#".
QString extrasIndexLetter(const QString& name);

struct ExtrasSection {
  QString letter;
  QList<ItemAddonView> addons;
  bool operator==(const ExtrasSection&) const = default;
};
// Sorted by folded name then id; "#" first, then the letters as they first appear.
QList<ExtrasSection> extrasSections(const QList<ItemAddonView>& addons);

// The chosen add-ons in the group's order ("Name ×2" from two), or "order.none_chosen".
QString extrasChosenSummary(TextLookup tr, const AddonGroup& group, const OrderedMap<qint64>& chosen);

// The grid's columns for a width: one per 150, 2 to 5.
int extrasColumns(qreal width);

// The rail's rows: `rowHeight` = height / letters within 14..36, centred, so rows start at `top`.
struct IndexRailRows {
  qreal top = 0;
  qreal rowHeight = 0;
  int count = 0;
  static IndexRailRows of(qreal height, int letters);
  // The row at `y`, clamped to the first and the last.
  int hit(qreal y) const;
};

using ChargedOf = std::function<qint64(const QString& addonId)>;

// The group on the item sheet: its title, the chosen count and summary, "see all"; opens the page.
class ExtrasStepRow : public PaintedControl {
 public:
  ExtrasStepRow(ItemSheetArgs args, AddonGroup group, QString currency, ChargedOf charged, bool focused,
                QWidget* parent = nullptr);
  ~ExtrasStepRow() override;

  void setFocused(bool focused);
  QString summaryText() const;
  int rebuilds() const { return rebuilds_; }
  qreal borderWidth() const;

 protected:
  void paintContent(QPainter& painter) override;

 private:
  void rebuild();
  QString tr(const char* key);

  WidgetRef ref_;
  ItemSheetArgs args_;
  AddonGroup group_;
  QString currency_;
  ChargedOf charged_;
  bool focused_;
  int rebuilds_ = 0;
  AnimationController* border_;
  StatusChip* count_;
  KavroClippedText* summary_;
  KavroClippedText* seeAll_;
};

// Opens the page in a large sheet, or as a panel page under a panel host; completes when it closes.
QCoro::Task<> openExtrasPage(QWidget* context, ItemSheetArgs args, ChargedOf charged, QString currency,
                             AddonGroup group);

class ExtraCell;
class ExtrasIndexRail;

class ExtrasPage : public QWidget {
 public:
  ExtrasPage(ItemSheetArgs args, AddonGroup group, QString currency, ChargedOf charged, QWidget* parent = nullptr);
  ~ExtrasPage() override;

  const QList<ExtrasSection>& sections() const { return sections_; }
  ExtrasIndexRail* rail() const { return rail_; }
  QScrollArea* scroll() const { return scroll_; }
  ExtraCell* cell(const QString& addonId) const { return cells_.value(addonId); }
  // The first cell of each letter's section.
  ExtraCell* anchor(const QString& letter) const { return anchors_.value(letter); }
  std::optional<QString> activeLetter() const { return active_; }
  int columns() const { return columns_; }
  int rebuilds() const { return rebuilds_; }

  void jumpTo(const QString& letter);
  void endJump();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class TapKind { cell, less };
  void tap(const QString& addonId, TapKind kind);
  void rebuild();
  void layoutGrid();
  ItemConfigNotifier& config();
  QString tr(const char* key);

  WidgetRef ref_;
  ItemSheetArgs args_;
  AddonGroup group_;
  QString currency_;
  ChargedOf charged_;
  QList<ExtrasSection> sections_;
  OrderedMap<qint64> chosen_;
  std::optional<QString> active_;
  int columns_ = 2;
  int rebuilds_ = 0;

  StatusChip* countChip_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* grid_ = nullptr;
  ExtrasIndexRail* rail_ = nullptr;
  QList<ExtraCell*> order_;
  QHash<QString, ExtraCell*> cells_;
  QHash<QString, ExtraCell*> anchors_;
};

// One add-on of the page: 96 high; the letter on a section's first cell; the name (held for its full
// text when cut); the price; when chosen, the quantity badge and the minus button.
class ExtraCell : public PaintedControl {
 public:
  ExtraCell(const ItemAddonView& addon, QString letter, qint64 chargedMinor, const QString& currency,
            std::function<void()> onTap, std::function<void()> onLess, QWidget* parent = nullptr);
  ~ExtraCell() override;

  void setQty(qint64 qty);
  qint64 qty() const { return qty_; }
  const QString& addonId() const { return id_; }
  const QString& letter() const { return letter_; }
  const QString& priceText() const { return price_; }
  QWidget* badge() const { return badge_; }
  PaintedControl* less() const { return less_; }
  bool nameIsCut() const;
  // The hold hint offering the whole name, while it is cut.
  KavroHoldHint* nameHint() const;

  static constexpr int kHeight = 96;

 protected:
  void paintContent(QPainter& painter) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void place();

  QString id_;
  QString name_;
  QString letter_;
  QString price_;
  qint64 qty_ = 0;
  std::unique_ptr<ClippedLabel> nameLabel_;
  QWidget* badge_;
  PaintedControl* less_;
};

// The letters beside the grid: a touch anywhere on it jumps to the letter in that row.
class ExtrasIndexRail : public QWidget {
 public:
  ExtrasIndexRail(QStringList letters, std::function<void(const QString&)> onJump, std::function<void()> onEnd,
                  QWidget* parent = nullptr);
  void setActive(std::optional<QString> letter);
  const QStringList& letters() const { return letters_; }
  IndexRailRows rows() const { return IndexRailRows::of(height(), int(letters_.size())); }
  QSize sizeHint() const override { return {40, 200}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // By keys: a Tab stop whose Up, Down, Home and End jump letter by letter, as a finger sliding down it.
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void hitAt(qreal y);
  QStringList letters_;
  std::optional<QString> active_;
  std::function<void(const QString&)> onJump_;
  std::function<void()> onEnd_;
};

}  // namespace kavro
