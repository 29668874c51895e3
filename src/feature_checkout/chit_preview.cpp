/*
 * Shows a receipt or kitchen chit as paper in a frame and starts its print from there. A
 * PreviewSheet is built with empty labels; its first show event runs a rebuild that reads the busy
 * state, lets the sheet redraw its paper and then sets the translated texts. The print button
 * leads to the sheet's own notifier, whose printing flag returns through the watch and marks the
 * button busy. The show functions at the end hand a builder for each sheet to showKavroSheet and
 * await its task.
 */
#include "feature_checkout/chit_preview.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "app_core/core_access.h"
#include "app_core/app_toast.h"
#include "app_core/connectivity_state.h"
#include "app_core/printer_service.h"
#include "app_core/receipt_printing.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/device.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "feature_checkout/after_charge.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/control_row.h"
#include "design_system/icons.h"
#include "design_system/sheet.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "toolkit/alive.h"
#include "toolkit/async.h"
#include "toolkit/painted_control.h"

namespace kavro {

namespace {

// The header's close control: a 32-across circle holding the cross.
class CloseControl : public PaintedControl {
 public:
  explicit CloseControl(std::function<void()> onTap, QWidget* parent = nullptr) : PaintedControl(parent) {
    new TactileScale(this, false, 0.97);
    setFixedSize(32, 32);
    setObjectName(QStringLiteral("print-preview.close"));
    setOnTap(std::move(onTap));
  }

 protected:
  void paintContent(QPainter& p) override {
    const KavroColors& colors = KavroColors::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Without a pen the circle fills the 32 by 32 rect exactly; an outline would straddle the edge
    // and be cut off there.
    p.setPen(Qt::NoPen);
    p.setBrush(colors.surfaceSunken);
    p.drawEllipse(QRectF(rect()));
    // The cross is 16 across, so (32 - 16) / 2 = 8 on each side centres it.
    paintIconFor(this, p, QRectF(8, 8, 16, 16), u"xmark", colors.text);
  }
};

}  // namespace

// --- paper and frame -------------------------------------------------------------------------------------

PrintPreviewFrame::PrintPreviewFrame(const QString& title, const QString& printLabel,
                                     std::function<void()> onPrint, QWidget* paper, QWidget* parent)
    : QWidget(parent) {
  // Shared by the close control and the done button. It may hold a bare this, since both are
  // children of the frame.
  auto closeSheet = [this] { KavroSheet::close(this); };
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(16, 12, 16, 12);
  header->setSpacing(12);
  title_ = new KavroClippedText(title, styleWith(KavroType::h3(), {.weight = QFont::Black}), this);
  title_->setObjectName(QStringLiteral("print-preview.title"));
  header->addWidget(title_, 1, Qt::AlignVCenter);
  close_ = new CloseControl(closeSheet, this);
  header->addWidget(close_, 0, Qt::AlignVCenter);
  column->addLayout(header);
  column->addWidget(new KavroHairline(true, this));

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  body->setAutoFillBackground(false);
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(16, 16, 16, 16);
  paper_ = paper;
  // Adding the paper makes it a child of the body, so from here on the frame's widget tree owns it
  // and the caller must not delete it.
  bodyColumn->addWidget(paper, 0, Qt::AlignHCenter | Qt::AlignTop);
  bodyColumn->addStretch();
  scroll->setWidget(body);
  scroll->viewport()->setAutoFillBackground(false);
  column->addWidget(scroll, 1);

  column->addWidget(new KavroHairline(true, this));
  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(16, 16, 16, 16);
  footer->setSpacing(8);
  // Both footer buttons are made without a parent; adding the footer to the column below makes
  // them children of the frame.
  print_ = new KavroButton(printLabel, std::move(onPrint), KavroButtonVariant::outline);
  print_->setObjectName(QStringLiteral("print-preview.print"));
  print_->setIcon(QStringLiteral("printer"));
  done_ = new KavroButton(QString(), closeSheet, KavroButtonVariant::primary);
  done_->setObjectName(QStringLiteral("print-preview.done"));
  done_->setIcon(QStringLiteral("checkmark"));
  footer->addWidget(print_, 1);
  footer->addWidget(done_, 1);
  column->addLayout(footer);
}

void PrintPreviewFrame::setTexts(const QString& title, const QString& printLabel, const QString& doneLabel) {
  title_->setText(title);
  print_->setLabel(printLabel);
  done_->setLabel(doneLabel);
}

void PrintPreviewFrame::setPrinting(bool printing) {
  print_->setBusy(printing);
}

// --- sheets ----------------------------------------------------------------------------------------------

PreviewSheet::PreviewSheet(const char* titleKey, const char* printKey, QWidget* paper, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), titleKey_(titleKey), printKey_(printKey) {
  // print() is pure virtual here, so it is wrapped in a lambda that runs on a tap, after the
  // derived sheet is fully constructed.
  frame_ = new PrintPreviewFrame(QString(), QString(), [this] { print(); }, paper, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(frame_);
}

void PreviewSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The texts need the core, which the sheet finds only once it sits under the container.
  if (!built_) ref_.rebuildNow();
}

void PreviewSheet::rebuild() {
  built_ = true;
  // Reading printing() also sets up the watch, so when a print starts or ends the rebuild runs
  // again and the button follows.
  frame_->setPrinting(printing());
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  rebuildPaper(*core);
  // The keys are kept as bare char pointers since construction, so a derived sheet must pass texts
  // that live as long as it does; string literals do.
  frame_->setTexts(trKey(*core, QString::fromLatin1(titleKey_)), trKey(*core, QString::fromLatin1(printKey_)),
                   trKey(*core, QStringLiteral("order.done")));
}

ReceiptSheet::ReceiptSheet(ReceiptView receipt, QWidget* parent)
    : PreviewSheet("receipt.title", "receipt.print", new QWidget, parent), receipt_(std::move(receipt)) {
  setObjectName(QStringLiteral("receipt-sheet"));
  // The empty widget given to the base comes back as a slot. The real paper needs values from the
  // core, so rebuildPaper puts it in here later.
  slot_ = frame()->paper();
  slot_->setMaximumWidth(PaperCard::kMaxWidth);
  auto* column = new QVBoxLayout(slot_);
  column->setContentsMargins(0, 0, 0, 0);
}

bool ReceiptSheet::printing() { return ref_.watch(receiptPreviewProvider).printing; }

// The notifier takes the receipt by value, so a running print keeps its own copy when this sheet
// closes.
void ReceiptSheet::print() { launch(ref_.notifier(receiptPreviewProvider).print(receipt_), "receipt preview print"); }

void ReceiptSheet::rebuildPaper(KavroBridge& core) {
  // The device's branch and the signed-in session's currency, as the printed receipt has them.
  const QString store = core.deviceConfig().branchName().value_or(QString());
  const std::optional<SessionSnapshot> session = core.currentSession();
  const QString currency = session ? session->currency() : QString();
  const std::optional<QString> logo = ref_.watch(receiptPreviewProvider).logoPath;
  const std::tuple<QString, QString, std::optional<QString>> inputs{store, currency, logo};
  // A print flips the printing flag on and off and each change leads here, yet with the same
  // store, currency and logo the paper stays as it is. The paper_ test covers the first run: with
  // no branch name, session or logo the inputs equal the still unfilled tuple.
  if (paper_ && inputs == paperInputs_) return;
  paperInputs_ = inputs;
  // Deleting the old paper also takes it out of the slot's layout, so the slot holds one paper at
  // a time. On the first run the pointer is null and nothing happens.
  delete paper_;
  paper_ = new ReceiptPaper(receipt_, store, currency, logo, slot_);
  slot_->layout()->addWidget(paper_);
  // The slot may be on screen already, and a new child of a visible parent starts out hidden.
  paper_->show();
}

// The base is initialised before the members, so the paper reads chit.lines() while chit is still
// whole; the move into chit_ comes after. The paper is fixed from then on, as this sheet does not
// override rebuildPaper.
KitchenChitSheet::KitchenChitSheet(CartLineChit chit, std::optional<CartId> cartId, CartLineView line, QWidget* parent)
    : PreviewSheet("printing.chit_preview", "printing.chit", new KitchenChitPaper(chit.lines()), parent),
      chit_(std::move(chit)),
      cartId_(std::move(cartId)),
      line_(std::move(line)) {
  setObjectName(QStringLiteral("kitchen-chit-sheet"));
}

bool KitchenChitSheet::printing() {
  return ref_.watch(chitPreviewProvider).printing;
}

void KitchenChitSheet::print() {
  // The line and the cart id go along with the chit because the holder clears that line's note
  // once the paper is out.
  launch(ref_.notifier(chitPreviewProvider).print(chit_, line_, cartId_), "chit preview print");
}

CartKitchenChitSheet::CartKitchenChitSheet(CartKitchenChit chit, std::optional<CartId> cartId,
                                           QList<CartLineView> lines, QWidget* parent)
    : PreviewSheet("printing.cart_chit_preview", "printing.cart_chit", new KitchenChitPaper(chit.lines()), parent),
      chit_(std::move(chit)),
      cartId_(std::move(cartId)),
      lines_(std::move(lines)) {
  setObjectName(QStringLiteral("cart-kitchen-chit-sheet"));
}

bool CartKitchenChitSheet::printing() {
  return ref_.watch(cartChitPreviewProvider).printing;
}

void CartKitchenChitSheet::print() {
  // Takes the same way as the single line's chit, but with the lines of the whole cart, whose
  // notes are then cleared together.
  launch(ref_.notifier(cartChitPreviewProvider).print(chit_, cartId_, lines_), "cart chit preview print");
}

QCoro::Task<> showReceiptSheet(QWidget* context, ReceiptView receipt) {
  // The task gets a name before it is awaited, so the builder with its receipt is no temporary of
  // the co_await expression. The builder copies the captured receipt instead of moving it and can
  // therefore be called more than once.
  QCoro::Task<std::optional<bool>> shown = showKavroSheet<bool>(
      context, [receipt = std::move(receipt)] { return new ReceiptSheet(receipt); },
      SheetOptions{.size = SheetSize::large});
  co_await std::move(shown);
}

QCoro::Task<> previewOrderReceipt(QWidget* context, std::shared_ptr<KavroBridge> core, OrderId orderId) {
  // The widget can be destroyed while the order is read. A QPointer turns null then, which the
  // test after the read relies on; a plain pointer would dangle.
  const QPointer<QWidget> shown = context;
  QCoro::Task<std::optional<ReceiptView>> reading = readOrderReceipt(std::move(core), std::move(orderId));
  const std::optional<ReceiptView> receipt = co_await std::move(reading);
  if (!receipt || !shown) co_return;
  QCoro::Task<> sheet = showReceiptSheet(shown, *receipt);
  co_await std::move(sheet);
}

QCoro::Task<> showKitchenChitSheet(QWidget* context, CartLineChit chit, std::optional<CartId> cartId,
                                   CartLineView line) {
  QCoro::Task<std::optional<bool>> shown = showKavroSheet<bool>(
      context,
      [chit = std::move(chit), cartId = std::move(cartId), line = std::move(line)] {
        return new KitchenChitSheet(chit, cartId, line);
      },
      SheetOptions{.size = SheetSize::large});
  // The sheet's bool result is not used; the await only holds this task until the sheet is done.
  co_await std::move(shown);
}

QCoro::Task<> showCartKitchenChitSheet(QWidget* context, CartKitchenChit chit, std::optional<CartId> cartId,
                                       QList<CartLineView> lines) {
  QCoro::Task<std::optional<bool>> shown = showKavroSheet<bool>(
      context,
      [chit = std::move(chit), cartId = std::move(cartId), lines = std::move(lines)] {
        return new CartKitchenChitSheet(chit, cartId, lines);
      },
      SheetOptions{.size = SheetSize::large});
  co_await std::move(shown);
}

}  // namespace kavro
