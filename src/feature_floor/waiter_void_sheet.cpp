/*
 * Asks why a ticket or a line is voided and closes with the answer as one result. A tapped row
 * only stores its key in a provider entry that belongs to this sheet; rebuild watches that entry
 * and moves the radio mark. The note lives in its own text controller and is read only when the
 * result is made. Confirm closes with the result, while cancel and the close mark close without
 * one, and showWaiterVoidSheet hands either outcome to its caller.
 */
#include "feature_floor/waiter_void_sheet.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <atomic>

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "design_system/control_row.h"
#include "design_system/field.h"
#include "design_system/icons.h"
#include "design_system/sheet.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "feature_floor/bill_scroll.h"
#include "records/floor_rules.h"
#include "state/wiring.h"
#include "toolkit/direction.h"
#include "toolkit/text_painter.h"
#include "toolkit/bidi_text.h"

namespace kavro {

// Each key serves three ends: it is stored as the choice, translated for the row's label, and put
// after "void." in the row's object name. Renaming one touches all three.
const QStringList& voidReasonKeys() {
  static const QStringList keys{QStringLiteral("void.reason_mistake"), QStringLiteral("void.reason_customer"),
                                QStringLiteral("void.reason_quality"), QStringLiteral("void.reason_other")};
  return keys;
}

VoidSheetKey VoidSheetKey::make() {
  // Serials start at 1, so a default key with serial 0 is never handed out; the atomic keeps two
  // calls from getting the same number.
  static std::atomic<quint64> next{1};
  return VoidSheetKey{next++};
}

NotifierFamily<VoidReasonNotifier, VoidSheetKey> voidReasonProvider(
    [](const VoidSheetKey&) { return std::make_unique<VoidReasonNotifier>(); }, Lifetime::autoDispose);

// ---- a reason row ------------------------------------------------------------------------------------

namespace {

constexpr qreal kRowHeight = 52;
constexpr qreal kMark = 22;

// Closes without a value, so the waiting caller gets no result, as with cancel.
class CloseMark : public PaintedControl {
 public:
  explicit CloseMark(QWidget* parent) : PaintedControl(parent) {
    setObjectName(QStringLiteral("void.close"));
    setFixedSize(32, 32);
    new TactileScale(this, true);
    setOnTap([this] { KavroSheet::close(this); });
    markAccessibleButton(this, QString(), true);
  }

 protected:
  void paintContent(QPainter& p) override {
    p.setRenderHint(QPainter::Antialiasing);
    paintIconFor(this, p, QRectF(7, 7, 18, 18), u"xmark", KavroColors::of(this).textMuted);
  }
};

}  // namespace

VoidReasonRow::VoidReasonRow(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent)
    : PaintedControl(parent), label_(label), selected_(selected) {
  tactile_ = new TactileScale(this, true, 0.99);
  setOnTap(std::move(onTap));
  setMinimumHeight(int(kRowHeight));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  markAccessibleButton(this, label_, true, selected_);
}

// Rebuild calls this for every row on every change. Leaving early on an equal value means that
// moving the choice from the first row to the second repaints two rows, not four.
void VoidReasonRow::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  markAccessibleButton(this, label_, true, selected_);
  update();
}

void VoidReasonRow::setLabel(const QString& label) {
  if (label == label_) return;
  label_ = label;
  // The accessible name is a copy of the label, so it has to be set again with each new text or
  // state.
  markAccessibleButton(this, label_, true, selected_);
  update();
}

QSize VoidReasonRow::sizeHint() const { return QSize(320, int(kRowHeight)); }

void VoidReasonRow::paintContent(QPainter& p) {
  const KavroColors& colors = KavroColors::of(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A pen one pixel wide is centred on its path; the half-pixel inset keeps the border inside the
  // widget and on whole pixels.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor border = selected_ ? colors.accent : colors.line;
  if (selected_) border.setAlphaF(0.4);
  QColor fill = colors.surface;
  if (selected_) {
    fill = colors.accent;
    fill.setAlphaF(0.08);
  }
  p.setPen(QPen(border, 1));
  p.setBrush(fill);
  p.drawRoundedRect(box, 10, 10);
  // Centred in the height: at 52 the mark of 22 starts at y = 15. The rectangle is given for
  // left-to-right and mirrored for the other direction.
  const QRectF mark = mirrorRect(this, QRectF(14, (height() - kMark) / 2, kMark, kMark));
  paintIconFor(this, p, mark, selected_ ? u"largecircle.fill.circle" : u"circle",
               selected_ ? colors.accent : colors.textMuted);
  const KavroTextStyle style =
      styleWith(KavroType::body(), {.weight = selected_ ? QFont::Bold : QFont::Medium});
  TextOptions options;
  options.direction = layoutDirection();
  // The text starts after the margin, the mark and a gap: 14 + 22 + 12 = 48. In a row 320 wide
  // that leaves 320 - 48 - 14 = 258 for the label.
  const qreal x = 14 + kMark + 12;
  p.setPen(colors.text);
  TextPainter::paint(p, mirrorRect(this, QRectF(x, 0, width() - x - 14, height())), label_, style, options);
}

// ---- the sheet ---------------------------------------------------------------------------------------

WaiterVoidSheet::WaiterVoidSheet(TicketView ticket, std::optional<QString> lineLabel, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      ticket_(std::move(ticket)),
      lineLabel_(std::move(lineLabel)),
      key_(VoidSheetKey::make()),
      noteText_(new KavroTextController(QString(), this)) {
  setObjectName(QStringLiteral("void-sheet"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  body_ = new QWidget;
  QWidget* body = body_;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(24, 20, 24, 24);
  column->setSpacing(12);

  auto* headingRow = new QHBoxLayout;
  auto* heading = new KavroClippedText(QString(), KavroType::h2(), body);
  heading->setObjectName(QStringLiteral("void.heading"));
  headingRow->addWidget(heading, 1);
  headingRow->addWidget(new CloseMark(body), 0, Qt::AlignTop);
  column->addLayout(headingRow);

  // Set once and not in rebuild, since the ticket and the line label stay the same for the sheet's
  // life. With neither a reference nor a label the line is hidden.
  auto* context = new KavroClippedText(contextText(), KavroType::bodySm(), body);
  context->setObjectName(QStringLiteral("void.context"));
  const KavroColors& colors = KavroColors::of(this);
  context->setColor(lineLabel_ ? colors.text : colors.textSecondary);
  context->setVisible(!contextText().isEmpty());
  column->addWidget(context);

  auto* reasonLabel = new KavroClippedText(QString(), styleWith(KavroType::label(), {.weight = QFont::Bold}), body);
  reasonLabel->setColor(colors.textMuted);
  column->addWidget(reasonLabel);
  for (const QString& key : voidReasonKeys()) {
    // The tap does not mark the row itself: the changed provider entry leads to rebuild, which
    // sets all rows from the one stored key, so two can't be marked together.
    auto* row = new VoidReasonRow(QString(), false, [this, key] { ref_.notifier(voidReasonProvider(key_)).choose(key); },
                                  body);
    row->setObjectName(QStringLiteral("void.") + key);
    rows_ << row;
    column->addWidget(row);
  }
  note_ = new KavroField(noteText_, {.kind = KavroFieldKind::note, .icon = QStringLiteral("note.text")}, body);
  note_->setObjectName(QStringLiteral("void.note"));
  column->addWidget(note_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  auto* cancel = new KavroButton(QString(), [this] { KavroSheet::close(this); }, KavroButtonVariant::outline,
                                 KavroButtonSize::regular, body);
  cancel->setObjectName(QStringLiteral("void.cancel"));
  auto* confirmButton =
      new KavroButton(QString(), [this] { confirm(); }, KavroButtonVariant::danger, KavroButtonSize::regular, body);
  confirmButton->setObjectName(QStringLiteral("void.confirm"));
  confirmButton->setIcon(QStringLiteral("trash"));
  buttons->addWidget(cancel, 1);
  buttons->addWidget(confirmButton, 1);
  column->addLayout(buttons);
  column->addStretch(1);
  outer->addWidget(bill::scrollOf(body));
  // Rebuild reads this list by position and casts without a check: 0 and 1 must be clipped texts,
  // 2 the cancel button and 3 the confirm button. Change the order or the types in both places.
  texts_ = {heading, reasonLabel, cancel, confirmButton};
  // Headings, labels and hint are still empty here; the first rebuild fills them once the sheet is
  // placed.
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

WaiterVoidSheet::~WaiterVoidSheet() = default;

// The sheet hugs the column; the scroll takes over only when the screen is shorter.
int WaiterVoidSheet::heightForWidth(int width) const {
  // Measures the column inside the scroll, because a scroll area's own size hint does not stand
  // for the full height of its content.
  QLayout* column = body_->layout();
  return column->hasHeightForWidth() ? column->heightForWidth(width) : column->sizeHint().height();
}

QSize WaiterVoidSheet::sizeHint() const { return body_->layout()->sizeHint(); }

QString WaiterVoidSheet::contextText() const {
  QStringList parts;
  // The reference is marked left-to-right so that it keeps its reading order inside right-to-left
  // text. Reference "A12" with line "Soup" reads "A12 · Soup"; a missing part leaves no stray
  // separator.
  if (ticket_.ref() && !ticket_.ref()->isEmpty()) parts << bidi::ltr(*ticket_.ref());
  if (lineLabel_) parts << *lineLabel_;
  return parts.join(QStringLiteral(" · "));
}

void WaiterVoidSheet::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const std::optional<QString> chosen = ref_.watch(voidReasonProvider(key_));
  static_cast<KavroClippedText*>(texts_[0])->setText(trKey(*core, QStringLiteral("void.title")));
  static_cast<KavroClippedText*>(texts_[1])->setText(trKey(*core, QStringLiteral("void.reason")));
  static_cast<KavroButton*>(texts_[2])->setLabel(trKey(*core, QStringLiteral("void.cancel")));
  static_cast<KavroButton*>(texts_[3])->setLabel(trKey(*core, QStringLiteral("void.confirm")));
  note_->setHint(trKey(*core, QStringLiteral("void.note")));
  // Rows were added in the order of the keys, so index i means the same reason in both lists.
  // Before the first tap `chosen` is empty and equals no key, which leaves all rows unmarked.
  for (int i = 0; i < rows_.size(); ++i) {
    rows_[i]->setLabel(trKey(*core, voidReasonKeys()[i]));
    rows_[i]->setSelected(chosen == voidReasonKeys()[i]);
  }
}

VoidTicketResult WaiterVoidSheet::result() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // Read, not watched: this is a single look at the moment of closing and needs no later rebuild.
  const std::optional<QString> chosen = ref_.read(voidReasonProvider(key_));
  // The reason's text in the language of this moment, not the key.
  std::optional<QString> reasonText;
  if (chosen) reasonText = trKey(*core, *chosen);
  return VoidTicketResult{floor::voidReason(reasonText, noteText_->text())};
}

// The result is complete before close is called, while the note and the reason entry are still
// there to be read.
void WaiterVoidSheet::confirm() { KavroSheet::close(this, result()); }

QCoro::Task<std::optional<VoidTicketResult>> showWaiterVoidSheet(QWidget* context, TicketView ticket,
                                                                 std::optional<QString> lineLabel) {
  // The builder holds its own copies of the ticket and the label, so it does not depend on this
  // function's parameters when it runs.
  SheetBuilder build = [ticket, lineLabel]() -> QWidget* { return new WaiterVoidSheet(ticket, lineLabel); };
  const SheetOptions options{.size = SheetSize::hug, .maxWidth = 540};
  co_return co_await showKavroSheet<VoidTicketResult>(context, std::move(build), options);
}

}  // namespace kavro
