/*
 * Lays out the selling screen's menu and moves between categories, one category's items and search
 * results. MenuGrid holds the chosen category: chips, boxes and the bar's back button all report
 * to setCategory(), and rebuild() then decides which children show and hands them their inputs.
 * The children read the catalogue themselves and rebuild when it changes. The free functions hold
 * the sizing and filtering rules, shared so that placeholders and real tiles agree. Grid callbacks
 * read lists kept as members, so those lists are filled before the grid is given its content.
 */
#include "feature_order/menu_grid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app_core/core_access.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/uitext.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/control_row.h"
#include "design_system/responsive.h"
#include "design_system/skeleton.h"
#include "design_system/states.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "feature_order/sell_tile.h"
#include "order_hub/catalog_state.h"
#include "order_hub/menu_item_functions.h"
#include "order_hub/order_providers.h"
#include "records/cart_rules.h"
#include "records/catalog_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/direction.h"
#include "toolkit/text_painter.h"
#include "toolkit/text_scaler.h"

namespace kavro {
namespace {

// Used for the tile grid, its placeholders and the column arithmetic alike; a different gap in one
// of them would shift tiles as loading ends.
constexpr qreal kGap = 12;
constexpr int kSkeletonTiles = 12;
constexpr qreal kBoxMaxWidth = 240;

bool isTablet(const QWidget* widget) {
  return layoutOf(widget) == KavroLayout::tablet;
}

bool isDark(const QWidget* widget) {
  return KavroThemeManager::forWidget(widget).isDark();
}

QString word(WidgetRef& ref, const char* key) {
  return orderWord(*bridge(ref), QString::fromLatin1(key));
}

// The categories shown: the active ones, in the catalogue's order.
QList<CategoryView> shownCategories(const QList<CategoryView>& categories) {
  QList<CategoryView> out;
  for (const CategoryView& c : categories)
    if (c.visible()) out << c;
  return out;
}

// Counts active items only, the same test listedItems() applies, so a category's count matches the
// tiles it opens with when nothing is searched.
int activeCount(const QList<MenuItemView>& items, const QString& categoryId) {
  int n = 0;
  for (const MenuItemView& item : items)
    if (item.active() && item.categoryId() == categoryId) ++n;
  return n;
}

QString itemCountLine(KavroBridge& core, int count) {
  return readPlural(core, QStringLiteral("order.items")).counted(count);
}

// The action keeps a reference to `ref`, so the empty state must not outlive the widget that owns
// it. Both users make the empty state a child of that widget.
EmptyStateOptions emptyCatalog(WidgetRef& ref) {
  return {.icon = QStringLiteral("tray"),
          .title = word(ref, "order.empty"),
          .message = word(ref, "order.empty_desc"),
          .animationSize = 140,
          .actionLabel = word(ref, "order.sync_menu"),
          .onAction = [&ref] { launch(ref.notifier(catalogProvider).refreshServerData(), "sync the menu"); }};
}

}  // namespace

// ---- metrics and rules -------------------------------------------------------------------------------

int sellGridColumns(bool compact, qreal width) {
  // Starts with as many columns as the smallest width allows and adds more while a tile would be
  // too wide. At width 440, not compact, 440 / 150 gives 2 columns of (440 - 12) / 2 = 214, over
  // 210, so it takes 3 of about 138.7. The first division ignores the gaps, so a tile may end up
  // narrower than `smallest`. Width 0 gives one column.
  const qreal smallest = compact ? 112 : 150;
  const qreal largest = compact ? 160 : 210;
  int columns = std::max(1, int(std::floor(width / smallest)));
  while ((width - (columns - 1) * kGap) / columns > largest) ++columns;
  return columns;
}

// Only the middle term follows the text scale; the first follows the tile's width. A tile 158 wide
// at factor 1 is 118.5 + 82.3 + 2 = 202.8 high.
qreal sellTileExtent(qreal factor, qreal tileWidth) {
  return 0.75 * tileWidth + factor * 82.3 + 2;
}

LazyGrid::Metrics SellGridMetrics::grid() const {
  return {.columns = columns,
          .cell = QSizeF(tileWidth, tileHeight),
          .spacing = kGap,
          .insets = QMarginsF(inset, inset, inset, inset)};
}

// All sizes come from the width left inside the insets. A phone 360 wide has 360 - 32 = 328, hence
// 2 columns of (328 - 12) / 2 = 158. A tablet column 500 wide has 500 - 48 = 452, which is
// compact: 4 columns of (452 - 36) / 4 = 104.
SellGridMetrics sellGridMetrics(bool tablet, qreal width, qreal factor) {
  SellGridMetrics m;
  m.inset = tablet ? 24 : 16;
  // Clamped at zero because a widget that has no real size yet would otherwise give a negative
  // width to the column arithmetic.
  const qreal inner = std::max<qreal>(0, width - 2 * m.inset);
  // Compact is for a narrow column on a tablet; a phone keeps the normal tile range however narrow
  // it is.
  m.compact = tablet && inner < 480;
  m.columns = sellGridColumns(m.compact, inner);
  m.tileWidth = std::max<qreal>(0, (inner - (m.columns - 1) * kGap) / m.columns);
  m.tileHeight = sellTileExtent(factor, m.tileWidth);
  return m;
}

// Keeps the order of the input. The category and the query must both match when both are given; no
// category means all of them, and a query of only spaces filters nothing.
QList<MenuItemView> listedItems(const QList<MenuItemView>& items, const std::optional<QString>& categoryId,
                                const QString& query) {
  const QString needle = query.trimmed().toLower();
  QList<MenuItemView> out;
  for (const MenuItemView& item : items) {
    if (!item.active()) continue;
    if (categoryId && item.categoryId() != *categoryId) continue;
    // Either name is enough for a match, anywhere in the text and whatever the case.
    if (!needle.isEmpty() && !item.name().toLower().contains(needle) &&
        !(item.altName() && item.altName()->toLower().contains(needle)))
      continue;
    out << item;
  }
  return out;
}

// Loading wins over everything, even items already listed. With nothing listed, the query decides
// between the two empty screens; it is trimmed as in listedItems(), so a query of spaces gives
// `empty` and not `noResults`.
CatalogShows catalogShows(bool loading, qsizetype listed, const QString& query) {
  if (loading) return CatalogShows::loading;
  if (listed > 0) return CatalogShows::items;
  return query.trimmed().isEmpty() ? CatalogShows::empty : CatalogShows::noResults;
}

QColor categoryColor(CatalogNotifier& catalog, const QString& name, bool dark) {
  return hexColor(catalog.categoryStyle(name, dark).color());
}

QString orderWord(KavroBridge& bridge, const QString& key) {
  return trKey(bridge, key);
}

// ---- chips -------------------------------------------------------------------------------------------

CategoryChips::CategoryChips(std::function<void(std::optional<QString>)> onSelect, QWidget* parent)
    : QWidget(parent), onSelect_(std::move(onSelect)) {
  setObjectName(QStringLiteral("category-chips"));
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(false);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setAutoFillBackground(false);
  row_ = new QWidget;
  auto* line = new QHBoxLayout(row_);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  // The row always takes the size its chips ask for. Together with the non-resizable scroll area
  // this lets it grow wider than the viewport and scroll, instead of squeezing the chips.
  line->setSizeConstraint(QLayout::SetFixedSize);
  scroll->setWidget(row_);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  setFixedHeight(44);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

// Chip 0 stands for no category and chip i for ids_[i - 1]. Before the first rebuild there are no
// chips, so the choice is only stored and rebuild() applies it. A selected id that is no longer
// shown leaves every chip unselected.
void CategoryChips::setSelected(const std::optional<QString>& selected) {
  selected_ = selected;
  for (int i = 0; i < chips_.size(); ++i)
    chips_[i]->setSelected(i == 0 ? !selected_ : selected_ == ids_.value(i - 1));
}

// Brings the number of chips in line with the shown categories, then relabels them all. Chips are
// tied to positions and not to categories, which is why ids_ has to be refilled in the same order
// as the labels.
void CategoryChips::rebuild() {
  ++builds_;
  const QList<CategoryView> shown = shownCategories(ref_.watch(catalogProvider).categories);
  auto* line = static_cast<QHBoxLayout*>(row_->layout());
  // One chip more than categories: the all chip first. Chips are kept and relabelled.
  while (chips_.size() < shown.size() + 1) {
    const int at = int(chips_.size());
    // The chip remembers its position and looks the id up at the tap, so it stays right after it
    // is relabelled. With ids_ holding a and b, the chip at position 2 reports ids_[1], which is
    // b.
    auto* chip = new KavroChip(QString(), [this, at] {
      if (at == 0) {
        if (onSelect_) onSelect_(std::nullopt);
      } else if (onSelect_ && at - 1 < ids_.size()) {
        onSelect_(ids_[at - 1]);
      }
    });
    line->insertWidget(at, chip);
    chips_ << chip;
  }
  while (chips_.size() > shown.size() + 1) delete chips_.takeLast();
  // Refilled before setSelected() runs below, since that compares the selection with these ids.
  ids_.clear();
  chips_[0]->setLabel(word(ref_, "order.all"));
  chips_[0]->setObjectName(QStringLiteral("category-chip-all"));
  for (int i = 0; i < shown.size(); ++i) {
    ids_ << shown[i].id();
    chips_[i + 1]->setLabel(shown[i].name());
    chips_[i + 1]->setObjectName(QStringLiteral("category-chip-") + shown[i].id());
  }
  // A kept chip may now stand for another category, so the selection is applied afresh.
  setSelected(selected_);
}

// ---- category box ------------------------------------------------------------------------------------

CategoryBox::CategoryBox(std::function<void(const QString&)> onTap, QWidget* parent)
    : PaintedControl(parent),
      onTap_(std::move(onTap)),
      name_(std::make_unique<ClippedLabel>(this)),
      count_(std::make_unique<ClippedLabel>(this)) {
  new TactileScale(this, true, 0.97);
  // The id is read at the tap, so a box the grid has reused reports the category it shows now.
  setOnTap([this] {
    KavroHaptics::selection();
    if (onTap_) onTap_(data_.id);
  });
}

CategoryBox::~CategoryBox() = default;

// Text scales below 1 do not shrink the box, and those above 1.4 do not make it any taller.
qreal CategoryBox::heightFor(qreal factor) {
  return kHeight * std::clamp(factor, 1.0, 1.4);
}

// Everything that depends on the category is replaced here, the object name and the accessible
// label included, because the grid hands old boxes back for other categories.
void CategoryBox::setData(Data data) {
  data_ = std::move(data);
  setObjectName(QStringLiteral("category-box-") + data_.id);
  name_->setText(data_.name);
  count_->setText(data_.countLine);
  markAccessibleButton(this, accessibleLabel(), true);
  update();
}

QString CategoryBox::accessibleLabel() const {
  return data_.name + QStringLiteral(", ") + data_.countLine;
}

// Paints from back to front: the surface, then the disc, monogram and texts clipped to the card,
// then the outline. Positions are worked out left to right and passed through mirrorRect(), which
// takes the layout direction.
void CategoryBox::paintContent(QPainter& p) {
  const KavroColors& colors = KavroColors::of(this);
  const QRectF bounds(rect());
  const qreal w = bounds.width();
  const Qt::LayoutDirection dir = layoutDirection();
  const QColor tint = withOpacity(data_.color, isDark(this) ? 0.2 : 0.14);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  // The half pixel on each side keeps the one-pixel outline, drawn along this same path, inside
  // the widget.
  card.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
  p.fillPath(card, colors.surface);
  p.save();
  p.setClipPath(card);
  // Only part of the disc shows: it sits above the top and beyond the end edge.
  p.setPen(Qt::NoPen);
  p.setBrush(tint);
  // Before mirroring, the disc starts at w - 86 and is 140 across, so 54 of it lies past the end
  // edge and 64 above the top, leaving a corner of at most 86 by 76.
  p.drawEllipse(mirrorRect(QRectF(w + 54 - 140, -64, 140, 140), w, dir));

  const QRectF inner = bounds.adjusted(16, 16, -16, -16);
  const QRectF square = mirrorRect(QRectF(inner.left(), inner.top(), 44, 44), w, dir);
  // Still drawn with the tint brush and no pen, so the square has the disc's colour and no border.
  p.drawRoundedRect(square, 12, 12);
  TextOptions centred;
  centred.alignment = Qt::AlignCenter;
  centred.direction = dir;
  p.setPen(data_.color);
  TextPainter::paint(p, square, monogram(data_.name),
                     TextScaler::apply(styleWith(KavroType::title(), {.weight = QFont::Bold})), centred);

  TextOptions start;
  start.alignment = Qt::AlignLeading | Qt::AlignTop;
  start.direction = dir;
  start.maxLines = 1;
  count_->setStyle(TextScaler::apply(KavroType::bodySm()));
  count_->setOptions(start);
  const qreal countHeight = count_->style().lineHeight();
  // The texts are stacked from the bottom up: the count sits on the inner bottom edge and the name
  // ends 2 above it.
  const QRectF countBox(inner.left(), inner.bottom() - countHeight, inner.width(), countHeight);
  start.maxLines = 2;
  name_->setStyle(TextScaler::apply(KavroType::title()));
  name_->setOptions(start);
  // The height is measured and not assumed, so a one-line name stays next to the count. In a box
  // 160 high with a count line of 20, the count starts at 124, and a name measuring 48 starts at
  // 124 - 2 - 48 = 74.
  const qreal nameHeight = name_->measure(inner.width()).size.height();
  const QRectF nameBox(inner.left(), countBox.top() - 2 - nameHeight, inner.width(), nameHeight);
  p.setPen(colors.text);
  name_->paint(p, mirrorRect(nameBox, w, dir));
  p.setPen(colors.textSecondary);
  count_->paint(p, mirrorRect(countBox, w, dir));
  // Lifts the clip before the outline is drawn; otherwise the clip would cut off the outer half of
  // the stroke.
  p.restore();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(colors.hairline, 1));
  p.drawPath(card);
}

// ---- category boxes ----------------------------------------------------------------------------------

CategoryBoxes::CategoryBoxes(std::function<void(const QString&)> onPick, QWidget* parent)
    : QWidget(parent), onPick_(std::move(onPick)), grid_(new LazyGrid(this)) {
  setObjectName(QStringLiteral("category-boxes"));
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void CategoryBoxes::resizeEvent(QResizeEvent*) {
  grid_->setGeometry(rect());
  if (empty_) empty_->setGeometry(rect());
}

void CategoryBoxes::rebuild() {
  struct Seen {
    bool loading;
    QList<CategoryView> categories;
    QList<MenuItemView> items;
    bool operator==(const Seen& o) const {
      // Compares whether the lists share storage, not what they contain. That is cheap however
      // long the menu is, and a list with equal contents but storage of its own counts as changed.
      return loading == o.loading && categories.isSharedWith(o.categories) && items.isSharedWith(o.items);
    }
  };
  const Seen seen = ref_.select(catalogProvider, [](const CatalogState& s) {
    return Seen{s.isLoadingCatalog, s.categories, s.menuItems};
  });
  const QList<CategoryView> shown = shownCategories(seen.categories);
  // While the catalogue is loading, a lack of categories is not yet an answer, so the grid stays
  // and no empty state appears.
  if (!seen.loading && shown.isEmpty()) {
    if (!empty_) {
      empty_ = new EmptyState(emptyCatalog(ref_), this);
      empty_->setGeometry(rect());
      empty_->show();
    }
    grid_->hide();
    return;
  }
  delete empty_;
  empty_ = nullptr;
  grid_->show();

  CatalogNotifier& styles = ref_.notifier(catalogProvider);
  const bool dark = isDark(this);
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // Refilled before setContent(), because the callbacks below index boxes_ and the count passed
  // must match it.
  boxes_.clear();
  for (const CategoryView& c : shown)
    boxes_ << CategoryBox::Data{c.id(), c.name(), itemCountLine(*core, activeCount(seen.items, c.id())),
                                categoryColor(styles, c.name(), dark)};
  grid_->setStorage(PageStorage::nearest(this) ? PageStorage::nearest(this) : PageStorage::of(this),
                    QStringLiteral("sell-category-boxes"));
  grid_->setContent({.count = int(boxes_.size()),
                     .metrics = [this](qreal width) {
                       const qreal inset = isTablet(this) ? 24 : 16;
                       const qreal inner = std::max<qreal>(0, width - 2 * inset);
                       // Rounding up keeps a box from exceeding kBoxMaxWidth. An inner width of
                       // 492 gives 504 / 252 = 2 columns of exactly 240; at 700, 712 / 252 is
                       // about 2.83, so 3 columns of about 225.3.
                       const int columns = std::max(1, int(std::ceil((inner + kGap) / (kBoxMaxWidth + kGap))));
                       const qreal cell = std::max<qreal>(0, (inner - (columns - 1) * kGap) / columns);
                       return LazyGrid::Metrics{.columns = columns,
                                                .cell = QSizeF(cell, CategoryBox::heightFor(TextScaler::factor())),
                                                .spacing = kGap,
                                                .insets = QMarginsF(inset, inset, inset, inset)};
                     },
                     .keyOf = [this](int i) { return boxes_[i].id; },
                     .build = [this](int i, QWidget* reuse) -> QWidget* {
                       // The cast relies on this grid holding only boxes made by this callback.
                       // Null means there is none to reuse, and a new one is made.
                       auto* box = static_cast<CategoryBox*>(reuse);
                       if (!box) box = new CategoryBox([this](const QString& id) {
                         if (onPick_) onPick_(id);
                       });
                       box->setData(boxes_[i]);
                       return box;
                     }});
}

// ---- category bar ------------------------------------------------------------------------------------

CategoryBar::CategoryBar(std::function<void()> onBack, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("category-bar"));
  back_ = new KavroGlyphTile(KavroGlyph::chevronBack, std::move(onBack), KavroButtonSize::compact);
  back_->setObjectName(QStringLiteral("category-back"));
  name_ = new KavroClippedText(QString(), TextScaler::apply(KavroType::h3()));
  count_ = new KavroClippedText(QString(), TextScaler::apply(KavroType::bodySm()));
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(0);
  texts->addWidget(name_);
  texts->addWidget(count_);
  auto* row = new QHBoxLayout(this);
  row->setSpacing(12);
  row->addWidget(back_, 0, Qt::AlignVCenter);
  row->addLayout(texts, 1);
  // Nothing is read from the ref until the bar is placed; placed_ tells setCategory() that it may
  // rebuild at once.
  whenPlaced(this, [this] {
    placed_ = true;
    ref_.rebuildNow();
  });
}

// Before placement the id is only stored, and the first rebuild picks it up. The same id again
// does nothing, since catalogue changes reach the bar through its own watch.
void CategoryBar::setCategory(const QString& categoryId) {
  if (categoryId == categoryId_) return;
  categoryId_ = categoryId;
  if (placed_) ref_.rebuildNow();
}

QString CategoryBar::title() const {
  return name_->label().text();
}

QString CategoryBar::countLine() const {
  return count_->label().text();
}

void CategoryBar::rebuild() {
  const CatalogState menu = ref_.watch(catalogProvider);
  const qreal inset = isTablet(this) ? 24 : 16;
  layout()->setContentsMargins(int(inset), 8, int(inset), 8);
  // Stays empty when the category is no longer in the catalogue; the bar then shows no name and
  // the count of whatever items still carry the id.
  QString name;
  for (const CategoryView& c : menu.categories) {
    if (c.id() == categoryId_) {
      name = c.name();
      break;
    }
  }
  const KavroColors& colors = KavroColors::of(this);
  // Both lines start at the reading start, whatever script the category's name is in.
  TextOptions line;
  line.maxLines = 1;
  line.alignment = Qt::AlignLeading | Qt::AlignVCenter;
  line.direction = layoutDirection();
  name_->label().setOptions(line);
  count_->label().setOptions(line);
  back_->setTooltip(word(ref_, "sell.back_to_categories"));
  name_->setText(name);
  name_->setColor(colors.text);
  count_->setText(itemCountLine(*bridge(ref_), activeCount(menu.menuItems, categoryId_)));
  count_->setColor(colors.textSecondary);
}

// ---- catalog -----------------------------------------------------------------------------------------

MenuCatalog::MenuCatalog(MenuTap onTap, MenuLongPress onLongPress, QWidget* parent)
    : QWidget(parent),
      onTap_(std::move(onTap)),
      onLongPress_(std::move(onLongPress)),
      grid_(new LazyGrid(this)) {
  setObjectName(QStringLiteral("menu-catalog"));
  skeletonArea_ = new QWidget;
  // placeSkeletons() treats every child of skeletonArea_ as a tile and casts it to a widget, so
  // nothing else may be parented there.
  for (int i = 0; i < kSkeletonTiles; ++i) new SellTileSkeleton(skeletonArea_);
  skeletons_ = new SkeletonScope(skeletonArea_, this);
  skeletons_->hide();
  grid_->hide();
  whenPlaced(this, [this] {
    placed_ = true;
    ref_.rebuildNow();
  });
}

// Unchanged inputs return early, so the repeated calls from MenuGrid::rebuild() cost nothing.
// Before placement the inputs are only stored.
void MenuCatalog::setInputs(const CartPlace& place, const std::optional<QString>& categoryId,
                            const QString& query) {
  if (place == place_ && categoryId == categoryId_ && query == query_) return;
  place_ = place;
  categoryId_ = categoryId;
  query_ = query;
  if (placed_) ref_.rebuildNow();
}

void MenuCatalog::resizeEvent(QResizeEvent*) {
  grid_->setGeometry(rect());
  skeletons_->setGeometry(rect());
  placeSkeletons();
  if (empty_) empty_->setGeometry(rect());
}

// Uses the same metrics as the real grid, so the tiles appear where their placeholders stood. On a
// phone 360 wide at text factor 1, placeholder 5 falls in row 2, column 1: x = 16 + 170 = 186 and
// y = 16 + 2 * 214.8 = 445.6. The column count is at least 1, so the division is sound.
void MenuCatalog::placeSkeletons() {
  skeletonArea_->setGeometry(skeletons_->rect());
  const SellGridMetrics m = sellGridMetrics(isTablet(this), width(), TextScaler::factor());
  const QObjectList& tiles = skeletonArea_->children();
  const qreal w = width();
  for (int i = 0; i < tiles.size(); ++i) {
    auto* tile = static_cast<QWidget*>(tiles[i]);
    const int row = i / m.columns;
    const int column = i % m.columns;
    const QRectF box(m.inset + column * (m.tileWidth + kGap), m.inset + row * (m.tileHeight + kGap), m.tileWidth,
                     m.tileHeight);
    tile->setGeometry(mirrorRect(box, w, layoutDirection()).toRect());
  }
}

// The empty state carries which case it was made for in a property. The same case keeps the
// widget, so typing on through a search without results does not recreate it with each letter; the
// other case replaces it.
void MenuCatalog::showEmpty(CatalogShows shows) {
  const bool same = empty_ && empty_->property("shows").toInt() == int(shows);
  if (!same) {
    delete empty_;
    empty_ = new EmptyState(shows == CatalogShows::noResults
                                ? EmptyStateOptions{.icon = QStringLiteral("magnifyingglass"),
                                                    .title = word(ref_, "order.empty_search"),
                                                    .animation = QStringLiteral("no_results"),
                                                    .animationSize = 140,
                                                    .surface = &KavroColors::canvas}
                                : emptyCatalog(ref_),
                            this);
    empty_->setProperty("shows", int(shows));
    empty_->setObjectName(shows == CatalogShows::noResults ? QStringLiteral("menu-no-results")
                                                           : QStringLiteral("menu-empty"));
    empty_->setGeometry(rect());
  }
  empty_->show();
}

// Shows exactly one of placeholders, empty state and grid, and hides the other two on each path.
// The cart's lines are selected as well, because the tiles show quantities from them.
void MenuCatalog::rebuild() {
  struct Seen {
    bool loading;
    QList<CategoryView> categories;
    QList<MenuItemView> items;
    bool operator==(const Seen& o) const {
      return loading == o.loading && categories.isSharedWith(o.categories) && items.isSharedWith(o.items);
    }
  };
  const Seen seen = ref_.select(catalogProvider, [](const CatalogState& s) {
    return Seen{s.isLoadingCatalog, s.categories, s.menuItems};
  });
  const QString currency = ref_.select(orderProvider, [](const OrderState& s) { return s.currency; });
  if (seen.loading) {
    shows_ = CatalogShows::loading;
    // Only the listing is cleared; shownItems_ is left alone because the hidden grid's callbacks
    // still index it.
    listed_.clear();
    grid_->hide();
    if (empty_) empty_->hide();
    placeSkeletons();
    skeletons_->show();
    return;
  }
  skeletons_->hide();
  const QList<CartLineView> lines = ref_.select(cartProvider(place_), [](const CartState& c) { return c.lines; });
  listed_ = listedItems(seen.items, categoryId_, query_);
  shows_ = catalogShows(false, listed_.size(), query_);
  if (shows_ != CatalogShows::items) {
    grid_->hide();
    showEmpty(shows_);
    return;
  }
  if (empty_) empty_->hide();
  grid_->show();

  CatalogNotifier& styles = ref_.notifier(catalogProvider);
  const bool dark = isDark(this);
  const QString badge = word(ref_, "combo.badge");
  PageStorage* storage = PageStorage::nearest(this);
  grid_->setStorage(storage ? storage : PageStorage::of(this),
                    QStringLiteral("sell-") + categoryId_.value_or(QStringLiteral("all")));
  // The grid reads its own copy: the listing may change while the grid is hidden.
  shownItems_ = listed_;
  grid_->setContent(
      {.count = int(shownItems_.size()),
       .metrics = [this](qreal width) { return sellGridMetrics(isTablet(this), width, TextScaler::factor()).grid(); },
       .keyOf = [this](int i) { return shownItems_[i].id(); },
       .build = [this, &styles, dark, badge, lines, currency,
                 categories = seen.categories](int i, QWidget* reuse) -> QWidget* {
         const MenuItemView& item = shownItems_[i];
         SellTile::Data data{item, currency, int(cart::itemQuantity(lines, item.id())),
                             categoryColor(styles, catalog::styleKeyFor(item, categories), dark),
                             item.kind() == ItemKind::combo ? std::optional(badge) : std::nullopt};
         auto onTap = [this, item](QPointF at) {
           if (onTap_) onTap_(item, at);
         };
         auto onLong = [this, item] {
           if (onLongPress_) onLongPress_(item);
         };
         // A reused tile needs new actions as well as new data: the closures hold their item by
         // value and would otherwise still report the previous one.
         if (auto* tile = static_cast<SellTile*>(reuse)) {
           tile->setData(std::move(data));
           tile->setActions(std::move(onTap), std::move(onLong));
           return tile;
         }
         return new SellTile(std::move(data), std::move(onTap), std::move(onLong));
       }});
}

// ---- the grid ----------------------------------------------------------------------------------------

MenuGrid::MenuGrid(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("menu-grid"));
  chipsFrame_ = new QWidget;
  chips_ = new CategoryChips([this](std::optional<QString> id) { setCategory(id); });
  auto* chipsLine = new QVBoxLayout(chipsFrame_);
  chipsLine->addWidget(chips_);
  // Going back is the same as choosing no category, which brings the boxes up again in fast mode.
  bar_ = new CategoryBar([this] { setCategory(std::nullopt); });
  barLine_ = new KavroHairline;
  catalog_ = new MenuCatalog(
      [this](const MenuItemView& item, QPointF at) {
        if (options_.onTap) options_.onTap(item, at);
      },
      [this](const MenuItemView& item) {
        if (options_.onLongPress) options_.onLongPress(item);
      });
  boxes_ = new CategoryBoxes([this](const QString& id) { setCategory(id); });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(chipsFrame_);
  column->addWidget(bar_);
  column->addWidget(barLine_);
  // The catalogue and the boxes have equal stretch, but rebuild() shows only one of them at a
  // time, so whichever shows gets all the remaining height.
  column->addWidget(catalog_, 1);
  column->addWidget(boxes_, 1);
  rebuild();
}

// The chosen category is kept when the options change.
void MenuGrid::setOptions(Options options) {
  options_ = std::move(options);
  rebuild();
}

void MenuGrid::setCategory(const std::optional<QString>& category) {
  category_ = category;
  rebuild();
}

void MenuGrid::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) rebuild();
}

void MenuGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Insets follow the device class, which the window's size decides.
  const int inset = isTablet(this) ? 24 : 16;
  chipsFrame_->layout()->setContentsMargins(inset, 12, inset, 0);
}

// A present query shows the catalogue alone, even when its text is empty. Without one, fast mode
// shows the boxes until a category is chosen and then the bar over the catalogue; otherwise the
// chips stand over the catalogue.
void MenuGrid::rebuild() {
  const bool searching = options_.query.has_value();
  const bool boxes = options_.fast && !searching && !category_;
  const bool bar = options_.fast && !searching && category_;
  const int inset = isTablet(this) ? 24 : 16;
  chipsFrame_->layout()->setContentsMargins(inset, 12, inset, 0);
  chipsFrame_->setVisible(!options_.fast && !searching);
  chips_->setSelected(category_);
  bar_->setVisible(bar);
  barLine_->setVisible(bar);
  // The category is dereferenced only here, where `bar` guarantees that there is one.
  if (bar) bar_->setCategory(*category_);
  boxes_->setVisible(boxes);
  catalog_->setVisible(!boxes);
  // A search covers every category, so none is passed on, but category_ keeps its value and
  // applies again once the query is gone. While the boxes show, the hidden catalogue keeps its
  // last inputs.
  if (!boxes)
    catalog_->setInputs(options_.place, searching ? std::nullopt : category_, options_.query.value_or(QString()));
}

}  // namespace kavro
