#pragma once
// The head of the item sheet and the combo sheet: title, price pill, recipe and close buttons, and
// under them the extras (repeat the item's last configuration, make it a meal). They hold no
// configuration: they show what the sheet passes in and call the sheet's actions.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/catalog.h"
#include "state/widget_ref.h"
#include "toolkit/painted_control.h"

namespace kavro {

class KavroChip;
class KavroRoleText;
class MoneyText;
class StatusChip;

struct ItemSheetHeaderExtrasData {
  QString currency;
  std::optional<LastItemConfig> last;
  std::function<void()> onRepeatLast;  // none: the chip does nothing
  std::optional<MealOffer> meal;
  std::function<void()> onMakeMeal;
};

struct ItemSheetHeaderData {
  QString title;
  std::optional<QString> subtitle;
  std::optional<ItemSheetHeaderExtrasData> extras;
  std::optional<qint64> priceMinor;
  QString currency;
  std::optional<QString> badge;
  bool recipeShown = false;
  std::function<void()> onToggleRecipe;  // none: no recipe button
  QString recipeLabel;  // what the recipe and close glyphs are called
  QString closeLabel;
};

// "Make it a meal", the combo's name, "+price" and the saving (from one minor unit), one button.
class ItemSheetMealBanner : public PaintedControl {
 public:
  ItemSheetMealBanner(QWidget* parent = nullptr);
  void setData(const MealOffer& offer, const QString& currency, std::function<void()> onTap);

  QString priceText() const { return price_; }
  QString savingText() const { return saving_; }  // empty without a saving
  QString accessibleLabel() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintContent(QPainter& painter) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Piece;
  QList<Piece> pieces() const;
  // The pieces' boxes in a wrap of `width`, and the wrap's height.
  QList<QRectF> flow(const QList<Piece>& pieces, qreal width, qreal* height) const;
  void refresh();

  WidgetRef ref_{this, [] {}};
  std::optional<MealOffer> offer_;
  QString currency_;
  std::function<void()> onTap_;
  QString makeIt_;
  QString detail_;
  QString price_;
  QString saving_;
};

class ItemSheetHeaderExtras : public QWidget {
 public:
  explicit ItemSheetHeaderExtras(QWidget* parent = nullptr);
  void setData(ItemSheetHeaderExtrasData data);
  KavroChip* repeatChip() const { return repeat_; }
  ItemSheetMealBanner* mealBanner() const { return meal_; }

 private:
  ItemSheetHeaderExtrasData data_;
  KavroChip* repeat_;
  QWidget* gap_;
  ItemSheetMealBanner* meal_;
};

// A 32 × 32 round-cornered icon button of the header (recipe, close).
class HeaderIconButton : public PaintedControl {
 public:
  HeaderIconButton(const QString& icon, qreal iconSize, std::function<void()> onTap, QWidget* parent = nullptr);
  // `filled`: primary fill and on-primary icon; otherwise the soft tint (or the secondary surface with
  // a border when `bordered`) and the primary icon.
  void setLook(bool filled, bool bordered);
  bool isFilled() const { return filled_; }
  QSize sizeHint() const override { return {32, 32}; }

 protected:
  void paintContent(QPainter& painter) override;

 private:
  QString icon_;
  qreal iconSize_;
  bool filled_ = false;
  bool bordered_ = false;
};

class ItemSheetHeader : public QWidget {
 public:
  explicit ItemSheetHeader(QWidget* parent = nullptr);
  void setData(ItemSheetHeaderData data);

  StatusChip* badge() const { return badge_; }
  KavroRoleText* title() const { return title_; }
  KavroRoleText* subtitle() const { return subtitle_; }
  QWidget* pricePill() const { return pill_; }
  MoneyText* price() const { return price_; }
  HeaderIconButton* recipeButton() const { return recipe_; }
  HeaderIconButton* closeButton() const { return close_; }
  ItemSheetHeaderExtras* extras() const { return extras_; }

 private:
  ItemSheetHeaderData data_;
  StatusChip* badge_;
  KavroRoleText* title_;
  KavroRoleText* subtitle_;
  QWidget* pill_;
  MoneyText* price_;
  HeaderIconButton* recipe_;
  HeaderIconButton* close_;
  ItemSheetHeaderExtras* extras_;
};

}  // namespace kavro
