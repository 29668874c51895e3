#include "design_system/states.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/control_row.h"
#include "design_system/icons.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "design_system/vector_animation_view.h"
#include "toolkit/failure.h"
#include "toolkit/painted_control.h"

namespace kavro {
namespace {

constexpr int kColumnMaxWidth = 520;
constexpr int kColumnPadding = 24;
constexpr qreal kBadgeIcon = 44;
constexpr qreal kBadgePadding = 16;
constexpr qreal kButtonHeight = 56;
constexpr qreal kButtonPadding = 32;
constexpr qreal kButtonRadius = 12;

// A round badge: the icon at 44 on a disc 76 across.
// The 76-wide disc over a state's text.
QWidget* stateBadge(const QString& icon, KavroIconBadge::ColorRole color, KavroIconBadge::ColorRole background) {
  auto* badge = new KavroIconBadge(icon, int(kBadgeIcon + 2 * kBadgePadding), kBadgeIcon, background, color);
  badge->setObjectName(QStringLiteral("stateBadge"));
  return badge;
}

// The states' button: 56 high, `ink` with a radius of 12, the label in the title style, 32 of padding at
// both ends; it springs to 0.97 while pressed and gives the selection pulse at touch-down.
class StateButton : public PaintedControl {
 public:
  StateButton(const QString& label, const QString& icon, std::function<void()> onTap)
      : label_(this), icon_(icon) {
    setObjectName(QStringLiteral("stateButton"));
    label_.setText(label);
    label_.setStyle(KavroType::title());
    new TactileScale(this, true, 0.97);
    if (onTap) setOnTap([onTap = std::move(onTap)] { callReported(onTap, "state button"); });
    markAccessibleButton(this, label, true);
    setMinimumHeight(int(kButtonHeight));
    setMaximumHeight(int(kButtonHeight));
  }
  QString label() const { return label_.text(); }

  QSize sizeHint() const override {
    return QSize(qCeil(row().naturalWidth() + 2 * kButtonPadding), int(kButtonHeight));
  }
  QSize minimumSizeHint() const override { return QSize(int(2 * kButtonPadding), int(kButtonHeight)); }

 protected:
  void paintContent(QPainter& painter) override {
    const KavroColors& colors = KavroColors::of(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.ink);
    painter.drawRoundedRect(QRectF(rect()), kButtonRadius, kButtonRadius);
    row().paint(painter, this, QRectF(rect()).adjusted(kButtonPadding, 0, -kButtonPadding, 0), colors.onInk,
                false);
  }

 private:
  ControlRow row() const {
    ControlRow row;
    row.iconName = icon_;
    row.iconSize = 20;
    row.label = const_cast<ClippedLabel*>(&label_);
    row.gap = 8;
    return row;
  }

  ClippedLabel label_;
  QString icon_;
};

// Centred text that wraps, in a palette role of the theme it sits in.
class StateText : public KavroClippedText {
 public:
  StateText(const QString& text, const KavroTextStyle& style, QColor KavroColors::*role)
      : KavroClippedText(text, style), role_(role) {
    label().setOptions({.maxLines = 1000, .alignment = Qt::AlignHCenter | Qt::AlignTop});
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(KavroColors::of(this).*role_);
    label().paint(p, QRectF(rect()));
  }

 private:
  QColor KavroColors::*role_;
};

// Holds the column at most 520 wide, centred across and down; as tall as the column at least, so the
// scroll view around it scrolls rather than squeezing it. A change of the column's height is told to the
// state as well (`changed`), whose holder lays it out.
class CentredArea : public QWidget {
 public:
  CentredArea(QWidget* column, std::function<void()> changed) : column_(column), changed_(std::move(changed)) {
    column_->setParent(this);
    column_->installEventFilter(this);
  }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return columnHeight(columnWidth(width)); }
  QSize sizeHint() const override { return QSize(kColumnMaxWidth, heightForWidth(kColumnMaxWidth)); }
  QSize minimumSizeHint() const override { return QSize(0, heightForWidth(width())); }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == column_ && event->type() == QEvent::LayoutRequest) {
      updateGeometry();
      changed_();
      place();
    }
    return false;
  }

 private:
  int columnWidth(int width) const { return std::min(kColumnMaxWidth, width); }
  int columnHeight(int width) const {
    return column_->hasHeightForWidth() ? column_->heightForWidth(width) : column_->sizeHint().height();
  }
  void place() {
    const int w = columnWidth(width());
    const int h = columnHeight(w);
    column_->setGeometry((width() - w) / 2, std::max(0, (height() - h) / 2), w, h);
  }

  QWidget* column_;
  std::function<void()> changed_;
};

QVBoxLayout* columnLayout(QWidget* column) { return static_cast<QVBoxLayout*>(column->layout()); }

// The bar only where the column does not fit `state` at its full width: a bar taken while it was short
// would narrow the column, wrap it taller and so keep itself.
void fitBar(QScrollArea* scroll, const QWidget* state) {
  scroll->setVerticalScrollBarPolicy(state->height() >= state->heightForWidth(state->width()) ? Qt::ScrollBarAlwaysOff
                                                                                            : Qt::ScrollBarAsNeeded);
}

}  // namespace

StateView::StateView(QWidget* parent) : QWidget(parent) {
  // No layout of its own: the scroll view is placed by hand so that the state's height for a width is
  // the column's, not the scroll view's (which asks for little).
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("stateScroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);

  column_ = new QWidget;
  column_->setObjectName(QStringLiteral("stateColumn"));
  auto* layout = new QVBoxLayout(column_);
  layout->setContentsMargins(kColumnPadding, kColumnPadding, kColumnPadding, kColumnPadding);
  layout->setSpacing(0);
  // A column that grows or shrinks where the state keeps its size (a longer text in another language)
  // weighs the bar again.
  area_ = new CentredArea(column_, [this] {
    updateGeometry();
    fitBar(scroll_, this);
  });
  scroll_->setWidget(area_);
  // After setWidget, which turns filling on: the state shows on whatever surface holds it.
  area_->setAutoFillBackground(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

int StateView::heightForWidth(int width) const { return area_->heightForWidth(width); }
QSize StateView::sizeHint() const { return area_->sizeHint(); }
// Short of room it scrolls: it asks for no height of its own.
QSize StateView::minimumSizeHint() const { return QSize(0, 0); }

void StateView::add(QWidget* piece, Qt::Alignment alignment) { columnLayout(column_)->addWidget(piece, 0, alignment); }
void StateView::gap(int size) { columnLayout(column_)->addSpacing(size); }

void StateView::resizeEvent(QResizeEvent*) {
  fitBar(scroll_, this);
  scroll_->setGeometry(rect());
}

EmptyState::EmptyState(EmptyStateOptions options, QWidget* parent) : StateView(parent) {
  setObjectName(QStringLiteral("emptyState"));
  if (options.animation) {
    auto* view = new VectorAnimationView(*options.animation, options.animationSize);
    if (view->isLoaded()) {
      view->setSurface(options.surface);
      symbol_ = view;
    } else {
      delete view;
    }
  }
  if (!symbol_) symbol_ = stateBadge(options.icon, &KavroColors::textMuted, &KavroColors::surfaceSunken);
  add(symbol_);
  gap(12);
  title_ = new StateText(options.title, KavroType::title(), &KavroColors::textSecondary);
  add(title_, {});
  if (options.message) {
    gap(4);
    message_ = new StateText(*options.message, KavroType::bodySm(), &KavroColors::textMuted);
    add(message_, {});
  }
  if (options.actionLabel) {
    gap(24);
    action_ = new StateButton(*options.actionLabel, QString(), std::move(options.onAction));
    action_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    add(action_, {});
  }
}

ErrorState::ErrorState(const QString& message, std::function<void()> onRetry, const QString& retryLabel,
                       QWidget* parent)
    : StateView(parent) {
  setObjectName(QStringLiteral("errorState"));
  symbol_ = stateBadge(QStringLiteral("exclamationmark.triangle"), &KavroColors::danger,
                           &KavroColors::dangerSoft);
  add(symbol_);
  gap(12);
  message_ = new StateText(message, KavroType::body(), &KavroColors::text);
  add(message_, {});
  gap(24);
  retry_ = new StateButton(retryLabel, QStringLiteral("arrow.clockwise"), std::move(onRetry));
  retry_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  add(retry_);
}

}  // namespace kavro
