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
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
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

NotifierProvider<ChitPreviewNotifier> chitPreviewProvider(Lifetime::autoDispose);
NotifierProvider<CartChitPreviewNotifier> cartChitPreviewProvider(Lifetime::autoDispose);
namespace {

// Paper looks like paper whatever the theme.
const QColor kPaper(0xFFFFFFFF);
const QColor kPaperEdge(0xFFCCCCCC);
const QColor kInk(0xFF1A1A1A);
constexpr int kPaperPadding = 18;
constexpr qreal kPaperRadius = 10;

class PaperCard : public QWidget {
 public:
  explicit PaperCard(QWidget* parent = nullptr) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kPaperEdge, 1));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPaperRadius, kPaperRadius);
  }
};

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
    p.setPen(Qt::NoPen);
    p.setBrush(colors.surfaceSunken);
    p.drawEllipse(QRectF(rect()));
    paintIconFor(this, p, QRectF(8, 8, 16, 16), u"xmark", colors.text);
  }
};

}  // namespace

// --- holders -------------------------------------------------------------------------------------------

QCoro::Task<> ChitPrintHolder::run(Print print, Clear clear) {
  if (state().printing) co_return;
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const std::shared_ptr<PrinterService> printer = ref().read(printerServiceProvider);
  const QPointer<AppToastNotifier> toasts = &ref().notifier(appToastProvider);
  const QPointer<ConnectivityRefreshNotifier> connectivity = &ref().notifier(connectivityRefreshProvider);
  setState({.printing = true});
  // Built before the co_await: GCC 12 may destroy temporaries of a co_await expression twice.
  QCoro::Task<PrintState> printing = print(core, printer);
  const PrintState state = co_await std::move(printing);
  if (state == PrintState::printed) {
    const ClearingReport report = [connectivity](const KavroError& error) {
      if (connectivity) connectivity->reportError(error);
    };
    QCoro::Task<> clearing = clearAfterChit(clear(core), report);
    co_await std::move(clearing);
  }
  // The holder goes with its sheet; the toast is still told.
  if (alive) setState({.printing = false});
  if (toasts) sayChitPrint(*toasts, *core, state);
}

QCoro::Task<> ChitPreviewNotifier::print(CartLineChit chit, QString lineId, std::optional<QString> cartId) {
  return run([chit](auto core, auto printer) { return printCartLineChit(core, printer, chit); },
             [cartId, lineId](auto core) { return core->cartClearLineKitchenNote(cartId, lineId); });
}

QCoro::Task<> CartChitPreviewNotifier::print(CartKitchenChit chit, std::optional<QString> cartId) {
  return run([chit](auto, auto printer) { return printCartKitchenChit(printer, chit); },
             [cartId](auto core) { return core->cartClearAllKitchenNotes(cartId); });
}

// --- paper and frame -------------------------------------------------------------------------------------

KitchenChitPaper::KitchenChitPaper(QList<ChitLineView> lines, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("kitchen-chit-paper"));
  setMaximumWidth(kMaxWidth);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new PaperCard(this);
  outer->addWidget(card);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(kPaperPadding, kPaperPadding, kPaperPadding, kPaperPadding);
  column->setSpacing(4);
  for (const ChitLineView& line : lines) {
    const KavroTextStyle style = styleWith(line.large() ? KavroType::h3() : KavroType::bodySm(),
                                           {.weight = line.bold() ? QFont::ExtraBold : QFont::Normal});
    auto* view = new KavroClippedText(line.text(), style, card);
    view->setColor(kInk);
    TextOptions options;
    options.maxLines = 1;
    // A line with any right-to-left letter reads right to left ("2x لاتيه" starts at the right).
    options.direction = std::any_of(line.text().cbegin(), line.text().cend(),
                                    [](QChar c) { return c.direction() == QChar::DirR || c.direction() == QChar::DirAL; })
                            ? Qt::RightToLeft
                            : Qt::LeftToRight;
    options.alignment = (line.centered() ? Qt::AlignHCenter : Qt::AlignLeading) | Qt::AlignVCenter;
    view->label().setOptions(options);
    view->label().setOverflow(ClippedLabel::Overflow::clip);
    view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    view->setFixedHeight(int(std::ceil(style.lineHeight())));
    column->addWidget(view);
    views_ << view;
  }
}

QSize KitchenChitPaper::sizeHint() const {
  return QSize(kMaxWidth, QWidget::sizeHint().height());
}

PrintPreviewFrame::PrintPreviewFrame(const QString& title, const QString& printLabel,
                                     std::function<void()> onPrint, QWidget* paper, QWidget* parent)
    : QWidget(parent) {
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
  bodyColumn->addWidget(paper, 0, Qt::AlignHCenter | Qt::AlignTop);
  bodyColumn->addStretch();
  scroll->setWidget(body);
  scroll->viewport()->setAutoFillBackground(false);
  column->addWidget(scroll, 1);

  column->addWidget(new KavroHairline(true, this));
  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(16, 16, 16, 16);
  footer->setSpacing(8);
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

ChitSheet::ChitSheet(const char* titleKey, const char* printKey, const QList<ChitLineView>& lines, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), titleKey_(titleKey), printKey_(printKey) {
  frame_ = new PrintPreviewFrame(QString(), QString(), [this] { print(); }, new KitchenChitPaper(lines), this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(frame_);
}

void ChitSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The texts need the core, which the sheet finds only once it sits under the container.
  if (!built_) ref_.rebuildNow();
}

void ChitSheet::rebuild() {
  built_ = true;
  frame_->setPrinting(printing());
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  frame_->setTexts(trKey(*core, QString::fromLatin1(titleKey_)), trKey(*core, QString::fromLatin1(printKey_)),
                   trKey(*core, QStringLiteral("order.done")));
}

KitchenChitSheet::KitchenChitSheet(CartLineChit chit, std::optional<QString> cartId, QString lineId, QWidget* parent)
    : ChitSheet("printing.chit_preview", "printing.chit", chit.lines(), parent),
      chit_(std::move(chit)),
      cartId_(std::move(cartId)),
      lineId_(std::move(lineId)) {
  setObjectName(QStringLiteral("kitchen-chit-sheet"));
}

bool KitchenChitSheet::printing() {
  return ref_.watch(chitPreviewProvider).printing;
}

void KitchenChitSheet::print() {
  launch(ref_.notifier(chitPreviewProvider).print(chit_, lineId_, cartId_), "chit preview print");
}

CartKitchenChitSheet::CartKitchenChitSheet(CartKitchenChit chit, std::optional<QString> cartId, QWidget* parent)
    : ChitSheet("printing.cart_chit_preview", "printing.cart_chit", chit.lines(), parent),
      chit_(std::move(chit)),
      cartId_(std::move(cartId)) {
  setObjectName(QStringLiteral("cart-kitchen-chit-sheet"));
}

bool CartKitchenChitSheet::printing() {
  return ref_.watch(cartChitPreviewProvider).printing;
}

void CartKitchenChitSheet::print() {
  launch(ref_.notifier(cartChitPreviewProvider).print(chit_, cartId_), "cart chit preview print");
}

QCoro::Task<> showKitchenChitSheet(QWidget* context, CartLineChit chit, std::optional<QString> cartId,
                                   QString lineId) {
  QCoro::Task<std::optional<bool>> shown = showKavroSheet<bool>(
      context,
      [chit = std::move(chit), cartId = std::move(cartId), lineId = std::move(lineId)] {
        return new KitchenChitSheet(chit, cartId, lineId);
      },
      SheetOptions{.size = SheetSize::large});
  co_await std::move(shown);
}

QCoro::Task<> showCartKitchenChitSheet(QWidget* context, CartKitchenChit chit, std::optional<QString> cartId) {
  QCoro::Task<std::optional<bool>> shown = showKavroSheet<bool>(
      context,
      [chit = std::move(chit), cartId = std::move(cartId)] { return new CartKitchenChitSheet(chit, cartId); },
      SheetOptions{.size = SheetSize::large});
  co_await std::move(shown);
}

}  // namespace kavro
