#include "design_system/top_card.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>

#include "design_system/toast.h"
#include "design_system/tokens/motion.h"
#include "toolkit/curves.h"
#include "toolkit/failure.h"
#include "toolkit/media.h"

namespace kavro {

// ---- the route ----

KavroTopCardRoute::KavroTopCardRoute(SheetBuilder builder, QMarginsF padding, std::any fallback)
    : Route(Settings{QStringLiteral("top-card"), false, Millis{0}, Millis{0}}),
      builder_(std::move(builder)),
      padding_(padding),
      fallback_(std::move(fallback)) {}

KavroTopCardRoute::~KavroTopCardRoute() = default;

QWidget* KavroTopCardRoute::buildPage() {
  QWidget* content = builder_ ? builder_() : nullptr;
  if (!content) content = new QWidget;
  page_ = new KavroTopCardPage(this, content);
  return page_;
}

void KavroTopCardRoute::didPush() {
  Route::didPush();
  if (page_) page_->enter();
}

bool KavroTopCardRoute::willPop(const std::any& result) {
  if (page_) page_->dismissWith(result.has_value() ? result : fallback_);
  return false;
}

QRect KavroTopCardRoute::restingRect(const QRect& area) const {
  if (!page_) return {};
  const MediaData media = mediaOf(page_);
  const bool rtl = navigator() && navigator()->layoutDirection() == Qt::RightToLeft;
  const QMarginsF sides(rtl ? padding_.right() : padding_.left(), padding_.top(),
                        rtl ? padding_.left() : padding_.right(), padding_.bottom());
  const QRectF inside = QRectF(area).marginsRemoved(media.safePadding).marginsRemoved(sides);
  const int width = int(std::floor(std::clamp<qreal>(inside.width(), 0, kMaxWidth)));
  QWidget* content = page_->content();
  const int natural = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
  const int height = std::clamp(natural, 0, std::max(0, int(std::floor(inside.height()))));
  return QRect(int(std::lround(inside.center().x() - width / 2.0)), int(std::lround(inside.top())), width, height);
}

void KavroTopCardRoute::layoutView(const QRect& area, double) {
  if (!page_) return;
  const QRect rest = restingRect(area);
  page_->setGeometry(rest.translated(0, int(std::lround(page_->slideOffset() * rest.height()))));
}

void KavroTopCardRoute::relayoutCard() {
  if (navigator()) layoutView(navigator()->rect(), animationValue());
}

// ---- the page ----

KavroTopCardPage::KavroTopCardPage(KavroTopCardRoute* route, QWidget* content)
    : route_(route),
      content_(content),
      anim_(AnimationController::Config{MotionSpec::standard}),
      watch_([this](const QPointF& globalPos, QWidget*) { onPointerDown(globalPos); }) {
  setObjectName(QStringLiteral("top-card"));
  // A toast keeps off the card's title, fields and actions.
  ToastHost::keepClearOf(this, ToastHost::Clear::card);
  content_->setParent(this);
  content_->show();
  content_->installEventFilter(this);
  // Under reduced motion the card comes and goes without sliding.
  anim_.setMotionScope(this);
  fade_ = new QGraphicsOpacityEffect(this);
  fade_->setOpacity(0.0);
  setGraphicsEffect(fade_);
  connect(&anim_, &AnimationController::valueChanged, this, [this](double t) {
    fade_->setOpacity(std::clamp(t, 0.0, 1.0));
    fade_->setEnabled(t < 1.0);
    if (route_) route_->relayoutCard();
  });
  connect(&anim_, &AnimationController::statusChanged, this, &KavroTopCardPage::onStatus);
}

KavroTopCardPage::~KavroTopCardPage() = default;

void KavroTopCardPage::enter() {
  // Once in the navigator, so the motion test sees the window's media.
  if (!dismissing_) anim_.forward();
}

qreal KavroTopCardPage::slideOffset() const {
  // The same overshooting curve both ways: the card dips a little below its place and settles.
  static const Curve popIn = curves::popIn();
  return -kDropDistance * (1.0 - popIn(std::clamp(anim_.value(), 0.0, 1.0)));
}

void KavroTopCardPage::onPointerDown(const QPointF& globalPos) {
  if (dismissing_ || !route_ || !route_->isCurrent()) return;
  if (rect().contains(mapFromGlobal(globalPos).toPoint())) return;
  dismissWith(route_->fallback());
}

void KavroTopCardPage::dismissWith(std::any result) {
  if (dismissing_) return;
  dismissing_ = true;
  result_ = std::move(result);
  anim_.reverse();
  // Already at the start (reduced motion, or dismissed before it came in): nothing to wait for.
  if (anim_.status() == AnimationStatus::dismissed) finish();
}

void KavroTopCardPage::onStatus(AnimationStatus status) {
  // Popping tells the navigator's observers.
  if (dismissing_ && status == AnimationStatus::dismissed) runReported("top card", [this] { finish(); });
}

void KavroTopCardPage::finish() {
  if (finished_) return;
  finished_ = true;
  if (!route_ || !route_->isActive()) return;
  Navigator* nav = route_->navigator();
  if (route_->isCurrent() && nav->pop(result_)) return;
  // Covered by another route meanwhile: taken out where it is, still answering its caller.
  nav->removeRoute(route_, result_);
}

void KavroTopCardPage::resizeEvent(QResizeEvent*) {
  content_->setGeometry(rect());
}

bool KavroTopCardPage::eventFilter(QObject* watched, QEvent* event) {
  // The card follows its content's size.
  if (watched == content_ && event->type() == QEvent::LayoutRequest && route_) route_->relayoutCard();
  return false;
}

}  // namespace kavro
