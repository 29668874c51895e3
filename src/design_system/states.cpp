#include "design_system/states.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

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
// scroll view around it scrolls rather than squeezing it.
class CentredArea : public QWidget {
 public:
  explicit CentredArea(QWidget* column) : column_(column) {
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
};

// The column's pieces top to bottom, centred, in a scroll view that fills the owner.
class StateColumn {
 public:
  explicit StateColumn(QWidget* owner) {
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("stateScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    column_ = new QWidget;
    column_->setObjectName(QStringLiteral("stateColumn"));
    layout_ = new QVBoxLayout(column_);
    layout_->setContentsMargins(kColumnPadding, kColumnPadding, kColumnPadding, kColumnPadding);
    layout_->setSpacing(0);
    auto* area = new CentredArea(column_);
    scroll->setWidget(area);
    // After setWidget, which turns filling on: the state shows on whatever surface holds it.
    area->setAutoFillBackground(false);
  }

  QWidget* column() const { return column_; }
  void add(QWidget* piece, Qt::Alignment alignment = Qt::AlignHCenter) {
    layout_->addWidget(piece, 0, alignment);
  }
  void gap(int size) { layout_->addSpacing(size); }

 private:
  QWidget* column_;
  QVBoxLayout* layout_;
};

}  // namespace

EmptyState::EmptyState(EmptyStateOptions options, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("emptyState"));
  StateColumn column(this);
  column_ = column.column();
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
  column.add(symbol_);
  column.gap(12);
  title_ = new StateText(options.title, KavroType::title(), &KavroColors::textSecondary);
  column.add(title_, {});
  if (options.message) {
    column.gap(4);
    message_ = new StateText(*options.message, KavroType::bodySm(), &KavroColors::textMuted);
    column.add(message_, {});
  }
  if (options.actionLabel) {
    column.gap(24);
    action_ = new StateButton(*options.actionLabel, QString(), std::move(options.onAction));
    action_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column.add(action_, {});
  }
}

ErrorState::ErrorState(const QString& message, std::function<void()> onRetry, const QString& retryLabel,
                       QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("errorState"));
  StateColumn column(this);
  column_ = column.column();
  symbol_ = stateBadge(QStringLiteral("exclamationmark.triangle"), &KavroColors::danger,
                           &KavroColors::dangerSoft);
  column.add(symbol_);
  column.gap(12);
  message_ = new StateText(message, KavroType::body(), &KavroColors::text);
  column.add(message_, {});
  column.gap(24);
  retry_ = new StateButton(retryLabel, QStringLiteral("arrow.clockwise"), std::move(onRetry));
  retry_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  column.add(retry_);
}

}  // namespace kavro
