#pragma once
// Receipts and kitchen chits on screen before they print: the paper in the shared preview frame with a
// print and a done button. Each sheet has a small holder whose state is whether a print is in flight;
// after a chit printed, the kitchen notes it carried are cleared in the core's cart. A preview never
// opens the drawer. Results that arrive after the sheet closed change nothing but still show their toast.

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/api/printing.h"
#include "feature_checkout/chit_preview_state.h"
#include "feature_checkout/receipt_paper.h"
#include "state/provider.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroBridge;
class KavroButton;
class KavroClippedText;
class PrinterService;
struct PrintResult;

// The frame every print preview shares: the title and a close control, the paper scrolling in the
// middle, and the print and done buttons at the foot. Both the close control and done close the sheet.
class PrintPreviewFrame : public QWidget {
 public:
  PrintPreviewFrame(const QString& title, const QString& printLabel, std::function<void()> onPrint,
                    QWidget* paper, QWidget* parent = nullptr);
  void setTexts(const QString& title, const QString& printLabel, const QString& doneLabel);
  void setPrinting(bool printing);
  KavroButton* printButton() const { return print_; }
  KavroButton* doneButton() const { return done_; }
  QWidget* closeControl() const { return close_; }
  QWidget* paper() const { return paper_; }

 private:
  KavroClippedText* title_;
  KavroButton* print_;
  KavroButton* done_;
  QWidget* close_;
  QWidget* paper_;
};

// A preview's sheet: the frame with its paper; its texts and busy state follow the sheet's holder.
class PreviewSheet : public QWidget {
 public:
  PrintPreviewFrame* frame() const { return frame_; }

 protected:
  PreviewSheet(const char* titleKey, const char* printKey, QWidget* paper, QWidget* parent);
  // Watches the sheet's holder.
  virtual bool printing() = 0;
  virtual void print() = 0;
  void showEvent(QShowEvent* event) override;
  WidgetRef ref_;

 private:
  // A sheet whose paper depends on the core redraws it here.
  virtual void rebuildPaper(KavroBridge&) {}
  void rebuild();
  const char* titleKey_;
  const char* printKey_;
  PrintPreviewFrame* frame_;
  bool built_ = false;
};

class ReceiptSheet : public PreviewSheet {
 public:
  explicit ReceiptSheet(ReceiptView receipt, QWidget* parent = nullptr);
  ReceiptPaper* paper() const { return paper_; }

 protected:
  bool printing() override;
  void print() override;

 private:
  void rebuildPaper(KavroBridge& core) override;
  ReceiptView receipt_;
  QWidget* slot_;
  ReceiptPaper* paper_ = nullptr;
  std::tuple<QString, QString, std::optional<QString>> paperInputs_;
};

class KitchenChitSheet : public PreviewSheet {
 public:
  // `line` as the chit was built from it.
  KitchenChitSheet(CartLineChit chit, std::optional<CartId> cartId, CartLineView line, QWidget* parent = nullptr);

 protected:
  bool printing() override;
  void print() override;

 private:
  CartLineChit chit_;
  std::optional<CartId> cartId_;
  CartLineView line_;
};

class CartKitchenChitSheet : public PreviewSheet {
 public:
  // `lines`: the cart's lines as the chit was built from them.
  CartKitchenChitSheet(CartKitchenChit chit, std::optional<CartId> cartId, QList<CartLineView> lines,
                       QWidget* parent = nullptr);

 protected:
  bool printing() override;
  void print() override;

 private:
  CartKitchenChit chit_;
  std::optional<CartId> cartId_;
  QList<CartLineView> lines_;
};

// Open the previews in a large sheet; complete when the sheet has closed.
QCoro::Task<> showReceiptSheet(QWidget* context, ReceiptView receipt);
// A stored order's receipt, read from the core first: a failed read shows nothing and is not reported;
// nothing opens once `context` is gone.
QCoro::Task<> previewOrderReceipt(QWidget* context, std::shared_ptr<KavroBridge> core, OrderId orderId);
QCoro::Task<> showKitchenChitSheet(QWidget* context, CartLineChit chit, std::optional<CartId> cartId,
                                   CartLineView line);
QCoro::Task<> showCartKitchenChitSheet(QWidget* context, CartKitchenChit chit, std::optional<CartId> cartId,
                                       QList<CartLineView> lines);

}  // namespace kavro
