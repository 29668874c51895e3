#pragma once
// Staff drinks: a counter cart's line becomes a drink from the day's staff allowance, as the core
// decides. The line tool that offers it, the sheet that records, edits or removes the mark, the badge
// and the price of a marked line, and the core's preview behind them.

#include <QCoro/QCoroTask>

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <tuple>

#include "app_core/value_notifiers.h"
#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/staff_pool.h"
#include "records/cart_place.h"
#include "toolkit/alive.h"
#include "toolkit/painted_control.h"
#include "design_system/tokens/kavro_colors.h"
#include "feature_order/staff_drink_controller.h"
#include "state/provider.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroButton;
class KavroClippedText;
class KavroField;
class KavroTag;
class MoneyText;

// (item id, size label, quantity, the marked line's key when editing) -> the core's preview with an
// empty note; none when it could not be had. Asked again after every change of a mark.
using StaffDrinkKey = std::tuple<QString, std::optional<QString>, qint64, std::optional<QString>>;
extern ProviderFamily<std::optional<StaffDrinkPreviewView>, StaffDrinkKey> staffDrinkPreviewProvider;

// The manager approval sheet (tests put their own answer here).
extern Provider<ManagerAsk> managerAskProvider;

// Only on a charging counter cart, only for an unmarked line the core says may become one.
bool staffDrinkTileShows(WidgetRef& ref, const CartLineView& line, bool charging,
                         const CartPlace& place);

QCoro::Task<> showStaffDrinkSheet(QWidget* context, CartLineView line, CartPlace place);

class StaffDrinkSheet : public QWidget {
 public:
  StaffDrinkSheet(CartLineView line, CartPlace place, QWidget* parent = nullptr);
  ~StaffDrinkSheet() override;

  bool editing() const { return line_.staffDrink().has_value(); }
  bool busy() const { return acts_.busy(); }
  const std::optional<QString>& error() const { return acts_.error(); }
  // The preview in force: the live one with the note as typed, else the watched one.
  const std::optional<StaffDrinkPreviewView>& preview() const { return preview_; }
  KavroField* noteField() const { return note_; }

  void record();
  void remove();
  void saveNote();

 protected:
  bool event(QEvent* event) override;

 private:
  void rebuild();

  WidgetRef ref_;
  CartLineView line_;
  CartPlace place_;
  bool wired_ = false;
  std::optional<StaffDrinkPreviewView> preview_;
  StaffDrinkController acts_;
  KavroClippedText* title_;
  KavroClippedText* subtitle_;
  KavroClippedText* name_;
  KavroTag* tag_;
  QWidget* warningCard_;
  KavroClippedText* warning_;
  KavroClippedText* noteLabel_;
  KavroField* note_;
  KavroClippedText* noteHelp_;
  KavroClippedText* below_;  // the error, or the core's note hint
  KavroClippedText* inCart_;
  KavroClippedText* resets_;
  KavroButton* primary_;
  KavroButton* removeButton_ = nullptr;
};

// "staff-drink-" + line key: a glyph tile (tight or not), or a labelled button; nothing when the line
// offers no staff drink.
class StaffDrinkTile : public QWidget {
 public:
  StaffDrinkTile(CartLineView line, CartPlace place, bool tight, bool charging,
                 std::optional<QString> label = std::nullopt, QWidget* parent = nullptr);

 private:
  void rebuild();
  WidgetRef ref_;
  CartLineView line_;
  CartPlace place_;
  bool charging_;
  QWidget* control_;
};

// "staff-badge-" + line key on a marked line; a tap opens the sheet.
// A button named by its tag: a tap, Return or a screen reader's press opens the staff drink sheet.
class StaffDrinkBadge : public PaintedControl {
 public:
  StaffDrinkBadge(CartLineView line, CartPlace place, QWidget* parent = nullptr);

 protected:
  void paintContent(QPainter&) override {}

 private:
  WidgetRef ref_;
  CartLineView line_;
  CartPlace place_;
  KavroTag* tag_ = nullptr;
};

// A marked line's amount: the normal one struck through, then free, or extras with what is charged.
class StaffDrinkPrice : public QWidget {
 public:
  StaffDrinkPrice(CartLineView line, QString currency, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;

 private:
  void rebuild();
  WidgetRef ref_;
  CartLineView line_;
  QString currency_;
  bool wired_ = false;
  MoneyText* normal_ = nullptr;
  KavroClippedText* label_ = nullptr;
  MoneyText* charged_ = nullptr;
};

}  // namespace kavro
