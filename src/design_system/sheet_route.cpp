#include "design_system/sheet_route.h"

#include <QApplication>

#include "toolkit/tap_guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "design_system/scrim.h"
#include "design_system/theme.h"
#include "design_system/toast.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_elevation.h"
#include "design_system/tokens/motion.h"
#include "toolkit/curves.h"
#include "toolkit/failure.h"
#include "toolkit/media.h"
#include "toolkit/pointer.h"
#include "toolkit/solo_repaint.h"

namespace kavro {
namespace {

constexpr qreal kCornerRadius = 20;
// The grabber strip: a 40 × 5 pill with 12 above and 8 below.
constexpr int kPillWidth = 40;
constexpr int kPillHeight = 5;
constexpr int kPillTop = 12;
constexpr int kStripHeight = kPillTop + kPillHeight + 8;
// The hairline border the content keeps clear of.
constexpr int kBorder = 1;

const SpringDescription& sheetSpring() {
  static const SpringDescription spring = SpringDescription::from(MotionSpec::sheet);
  return spring;
}

void springFrom(AnimationController& controller, double target, double velocity) {
  controller.animateWith(
      std::make_unique<SpringSimulation>(sheetSpring(), controller.value(), target, velocity));
}

bool isDark(const QWidget* widget) {
  return KavroThemeManager::forWidget(widget).isDark();
}

QColor cardFill(const QWidget* widget, KavroSheetTone tone) {
  const KavroColors& c = KavroColors::of(widget);
  return tone == KavroSheetTone::ground ? c.canvas : c.surface;
}

QString barrierLabel() {
  return QCoreApplication::translate("KavroSheet", "Dismiss");
}

// Only this strip drags the card.
class Grabber final : public QWidget {
 public:
  explicit Grabber(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sheet-grabber"));
    recognizer = new VerticalDragRecognizer(this);
  }
  VerticalDragRecognizer* recognizer;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    const QRectF box((width() - kPillWidth) / 2.0, kPillTop, kPillWidth, kPillHeight);
    pill.addRoundedRect(box, kPillHeight / 2.0, kPillHeight / 2.0);
    p.fillPath(pill, KavroColors::of(this).line);
  }
  // Opaque to touches: a press here goes to no one else.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
};

QPainterPath cardShape(const QRectF& r) {
  // Rounded at the top, square at the bottom.
  QPainterPath path;
  const qreal d = 2 * kCornerRadius;
  path.moveTo(r.left(), r.bottom());
  path.lineTo(r.left(), r.top() + kCornerRadius);
  path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
  path.lineTo(r.right() - kCornerRadius, r.top());
  path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
  path.lineTo(r.right(), r.bottom());
  path.closeSubpath();
  return path;
}

}  // namespace


// The card: fill, hairline border, rounded top corners; the grabber strip, then the content.
class KavroSheetPage::Card final : public QWidget {
 public:
  Card(KavroSheetTone tone, QWidget* content, QWidget* parent)
      : QWidget(parent), tone_(tone), content_(content) {
    setObjectName(QStringLiteral("sheet-card"));
    grabber = new Grabber(this);
    content->setParent(this);
    content->show();
  }
  Grabber* grabber;

  // The height the content asks for at `width`, with the strip and the border.
  int naturalHeight(int width) const {
    const int inner = std::max(0, width - 2 * kBorder);
    const int contentHeight =
        content_->hasHeightForWidth() ? content_->heightForWidth(inner) : content_->sizeHint().height();
    return kStripHeight + std::max(0, contentHeight) + kBorder;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    p.fillPath(cardShape(box), cardFill(this, tone_));
    p.setPen(QPen(KavroColors::of(this).hairline, kBorder));
    p.drawPath(cardShape(box.adjusted(0.5, 0.5, -0.5, -0.5)));
  }
  void resizeEvent(QResizeEvent*) override {
    grabber->setGeometry(0, 0, width(), kStripHeight);
    content_->setGeometry(kBorder, kStripHeight, std::max(0, width() - 2 * kBorder),
                          std::max(0, height() - kStripHeight - kBorder));
  }
  // A press on the card stays on the card: it never reaches the scrim behind.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

 private:
  KavroSheetTone tone_;
  QWidget* content_;
};

// The card's large soft shadow. The blur is made once and kept (paintBoxShadow's nine slices), so a
// moving card only redraws cached images.
class KavroSheetPage::Shadow final : public QWidget {
 public:
  explicit Shadow(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

  // Around the card: enough for the blur on every side and the offset below.
  static QMargins margins() {
    const BoxShadow s = KavroElevationX::shadows(KavroElevation::raised, false).value(0);
    const int blur = int(std::ceil(2 * s.blurRadius + s.spread));
    return QMargins(blur, blur, blur, blur + int(std::ceil(std::abs(s.offset.y()))));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(margins()));
    for (const BoxShadow& s : KavroElevationX::shadows(KavroElevation::raised, isDark(this))) {
      paintBoxShadow(p, box, kCornerRadius, s);
    }
  }
};

// ---- the route ----

KavroSheetRoute::KavroSheetRoute(SheetBuilder builder, SheetOptions options)
    : ModalRoute({}, Barrier{false, Qt::transparent, barrierLabel()},
                 Settings{QStringLiteral("sheet"), false, Millis{0}, MotionSpec::standard}),
      builder_(std::move(builder)),
      options_(options) {}

KavroSheetRoute::~KavroSheetRoute() = default;

ScrimClaim& KavroSheetRoute::scrimClaim() {
  if (!claim_) claim_ = ScrimClaim::claim();
  return *claim_;
}

QWidget* KavroSheetRoute::buildPage() {
  scrimClaim();  // before the page's first frame
  QWidget* content = builder_ ? builder_() : nullptr;
  if (!content) content = new QWidget;
  page_ = new KavroSheetPage(this, content);
  return page_;
}

void KavroSheetRoute::didPush() {
  ModalRoute::didPush();
  if (page_) page_->enter();
}

bool KavroSheetRoute::willPop(const std::any& result) {
  if (page_) page_->dismissWith(result);
  return false;
}

void KavroSheetRoute::didPop(const std::any& result) {
  scrimClaim().release();
  ModalRoute::didPop(result);
}

// ---- the page ----

KavroSheetPage::KavroSheetPage(KavroSheetRoute* route, QWidget* content)
    : route_(route),
      slide_(AnimationController::unbounded(1.0)),
      drag_(AnimationController::unbounded(0.0)),
      scrimFade_(AnimationController::Config{MotionSpec::standard, MotionSpec::standard}),
      content_(content) {
  setObjectName(QStringLiteral("sheet-page"));
  setAccessibleName(barrierLabel());
  // Under reduced motion the card and the scrim jump to where they are going.
  for (AnimationController* c : {&slide_, &drag_, &scrimFade_}) c->setMotionScope(this);
  ScrimClaim& claim = route->scrimClaim();
  scrim_ = new StackScrim(&claim, this);
  solo_ = new SoloRepaint(this);
  solo_->setStep([this] { step(); });
  shadow_ = new Shadow(this);
  card_ = new Card(route->options().tone, content, this);
  // The content sees no keyboard: the card already sits above it.
  overrideMedia(card_, MediaOverride{.keyboardInset = 0.0});
  // A hugging card follows its content's size: a change shows up as a layout request on the content
  // (its own layout) or on the card (the content's size hint).
  content->installEventFilter(this);
  card_->installEventFilter(this);
  // Whether the person is at the card decides whether a hugging card may shrink.
  tap_guard::watchPresses();
  // A toast that comes while the sheet is open keeps off its title, fields and actions.
  ToastHost::keepClearOf(card_, ToastHost::Clear::card);

  claim.setCurrentOpacity([self = QPointer<KavroSheetPage>(this)]() -> std::optional<double> {
    if (!self) return std::nullopt;
    return self->scrimVisible();
  });
  scrimFade_.setValue(claim.startOpacity());

  VerticalDragRecognizer* recognizer = card_->grabber->recognizer;
  recognizer->onUpdate = [this](qreal dy) { handleDragUpdate(dy); };
  recognizer->onEnd = [this](qreal velocity) { handleDragEnd(velocity); };
  recognizer->onCancel = [this] { handleDragCancel(); };

  for (AnimationController* c : {&slide_, &drag_, &scrimFade_})
    connect(c, &AnimationController::valueChanged, solo_, &SoloRepaint::step);
  connect(route, &Route::animationChanged, solo_, &SoloRepaint::step);
  connect(route, &Route::statusChanged, this, &KavroSheetPage::onRouteStatus);
  connect(&MediaSignals::instance(), &MediaSignals::changed, this, &KavroSheetPage::relayout);
  // Back on top, it reads the keyboard again.
  if (Navigator* nav = route->navigator())
    connect(nav, &Navigator::stackChanged, this, &KavroSheetPage::relayout);

  updateScrim();
}

void KavroSheetPage::enter() {
  // Once in the navigator, so the motion test sees the window's media.
  springFrom(slide_, 0.0, 0.0);
  scrimFade_.forward();
}

KavroSheetPage::~KavroSheetPage() {
  dismissTimer_.cancel();
}

QWidget* KavroSheetPage::card() const {
  return card_;
}

QWidget* KavroSheetPage::grabber() const {
  return card_->grabber;
}

double KavroSheetPage::scrimVisible() const {
  static const Curve easeOut = curves::easeOut();
  const double routeFade = route_ ? easeOut(std::clamp(route_->animationValue(), 0.0, 1.0)) : 0.0;
  return std::min(easeOut(scrimFade_.value()), routeFade);
}

void KavroSheetPage::updateScrim() {
  scrim_->setOpacity(scrimVisible());
}

void KavroSheetPage::step() {
  placeCard();
  updateScrim();
}

void KavroSheetPage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  solo_->paintBeneath(painter, event->region());
}

void KavroSheetPage::dismissWith(std::any result) {
  dismiss(std::move(result), 0.0);
}

void KavroSheetPage::handleDragUpdate(qreal dy) {
  if (dismissing_) return;
  drag_.setValue(std::max<qreal>(drag_.value() + dy, 0));
}

void KavroSheetPage::handleDragEnd(qreal velocity) {
  if (dismissing_) return;
  if (drag_.value() > kDismissThreshold * maxCardHeight_) {
    dismiss({}, travel_ > 0 ? velocity / travel_ : 0.0);
  } else {
    springFrom(drag_, 0.0, velocity);
  }
}

void KavroSheetPage::handleDragCancel() {
  if (dismissing_) return;
  springFrom(drag_, 0.0, 0.0);
}

void KavroSheetPage::handleScrimTap() {
  dismiss({}, 0.0);
}

void KavroSheetPage::dismiss(std::any result, double velocity) {
  if (dismissing_) return;
  dismissing_ = true;
  // At once, so a sheet opened during the exit takes the scrim over.
  if (route_) route_->scrimClaim().release();
  // The drag offset stays: the card leaves from where the finger let go.
  springFrom(slide_, 1.0, velocity);
  dismissTimer_ = clock().after(MotionSpec::sheetDismissal,
                                [this, result = std::move(result)] { finishDismiss(result); });
}

void KavroSheetPage::finishDismiss(const std::any& result) {
  if (!route_ || !route_->isActive()) return;
  Navigator* nav = route_->navigator();
  if (route_->isCurrent() && nav->pop(result)) return;
  // No longer on top (or the only route): taken out where it is, still answering its caller.
  nav->removeRoute(route_, result);
}

void KavroSheetPage::onRouteStatus(AnimationStatus status) {
  // Popped from outside: the card slides away while the route's exit runs.
  if (status != AnimationStatus::reverse || dismissing_) return;
  dismissing_ = true;
  springFrom(slide_, 1.0, 0.0);
}

void KavroSheetPage::relayout() {
  // While another route lies above, the keyboard it raises must not move this sheet.
  if (!route_ || route_->isCurrent()) inset_ = std::max<qreal>(0, mediaOf(this).keyboardInset);
  const qreal h = height();
  const qreal available = std::max<qreal>(h - inset_, 0);
  maxCardHeight_ = available * heightFactor(route_ ? route_->options().size : SheetSize::auto_);
  travel_ = h + kTravelExtra;
  if (route_ && route_->options().size == SheetSize::hug) {
    // A hugging card follows its content until the person is at it (has pressed on it, or types in it):
    // then it grows but does not shrink (search results narrowing), so its top edge stays where a
    // finger may be aiming. Another width measures afresh.
    const int cardWidth = int(std::min<qreal>(width(), route_->options().maxWidth));
    const int natural = card_->naturalHeight(cardWidth);
    const QWidget* focused = QApplication::focusWidget();
    const bool personAtIt = tap_guard::lastTouchIn(card_).has_value() || (focused && card_->isAncestorOf(focused));
    naturalHeight_ = cardWidth == measuredWidth_ && personAtIt ? std::max(naturalHeight_, natural) : natural;
    measuredWidth_ = cardWidth;
  }
  placeCard();
}

void KavroSheetPage::placeCard() {
  const SheetOptions options = route_ ? route_->options() : SheetOptions{};
  const int cardWidth = int(std::min<qreal>(width(), options.maxWidth));
  int cardHeight = int(std::floor(maxCardHeight_));
  if (options.size == SheetSize::hug) cardHeight = std::min(cardHeight, naturalHeight_);
  // Never above the resting place, even when the spring overshoots.
  const qreal offset = std::max<qreal>(slide_.value() * travel_ + drag_.value(), 0);
  const qreal top = height() - inset_ - cardHeight + offset;
  const QRect cardRect(int(std::lround((width() - cardWidth) / 2.0)), int(std::lround(top)), cardWidth,
                       cardHeight);
  card_->setGeometry(cardRect);
  shadow_->setGeometry(cardRect.marginsAdded(Shadow::margins()));
}

void KavroSheetPage::resizeEvent(QResizeEvent*) {
  scrim_->setGeometry(rect());
  relayout();
}

void KavroSheetPage::mousePressEvent(QMouseEvent* event) {
  // Whatever reaches the page lies outside the card: the scrim was tapped.
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  callReported(std::function<void()>([this] { handleScrimTap(); }), "sheet scrim");
}

void KavroSheetPage::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
}

bool KavroSheetPage::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == content_ || watched == card_) && event->type() == QEvent::LayoutRequest) relayout();
  return false;
}

}  // namespace kavro
