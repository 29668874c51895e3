#pragma once
// The rows of the cart column: `RoundLine` for each line of the round being built (select it to get
// its tools, swipe it away towards the start after a confirmation), `CartPartRow` for each part of a
// combo line, `OnBillLine` for each line already on the open bill. The selection of one cart is
// shared by every view of it (`selectedCartLineProvider`).

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/tickets.h"
#include "records/cart_place.h"
#include "state/provider.h"
#include "state/widget_ref.h"
#include "toolkit/animated_value.h"
#include "toolkit/painted_control.h"

namespace kavro {

class AnimatedHeight;
class KavroButton;
class KavroGlyphTile;
class KavroStepper;
class SwipeDismiss;

// The line key of the selected line of one cart, or none.
class SelectedCartLine : public Notifier<std::optional<QString>> {
 public:
  std::optional<QString> build(Ref&) override { return std::nullopt; }
  // Selects `lineKey`, or clears the selection when it is the selected one; whether it is selected now.
  bool toggle(const QString& lineKey);
};
// Keyed by the cart's place; gone once no line of the cart is shown.
extern NotifierFamily<SelectedCartLine, CartPlace> selectedCartLineProvider;

// "2×", kept left to right inside right-to-left text.
QString quantityText(qint64 qty);

// A combo part's first line: its name (with its quantity from two), its size, and two spaces and "+"
// with the up-charge as money when there is one.
QString partFirstLine(const CartPartView& part, const QString& currency, const QString& language);

// One combo part, indented under its line: the first line in the secondary colour, then its add-ons
// and optionals in the muted colour, each at most two lines.
class CartPartRow : public QWidget {
 public:
  CartPartRow(CartPartView part, QString currency, QWidget* parent = nullptr);

  // What the row shows: its first and second line (empty when the part has no extras).
  QString firstLine() const;
  QString secondLine() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CartPartView part_;
  QString currency_;
};

// The width the tools row needs to hold everything in one row: a 40 unit per tile (edit, remove, and
// the recipe and staff-drink tiles when offered), one more for the kitchen control, and 86.
int compactToolsWidth(int tiles);

// The tools of the selected line: the dense quantity stepper (down to 0, no maximum), the edit and the
// remove tiles, and the further tools added to it; one row when it is at least compactToolsWidth wide,
// else the further tools as labelled buttons in a second row.
class CartLineTools : public QWidget {
 public:
  CartLineTools(qint64 qty, std::function<void(qint64)> onQty, std::function<void()> onEdit,
                std::function<void()> onRemove, QWidget* parent = nullptr);
  void setQty(qint64 qty);
  void setLabels(const QString& edit, const QString& remove);
  // A further tool in its two forms: a tile for the one-row arrangement and a labelled button for the
  // second row of the two-row one. `counted`: it adds a unit to the one-row width (the kitchen
  // control is already counted). Tools keep the order they were added in; the tools row owns them.
  void addTool(const QString& key, QWidget* tile, QWidget* labelled, bool counted);
  void removeTool(const QString& key);
  bool hasTool(const QString& key) const;
  int tiles() const;
  bool isCompact() const { return width() >= compactToolsWidth(tiles()); }
  KavroStepper* stepper() const { return stepper_; }
  KavroGlyphTile* editTile() const { return edit_; }
  KavroGlyphTile* removeTile() const { return remove_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  struct Tool {
    QString key;
    QPointer<QWidget> tile;
    QPointer<QWidget> labelled;
    bool counted = true;
  };
  KavroStepper* stepper_;
  KavroGlyphTile* edit_;
  KavroGlyphTile* remove_;
  QList<Tool> tools_;
};

// What a cart line shows, read from its record and the screen's texts.
struct CartLineLook {
  QString quantity;
  QString name;
  std::optional<QString> comboBadge;
  QList<CartPartView> parts;
  QString currency;
  QString detail;
  std::optional<QString> note;         // "common.quoted" with the trimmed note
  std::optional<QString> dealName;     // only while the cut is above 0
  std::optional<QString> kitchenNote;  // "sell.kitchen_note: " and the trimmed note
  qint64 amount = 0;
  std::optional<QString> dealCut;  // "−" and the cut as money
};
using LineText = std::function<QString(const QString& key)>;
CartLineLook cartLineLook(const CartLineView& line, const QString& currency, const QString& language,
                          const LineText& tr);

// The pressable part of a cart line: everything it shows, painted in one control.
class CartLineFace : public PaintedControl {
 public:
  explicit CartLineFace(QWidget* parent = nullptr);
  void setLook(CartLineLook look);
  // A marked staff drink's badge (first in the badge row) and price (in place of the amount); the face
  // takes them, null removes them.
  void setStaffWidgets(QWidget* badge, QWidget* price);
  const CartLineLook& look() const { return look_; }
  // The text blocks of the middle column as painted, top to bottom (tests read them).
  QStringList middleTexts() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Block;
  QList<Block> blocks(qreal width) const;
  qreal amountWidth() const;
  qreal quantityWidth() const;
  void placeStaff();
  CartLineLook look_;
  QPointer<QWidget> staffBadge_;
  QPointer<QWidget> staffPrice_;
};

// One line of the round being built.
struct RoundLineInputs {
  CartPlace place = CartPlace::counter();
  CartLineView line;
  QString currency = {};
  bool charging = false;
  std::optional<QString> tableLabel = std::nullopt;
  std::optional<QString> ticketRef = std::nullopt;
  bool editOnTap = false;
  std::function<void()> onEdit = nullptr;
};

class RoundLine : public QWidget {
 public:
  explicit RoundLine(RoundLineInputs inputs, QWidget* parent = nullptr);
  // The keyed column's update: the same line key with newer inputs.
  void setInputs(RoundLineInputs inputs);

  const CartPlace& place() const { return in_.place; }
  const CartLineView& line() const { return in_.line; }
  const QString& currency() const { return in_.currency; }
  const std::optional<QString>& ticketRef() const { return in_.ticketRef; }

  bool isSelected() const { return selected_; }
  CartLineFace* face() const { return face_; }
  CartLineTools* tools() const { return tools_; }
  SwipeDismiss* swipe() const { return swipe_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 private:
  class Box;
  void rebuild();
  void tap();
  void remove();
  void printDish();
  void printRecipe();
  void openDishSheet();
  QCoro::Task<bool> confirmSwipe();
  QString text(const QString& key);

  RoundLineInputs in_;
  WidgetRef ref_;
  bool selected_ = false;
  Box* box_;
  CartLineFace* face_;
  AnimatedHeight* toolsHeight_;
  CartLineTools* tools_;
  KavroGlyphTile* kitchenTile_;
  KavroButton* kitchenButton_;
  SwipeDismiss* swipe_;
  std::optional<CartLineView> staffFor_;  // the line the staff-drink badge and price were built for
  std::optional<bool> staffToolFor_;      // the charging flag the staff-drink tool was built for
};

// A line already on the open bill: the round tag and time, the quantity and name, the amount; a voided
// line's quantity, name and amount struck through and muted.
class OnBillLine : public QWidget {
 public:
  OnBillLine(QString roundTag, TicketLineView line, QString currency, QString firedAt, QWidget* parent = nullptr);
  void setData(QString roundTag, TicketLineView line, QString currency, QString firedAt);
  QString tagText() const;
  QString lineText() const;
  bool isStruck() const { return line_.voided(); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString tag_;
  TicketLineView line_;
  QString currency_;
  QString firedAt_;
};

}  // namespace kavro
