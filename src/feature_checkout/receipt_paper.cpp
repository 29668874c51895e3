/*
 * Draws a receipt and a kitchen chit as white paper on screen, each a column of small widgets on a
 * rounded card. The receipt starts as an empty column with its data stored. Its first show under a
 * container runs build through ref_, which clears the column and adds head, store, order, delivery
 * or customer, lines, money and foot, using the core for words and settings and the checkout rules
 * for rows. Reading the texts back walks that same column, so it depends on the widget types and
 * object names that building gives. The chit needs no core and is filled in its constructor.
 */
#include "feature_checkout/receipt_paper.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app_core/core_access.h"
#include "core_bridge/generated/api/device.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/clipped_text.h"
#include "design_system/format.h"
#include "design_system/kavro_fonts.h"
#include "design_system/tokens/kavro_type.h"
#include "records/checkout_rules.h"
#include "toolkit/empty_layout.h"
#include "toolkit/bidi_text.h"

namespace kavro {

namespace {

// Paper looks like paper whatever the theme.
const QColor kPaper(0xFFFFFFFF);
// Used for both the card's outline and the rules between sections, so a change here moves both.
const QColor kPaperEdge(0xFFCCCCCC);
const QColor kInk(0xFF1A1A1A);
const QColor kMuted(0xFF6B6B6B);
const QColor kVoided(0xFFB71C1C);
constexpr qreal kPaperRadius = 10;
// An upper bound, not a size: build narrows it to the card's inner width, and the logo keeps its
// proportions inside it.
constexpr QSize kLogoBox(480, 135);
constexpr int kStubWidth = 270;

// The receipt's type: the shipped mono face, whose figures are tabular by design.
KavroTextStyle mono(qreal size, QFont::Weight weight) {
  // Starts from the small body style, so whatever isn't set below still comes from there.
  KavroTextStyle style = KavroType::bodySm();
  style.font = KavroFonts::monoFont(size, weight);
  style.size = size;
  style.letterSpacing = 0;
  return style;
}

// The start of a line on this paper, whichever way the text itself reads.
Qt::Alignment startOf(const QWidget* paper) {
  // AlignAbsolute marks the side as already resolved. Without it, the AlignRight chosen for a
  // right-to-left paper could be mirrored back to the left.
  return Qt::AlignAbsolute | (paper->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

// One text of the paper, wrapping onto as many lines as it needs.
KavroClippedText* paperText(const QString& text, qreal size, QFont::Weight weight, Qt::Alignment align,
                            const QColor& color, QWidget* parent) {
  auto* view = new KavroClippedText(text, mono(size, weight), parent);
  view->setColor(color);
  TextOptions options;
  // A cap on the wrapping: a text needing more than twenty lines doesn't show in full.
  options.maxLines = 20;
  // Each text reads in its own direction; the start is its own.
  options.alignment = align | Qt::AlignTop;
  view->label().setOptions(options);
  // The text's own width has no say in the layout, so a long text wraps at the paper's width
  // instead of pushing the paper wider.
  view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return view;
}

// A full-width grey line with a pixel of room above and below.
class PaperRule : public QWidget {
 public:
  explicit PaperRule(QWidget* parent) : QWidget(parent) { setFixedHeight(3); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(0, 1, width(), 1), kPaperEdge);
  }
};

// A label taking the room left and its value after a 12 gap, both at the top; the value always reads
// left to right.
class PaperRow : public QWidget {
 public:
  // text_ starts as the label and gains the value below, so a row with label A and value 5.00
  // reads back as "A | 5.00" in ReceiptPaper::texts().
  PaperRow(const checkout::ReceiptRow& row, QWidget* parent) : QWidget(parent), text_(row.label) {
    if (!row.key.isEmpty()) setObjectName(row.key);
    const qreal size = row.strong ? 15 : 14;
    const QColor color = row.muted ? kMuted : kInk;
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(paperText(row.label, size, row.strong ? QFont::Bold : QFont::Normal, startOf(parent), color, this),
                    1, Qt::AlignTop);
    // With no value there is no second widget: the label has the whole width and text_ gets no
    // separator.
    if (!row.value.isEmpty()) {
      auto* value = new KavroClippedText(row.value, mono(size, row.strong ? QFont::Bold : QFont::Medium), this);
      value->setColor(color);
      TextOptions options;
      options.direction = Qt::LeftToRight;
      options.alignment = Qt::AlignRight | Qt::AlignTop;
      value->label().setOptions(options);
      // The value keeps its full width and the label, the only stretching item, gives way and
      // wraps. On a right-to-left paper the box layout mirrors, which puts the value at the left.
      value->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
      line->addWidget(value, 0, Qt::AlignTop);
      text_ += QStringLiteral(" | ") + row.value;
    }
  }
  const QString& text() const { return text_; }

 private:
  QString text_;
};

// The order number in a box with a 2-wide ink border.
class NumberBox : public QWidget {
 public:
  NumberBox(const QString& number, QWidget* parent) : QWidget(parent) {
    // ReceiptPaper::texts() finds the number through this name, so the two must change together.
    setObjectName(QStringLiteral("receipt-number"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(18, 6, 18, 6);
    auto* text = new KavroClippedText(number, mono(30, QFont::ExtraBold), this);
    text->setColor(kInk);
    TextOptions options;
    options.direction = Qt::LeftToRight;
    options.alignment = Qt::AlignCenter;
    text->label().setOptions(options);
    line->addWidget(text);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QPen(kInk, 2));
    // A pen is centred on its path, so a 2-wide border needs an inset of 1. In a box 100 wide the
    // path runs from 1 to 99 and the ink covers exactly 0 to 100.
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
};

// An image drawn at its own size (already scaled), centred.
class PaperImage : public QWidget {
 public:
  PaperImage(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
    // The size is in logical pixels: an image 540 pixels wide with a device pixel ratio of 2 makes
    // a widget 270 wide.
    setFixedSize(image_.deviceIndependentSize().toSize());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), image_);
  }

 private:
  QImage image_;
};

// The box is in logical pixels. At a ratio of 2, a 270-wide box allows 540 real pixels, and
// tagging the result with the ratio makes it show as 270 again, with the finer detail kept.
QImage scaledFor(const QImage& image, QSize box, qreal dpr) {
  QImage scaled = image.scaled(box * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  scaled.setDevicePixelRatio(dpr);
  return scaled;
}

}  // namespace

// --- the card ----------------------------------------------------------------------------------------

PaperCard::PaperCard(QWidget* parent) : QWidget(parent) { setMaximumWidth(kMaxWidth); }

// The wrapping texts report no width of their own, so the card asks for its full width itself.
// Only the height comes from the contents.
QSize PaperCard::sizeHint() const { return QSize(kMaxWidth, QWidget::sizeHint().height()); }

void PaperCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kPaperEdge, 1));
  p.setBrush(kPaper);
  // The half-pixel inset puts the 1-wide outline on whole pixels, where antialiasing would
  // otherwise smear it over two.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPaperRadius, kPaperRadius);
}

// Gives the logo as a one-colour ink image fitted to the box, or nothing when the path is absent,
// blank, not a local file or not a readable image. The caller then leaves the logo out.
std::optional<QImage> receiptLogo(const std::optional<QString>& path, QSize box) {
  if (!path || path->trimmed().isEmpty()) return std::nullopt;
  // Only a file of this device: "https://…" or "file:…" is no path.
  if (!QUrl(*path).scheme().isEmpty() || !QFileInfo(*path).isFile()) return std::nullopt;
  QImage image(*path);
  if (image.isNull()) return std::nullopt;
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  {
    // The inner block ends the painter before the image is used again for scaling.
    QPainter p(&image);
    // SourceIn keeps the fill only as far as the image is opaque: a half-transparent pixel becomes
    // half-transparent ink. The logo's own colours play no part, just its alpha.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), kInk);
  }
  // Scales up as well as down: in a 480 by 135 box, both a 1000 by 500 and a 100 by 50 logo come
  // out 270 by 135.
  return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// --- the receipt -------------------------------------------------------------------------------------

ReceiptPaper::ReceiptPaper(ReceiptView receipt, QString storeName, QString currency, std::optional<QString> logoPath,
                           QWidget* parent)
    : PaperCard(parent),
      ref_(this, [this] { build(); }),
      receipt_(std::move(receipt)),
      storeName_(std::move(storeName)),
      currency_(std::move(currency)),
      logoPath_(std::move(logoPath)) {
  setObjectName(QStringLiteral("receipt-paper"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(6);
}

// built_ keeps a later hide and show from building again. A show outside a container leaves it
// false, so the next show tries once more.
void ReceiptPaper::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The texts need the core, which the paper finds only once it sits under the container.
  if (!built_ && containerFor(this)) ref_.rebuildNow();
}

// Can run repeatedly: it starts from an emptied column and takes everything from the stored
// fields, so no run depends on the one before.
void ReceiptPaper::build() {
  built_ = true;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const ReceiptView& r = receipt_;
  const auto tr = [&core](const QString& key) { return trKey(*core, key); };
  // Amounts are in minor units and always use the "en" format, whatever language the labels are
  // in.
  const auto money = [this](qint64 minor) { return Money::format(minor, currency_, u"en"); };

  // Valid because the constructor installs a QVBoxLayout; another layout type there would break
  // this cast.
  auto* column = static_cast<QVBoxLayout*>(layout());
  emptyLayout(column, Emptying::deleteNow);
  // The old logo widget went with the column's contents, and this run may add none, so the pointer
  // must not keep its address.
  logo_ = nullptr;
  const auto text = [&](const QString& t, qreal size, QFont::Weight weight, Qt::Alignment align,
                        const QColor& color = kInk) {
    column->addWidget(paperText(t, size, weight, align, color, this));
  };
  const Qt::Alignment start = startOf(this);
  const auto rule = [&] { column->addWidget(new PaperRule(this)); };
  const auto row = [&](const checkout::ReceiptRow& row) { column->addWidget(new PaperRow(row, this)); };
  // An absent value adds no row. A value that is present but empty still adds one, showing the
  // label alone.
  const auto fieldRow = [&](const char* key, const std::optional<QString>& value) {
    if (value) row({.label = tr(QString::fromLatin1(key)), .value = *value, .key = QString()});
  };
  // A phone or a reference reads left to right whatever the paper's direction.
  const auto unitRow = [&](const char* key, const std::optional<QString>& value) {
    fieldRow(key, value ? std::optional<QString>(bidi::ltr(*value)) : std::nullopt);
  };

  // Head.
  if (r.voided())
    text(QStringLiteral("*** ") + tr(QStringLiteral("receipt.voided")) + QStringLiteral(" ***"), 15, QFont::Bold,
         Qt::AlignHCenter, kVoided);
  // The width left inside the card's padding at its widest; a logo wider than this would run over
  // the padding.
  const int room = kMaxWidth - 2 * kPadding;
  if (const std::optional<QImage> logo =
          receiptLogo(logoPath_, QSize(std::min(kLogoBox.width(), room), kLogoBox.height()))) {
    logo_ = new PaperImage(*logo, this);
    logo_->setObjectName(QStringLiteral("receipt-logo"));
    column->addWidget(logo_, 0, Qt::AlignHCenter);
  }
  rule();

  // Store.
  text(storeName_.trimmed().isEmpty() ? QStringLiteral("KAVRO") : storeName_.toUpper(), 14, QFont::Bold,
       Qt::AlignHCenter);
  if (r.delivery() && r.deliveryMode()) {
    const QString kind = *r.deliveryMode() == DeliveryMode::inMall ? tr(QStringLiteral("delivery.in_mall"))
                                                                     : tr(QStringLiteral("receipt.delivery"));
    text(QStringLiteral("— ") + kind.toUpper() + QStringLiteral(" —"), 13, QFont::Normal, Qt::AlignHCenter, kMuted);
  }
  rule();

  // Order.
  text(tr(QStringLiteral("receipt.order")).toUpper(), 13, QFont::Bold, Qt::AlignHCenter);
  // The alignment keeps the box at its own size; without it the column would stretch the border
  // across the paper.
  column->addWidget(new NumberBox(checkout::receiptNumberText(r), this), 0, Qt::AlignHCenter);
  text(core->formatTime(r.createdAt(), TimeStyle::receipt), 13, QFont::Bold, Qt::AlignHCenter);
  if (r.reference())
    text(tr(QStringLiteral("receipt.ref")) + QLatin1Char(' ') + bidi::ltr(*r.reference()), 13, QFont::Bold, Qt::AlignHCenter);
  rule();

  // Delivery.
  if (r.delivery()) {
    fieldRow("receipt.customer", r.customerName());
    unitRow("receipt.phone", r.customerPhone());
    if (r.deliveryAddress())
      text(tr(QStringLiteral("receipt.address")) + QLatin1Char(' ') + *r.deliveryAddress(), 14, QFont::Normal,
           start);
    fieldRow("receipt.zone", r.deliveryZone());
    unitRow("receipt.delivery_ref", r.deliveryRef());
    fieldRow("receipt.payment_hint", r.paymentHint());
    if (r.deliveryNotes() && !r.deliveryNotes()->trimmed().isEmpty())
      text(tr(QStringLiteral("receipt.notes")) + QLatin1Char(' ') + *r.deliveryNotes(), 14, QFont::Normal,
           start);
    rule();
  } else if (r.customerName() && !r.customerName()->trimmed().isEmpty()) {
    // The rule below belongs to this block, so a sale with no customer name doesn't get two rules
    // in a row.
    fieldRow("receipt.customer", r.customerName()->trimmed());
    rule();
  }

  // Lines.
  const QString noteLabel = tr(QStringLiteral("receipt.notes"));
  // One receipt line can give several rows, and they stay together in the order lineRows returns
  // them.
  for (const ReceiptLineView& line : r.lines())
    for (const checkout::ReceiptRow& lineRow : checkout::lineRows(line, noteLabel, money)) row(lineRow);
  if (r.orderNotes())
    text(noteLabel + QLatin1Char(' ') + *r.orderNotes(), 14, QFont::Normal, start);
  rule();

  // Money.
  for (const checkout::ReceiptRow& moneyRow : checkout::moneyRows(r, tr, money)) row(moneyRow);
  rule();

  // Foot.
  text(checkout::saleMethodLabel(r, tr).toUpper(), 14, QFont::Bold, Qt::AlignHCenter);
  text(core->receiptFooter(), 14, QFont::Bold, Qt::AlignHCenter);
  const DeviceConfigView device = core->deviceConfig();
  if (device.receiptStub()) {
    column->addSpacing(8);
    // The height of 1000 is a loose bound: the width of 270 decides unless the picture is over
    // about 3.7 times as tall as wide. The pixels are made for the screen's ratio at build time
    // and stay so until the next build.
    auto* stub = new PaperImage(scaledFor(QImage(QStringLiteral(":/checkout/receipt-chit.png")),
                                          QSize(kStubWidth, 1000), devicePixelRatioF()),
                                this);
    stub->setObjectName(QStringLiteral("receipt-stub"));
    stub->setAccessibleName(tr(QStringLiteral("receipt.powered_by")) + QStringLiteral(" kavro"));
    column->addWidget(stub, 0, Qt::AlignHCenter);
    // Nested on purpose of the layout: this setting has an effect only while the stub is on too.
    if (device.receiptGetKavro()) {
      // The download block without its code and address: the product names no page for them yet.
      column->addSpacing(12);
      // Both sentences are fixed and bypass tr, so they appear together whatever the language of
      // the other texts.
      text(QStringLiteral("One system for the whole café"), 15, QFont::Bold, Qt::AlignHCenter);
      text(QStringLiteral("سيستم واحد للمكان كله"), 15, QFont::Bold, Qt::AlignHCenter);
    }
  }
  // The new contents change the height that sizeHint reports, so the parent layout has to ask
  // again.
  updateGeometry();
}

// Reads the column from top to bottom; before the first build the list is empty. The order of the
// tests matters: rows can carry an object name, and so does the number box, so both come before
// the branch that prints a bare name such as "[receipt-logo]". Spacings have no widget and are
// skipped.
QStringList ReceiptPaper::texts() const {
  QStringList out;
  for (int i = 0; i < layout()->count(); ++i) {
    QWidget* w = layout()->itemAt(i)->widget();
    if (auto* row = dynamic_cast<PaperRow*>(w)) {
      out << row->text();
    } else if (auto* text = dynamic_cast<KavroClippedText*>(w)) {
      out << text->label().text();
    } else if (w && w->objectName() == QLatin1String("receipt-number")) {
      out << w->findChild<KavroClippedText*>()->label().text();
    } else if (w && !w->objectName().isEmpty()) {
      out << QLatin1Char('[') + w->objectName() + QLatin1Char(']');
    } else if (dynamic_cast<PaperRule*>(w)) {
      out << QStringLiteral("---");
    }
  }
  return out;
}

// --- the chit ----------------------------------------------------------------------------------------

KitchenChitPaper::KitchenChitPaper(QList<ChitLineView> lines, QWidget* parent) : PaperCard(parent) {
  setObjectName(QStringLiteral("kitchen-chit-paper"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(4);
  for (const ChitLineView& line : lines) {
    const KavroTextStyle style = styleWith(line.large() ? KavroType::h3() : KavroType::bodySm(),
                                           {.weight = line.bold() ? QFont::ExtraBold : QFont::Normal});
    auto* view = new KavroClippedText(line.text(), style, this);
    view->setColor(kInk);
    TextOptions options;
    // Each chit line stays on one line, and what doesn't fit is cut off.
    options.maxLines = 1;
    // A line with any right-to-left letter reads right to left ("2x لاتيه" starts at the right).
    options.direction = std::any_of(line.text().cbegin(), line.text().cend(),
                                    [](QChar c) { return c.direction() == QChar::DirR || c.direction() == QChar::DirAL; })
                            ? Qt::RightToLeft
                            : Qt::LeftToRight;
    // AlignLeading follows the direction set above, so a line that isn't centred starts at the
    // right when it reads right to left.
    options.alignment = (line.centered() ? Qt::AlignHCenter : Qt::AlignLeading) | Qt::AlignVCenter;
    view->label().setOptions(options);
    view->label().setOverflow(ClippedLabel::Overflow::clip);
    view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Rounded up so that a fractional line height doesn't trim the glyphs: 18.2 gives 19.
    view->setFixedHeight(int(std::ceil(style.lineHeight())));
    column->addWidget(view);
    // Kept in the order of the given lines; the widgets themselves belong to this card as their
    // parent.
    views_ << view;
  }
}

}  // namespace kavro
