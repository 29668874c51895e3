#pragma once
// The menu area of the selling screen: category navigation over a grid of sell tiles, with the
// screen's search. Standard form: category chips over one grid (a search covers every category and
// hides the chips). Fast form: category boxes; a picked box shows its bar over that category's grid.
// The grid never changes the cart: taps and long presses go back to the selling screen.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/catalog.h"
#include "records/cart_place.h"
#include "state/widget_ref.h"
#include "toolkit/painted_control.h"
#include "toolkit/lazy_grid.h"

namespace kavro {

class ClippedLabel;
class EmptyState;
class KavroBridge;
class KavroChip;
class KavroClippedText;
class KavroGlyphTile;
class KavroHairline;
class CatalogNotifier;
class SkeletonScope;

// ---- metrics and rules -------------------------------------------------------------------------------

// Tile columns for a grid `width` wide inside its insets: as many of the smallest tile as fit (at
// least one), then more while a tile would be wider than the largest.
int sellGridColumns(bool compact, qreal width);
// A tile's height for its width: the picture grows with the width, only the text part with the text
// scaler's `factor`.
qreal sellTileExtent(qreal factor, qreal tileWidth);

struct SellGridMetrics {
  qreal inset = 16;
  bool compact = false;
  int columns = 1;
  qreal tileWidth = 0;
  qreal tileHeight = 0;
  LazyGrid::Metrics grid() const;
};
// The item grid's metrics for the `width` it is given (tablets inset 24, phones 16; a tablet grid
// narrower than 480 inside is compact).
SellGridMetrics sellGridMetrics(bool tablet, qreal width, qreal factor);

// The items listed: active, of `categoryId` when given, and holding the trimmed, lower-cased `query`
// in their name or description.
QList<MenuItemView> listedItems(const QList<MenuItemView>& items, const std::optional<QString>& categoryId,
                                const QString& query);

// What the catalog area shows.
enum class CatalogShows { loading, items, noResults, empty };
CatalogShows catalogShows(bool loading, qsizetype listed, const QString& query);

// The colour of a category name: the catalogue's cached style for the theme, read as a hex colour.
QColor categoryColor(CatalogNotifier& catalog, const QString& name, bool dark);

// An order key's text.
QString orderWord(KavroBridge& bridge, const QString& key);

// ---- widgets -----------------------------------------------------------------------------------------

using MenuTap = std::function<void(const MenuItemView&, QPointF)>;
using MenuLongPress = std::function<void(const MenuItemView&)>;

// The chips row: the all chip, then one chip per shown category.
class CategoryChips : public QWidget {
 public:
  CategoryChips(std::function<void(std::optional<QString>)> onSelect, QWidget* parent = nullptr);
  void setSelected(const std::optional<QString>& selected);
  // The chips in order (the all chip first).
  const QList<KavroChip*>& chips() const { return chips_; }
  int builds() const { return builds_; }

 private:
  void rebuild();

  WidgetRef ref_{this, [this] { rebuild(); }};
  std::function<void(std::optional<QString>)> onSelect_;
  std::optional<QString> selected_;
  QWidget* row_;
  QList<KavroChip*> chips_;
  QStringList ids_;  // of the chips after the all chip
  int builds_ = 0;
};

// One category of the fast form: a card with a tint disc, the monogram square, the name and count.
class CategoryBox : public PaintedControl {
 public:
  struct Data {
    QString id;
    QString name;
    QString countLine;
    QColor color;
  };
  explicit CategoryBox(std::function<void(const QString&)> onTap, QWidget* parent = nullptr);
  ~CategoryBox() override;
  void setData(Data data);
  const Data& data() const { return data_; }
  QString accessibleLabel() const;

  static constexpr qreal kHeight = 132;
  // The box's height for the text scaler's factor (clamped to 1 … 1.4).
  static qreal heightFor(qreal factor);

 protected:
  void paintContent(QPainter& painter) override;

 private:
  Data data_;
  std::function<void(const QString&)> onTap_;
  std::unique_ptr<ClippedLabel> name_;
  std::unique_ptr<ClippedLabel> count_;
};

// The grid of category boxes, or the empty state with the sync action once the catalog has loaded.
class CategoryBoxes : public QWidget {
 public:
  explicit CategoryBoxes(std::function<void(const QString&)> onPick, QWidget* parent = nullptr);
  LazyGrid* grid() const { return grid_; }
  EmptyState* emptyState() const { return empty_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();

  WidgetRef ref_{this, [this] { rebuild(); }};
  std::function<void(const QString&)> onPick_;
  LazyGrid* grid_;
  EmptyState* empty_ = nullptr;
  QList<CategoryBox::Data> boxes_;
};

// The picked category's bar: back, then its name over its item count.
class CategoryBar : public QWidget {
 public:
  CategoryBar(std::function<void()> onBack, QWidget* parent = nullptr);
  void setCategory(const QString& categoryId);
  KavroGlyphTile* back() const { return back_; }
  QString title() const;
  QString countLine() const;

 private:
  void rebuild();

  WidgetRef ref_{this, [this] { rebuild(); }};
  QString categoryId_;
  bool placed_ = false;
  KavroGlyphTile* back_;
  KavroClippedText* name_;
  KavroClippedText* count_;
};

// The item grid of one category (none: all) and a search, with its loading and empty states.
class MenuCatalog : public QWidget {
 public:
  MenuCatalog(MenuTap onTap, MenuLongPress onLongPress, QWidget* parent = nullptr);
  void setInputs(const CartPlace& place, const std::optional<QString>& categoryId,
                 const QString& query);
  CatalogShows shows() const { return shows_; }
  LazyGrid* grid() const { return grid_; }
  SkeletonScope* skeletons() const { return skeletons_; }
  EmptyState* emptyState() const { return empty_; }
  // The items listed now.
  const QList<MenuItemView>& listed() const { return listed_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void placeSkeletons();
  void showEmpty(CatalogShows shows);

  WidgetRef ref_{this, [this] { rebuild(); }};
  MenuTap onTap_;
  MenuLongPress onLongPress_;
  CartPlace place_ = CartPlace::counter();
  std::optional<QString> categoryId_;
  QString query_;
  bool placed_ = false;
  CatalogShows shows_ = CatalogShows::loading;
  LazyGrid* grid_;
  SkeletonScope* skeletons_;
  QWidget* skeletonArea_;
  EmptyState* empty_ = nullptr;
  QList<MenuItemView> listed_;
  QList<MenuItemView> shownItems_;
};

class MenuGrid : public QWidget {
 public:
  struct Options {
    CartPlace place = CartPlace::counter();
    bool fast = false;
    std::optional<QString> query = {};  // none: the search is closed
    MenuTap onTap = {};
    MenuLongPress onLongPress = {};
  };

  explicit MenuGrid(Options options, QWidget* parent = nullptr);
  // The selling screen's rebuild; the chosen category stays.
  void setOptions(Options options);

  const std::optional<QString>& category() const { return category_; }
  void setCategory(const std::optional<QString>& category);

  CategoryChips* chips() const { return chips_; }
  CategoryBoxes* boxes() const { return boxes_; }
  CategoryBar* bar() const { return bar_; }
  MenuCatalog* catalog() const { return catalog_; }

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();

  Options options_;
  std::optional<QString> category_;
  QWidget* chipsFrame_;
  CategoryChips* chips_;
  CategoryBar* bar_;
  KavroHairline* barLine_;
  MenuCatalog* catalog_;
  CategoryBoxes* boxes_;
};

}  // namespace kavro
