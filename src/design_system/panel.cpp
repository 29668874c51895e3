/*
 * Shows sheets as pages inside a side panel. The host's preparePage() clears the open panel pages
 * unless the call comes from one of them, then returns a route carrying the current title, the
 * content builder and the tone. The route builds the page and, as its transition runs, places and
 * fades the view. The page stacks the back row, a hairline and the content; its back row and the
 * Escape key both end in dismissWith(), which pops the route or removes it.
 */
#include "design_system/panel.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/control_row.h"
#include "design_system/glyphs.h"
#include "design_system/responsive.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/tokens/motion.h"
#include "toolkit/curves.h"
#include "toolkit/direction.h"
#include "toolkit/failure.h"
#include "toolkit/media.h"
#include "toolkit/painted_control.h"

namespace kavro {
namespace {

// A page rises this share of its height to rest as it comes in.
constexpr double kRise = 0.02;

// The back row: a chevron and the title, one accessible button. Pressed, it shows a soft ink fill
// instead of shrinking.
class PanelBackRow final : public PaintedControl {
 public:
  static constexpr int kMinHeight = 44;
  static constexpr qreal kPadding = 12;
  static constexpr qreal kGap = 4;
  static constexpr qreal kGlyphSize = 20;

  PanelBackRow(const QString& title, std::function<void()> onTap, QWidget* parent)
      : PaintedControl(parent), label_(this) {
    setObjectName(QStringLiteral("panel-back"));
    setPressedScale(1.0);
    setMinimumHeight(kMinHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    label_.setText(title);
    label_.setStyle(KavroType::title());
    TextOptions options;
    options.maxLines = 1;
    options.alignment = Qt::AlignLeading | Qt::AlignVCenter;
    label_.setOptions(options);
    markAccessibleButton(this, title, true);
    setOnTap(std::move(onTap));
  }

  // The text is measured at a width no ordinary title reaches, then rounded up and held to at
  // least 44: a height of 30.2 gives 44, one of 50.2 gives 51. The width is 0 because the row
  // expands to fill its parent.
  QSize sizeHint() const override {
    const qreal text = label_.measure(1e6).size.height();
    return QSize(0, std::max(kMinHeight, int(std::ceil(text))));
  }

 protected:
  // Positions are worked out left to right and mirrored at the end. In a row 300 wide the inner
  // area runs from 12 to 288, the glyph from 12 to 32, and the text starts at 36 with 252 left for
  // it.
  void paintContent(QPainter& p) override {
    const KavroColors& c = KavroColors::of(this);
    if (pressable().isPressed()) p.fillRect(rect(), c.inkSoft);
    const QRectF inner = QRectF(rect()).adjusted(kPadding, 0, -kPadding, 0);
    const QRectF glyph(inner.left(), inner.center().y() - kGlyphSize / 2, kGlyphSize, kGlyphSize);
    paintGlyphFor(this, p, mirrorRect(this, glyph), KavroGlyph::chevronBack, c.ink, false);
    const qreal textLeft = glyph.right() + kGap;
    TextOptions options = label_.options();
    options.direction = layoutDirection();
    label_.setOptions(options);
    p.setPen(c.ink);
    label_.paint(p,
                 mirrorRect(this, QRectF(textLeft, inner.top(), inner.right() - textLeft, inner.height())));
  }
  void pressChanged(bool down) override {
    PaintedControl::pressChanged(down);
    update();
  }

 private:
  ClippedLabel label_;
};

}  // namespace

// ---- the host ----

KavroPanelHost::KavroPanelHost(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
  child->setParent(this);
  child->show();
}

KavroPanelHost::~KavroPanelHost() = default;

KavroPanelHost* KavroPanelHost::maybeOf(const QWidget* context) {
  for (QWidget* w = const_cast<QWidget*>(context); w; w = w->parentWidget()) {
    if (auto* host = qobject_cast<KavroPanelHost*>(w)) return host;
  }
  return nullptr;
}

bool KavroPanelHost::isPanelPage(const QWidget* context) {
  return dynamic_cast<KavroPanelRoute*>(Route::of(context)) != nullptr;
}

void KavroPanelHost::setNavigator(Navigator* navigator) {
  if (navigator_ == navigator) return;
  navigator_ = navigator;
  Q_EMIT changed();
}

void KavroPanelHost::setTitle(const QString& title) {
  if (title_ == title) return;
  title_ = title;
  Q_EMIT changed();
}

std::unique_ptr<Route> KavroPanelHost::preparePage(QWidget* context, SheetBuilder builder,
                                                   KavroSheetTone tone) {
  Navigator* nav = navigator_;
  if (!nav) return nullptr;
  Route* from = Route::of(context);
  // A context outside any route gives a null cast, which ends the test before `from` is read. The
  // predicate below accepts no route, so it never asks popUntil to stop early.
  if (!dynamic_cast<KavroPanelRoute*>(from) || from->navigator() != nav) {
    nav->popUntil([](const Route&) { return false; });
  }
  const bool animate = !motionReduced(context);
  // The title is copied now, so a later setTitle() leaves this page's back row as it is.
  return std::make_unique<KavroPanelRoute>(title_, std::move(builder), tone, animate);
}

void KavroPanelHost::resizeEvent(QResizeEvent*) {
  child_->setGeometry(rect());
}

// ---- the route ----

KavroPanelRoute::KavroPanelRoute(QString title, SheetBuilder builder, KavroSheetTone tone, bool animate)
    : Route(Settings{QStringLiteral("panel"), true, animate ? MotionSpec::standard : Millis{0},
                     animate ? MotionSpec::panelExit : Millis{0}}),
      title_(std::move(title)),
      builder_(std::move(builder)),
      tone_(tone),
      animate_(animate) {}

KavroPanelRoute::~KavroPanelRoute() = default;

// A missing builder, or one that returns null, yields an empty page that still has its back row.
QWidget* KavroPanelRoute::buildPage() {
  QWidget* content = builder_ ? builder_() : nullptr;
  if (!content) content = new QWidget;
  return new KavroPanelPage(this, content);
}

void KavroPanelRoute::layoutView(const QRect& area, double t) {
  static const Curve curve = curves::easeOut();
  const double eased = curve(std::clamp(t, 0.0, 1.0));
  QWidget* v = view();
  // In an area 800 high the view starts 16 lower (0.02 of 800) with `eased` at 0, sits 8 lower at
  // 0.5, and fills the area exactly at 1.
  v->setGeometry(area.translated(0, int(std::lround((1.0 - eased) * kRise * area.height()))));
  // A live subtree fades only through an effect, and only while it moves.
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(v->graphicsEffect());
  // Taking the effect off also deletes it, since the widget owns it; a later call with `eased`
  // below 1 creates a new one.
  if (eased >= 1.0) {
    if (effect) v->setGraphicsEffect(nullptr);
    return;
  }
  if (!effect) {
    effect = new QGraphicsOpacityEffect(v);
    v->setGraphicsEffect(effect);
  }
  effect->setOpacity(eased);
}

// ---- the page ----

KavroPanelPage::KavroPanelPage(KavroPanelRoute* route, QWidget* content) : route_(route), content_(content) {
  setObjectName(QStringLiteral("panel-page"));
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  backRow_ = new PanelBackRow(
      route->title(), [this] { dismissWith({}); }, this);
  column->addWidget(backRow_);
  column->addWidget(new KavroHairline(true, this));
  column->addWidget(new KavroKeyboardInset(content, this), 1);
}

void KavroPanelPage::dismissWith(std::any result) {
  // route_ is a QPointer and reads null once the route is destroyed. A repeated call on a closed
  // page stops here, so it cannot pop the page beneath.
  if (!route_ || !route_->isActive()) return;
  Navigator* nav = route_->navigator();
  if (route_->isCurrent() && nav->pop(std::move(result))) return;
  // Covered by another page: taken out where it is, and the result is dropped.
  nav->removeRoute(route_);
}

void KavroPanelPage::paintEvent(QPaintEvent*) {
  const KavroColors& c = KavroColors::of(this);
  const bool ground = route_ && route_->tone() == KavroSheetTone::ground;
  QPainter(this).fillRect(rect(), ground ? c.canvas : c.surface);
}

void KavroPanelPage::showEvent(QShowEvent*) {
  setFocus(Qt::OtherFocusReason);
}

void KavroPanelPage::keyPressEvent(QKeyEvent* event) {
  // Accepting the event keeps Escape from travelling on to the parent widgets. With a modifier
  // held, or for another key, the base class gets it.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    callReported(std::function<void()>([this] { dismissWith({}); }), "panel escape");
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace kavro
