#include "design_system/modal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "design_system/responsive.h"
#include "design_system/scrim.h"
#include "design_system/theme.h"
#include "design_system/toast.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_elevation.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/tokens/motion.h"
#include "toolkit/curves.h"
#include "toolkit/media.h"
#include "toolkit/solo_repaint.h"

namespace kavro {
namespace {

constexpr qreal kCardRadius = 20;
constexpr int kBodyGap = 16;
constexpr int kButtonGap = 12;
// Titles and texts of a modal wrap rather than cut.
constexpr int kTitleLines = 4;
constexpr int kBodyLines = 12;

QString barrierLabel() {
  return QCoreApplication::translate("KavroModal", "Dismiss");
}

}  // namespace

// ---- the route ----

KavroDialogRoute::KavroDialogRoute(DialogBuilder builder, bool dismissible)
    : ModalRoute({}, Barrier{dismissible, Qt::transparent, barrierLabel()},
                 Settings{QStringLiteral("dialog"), false, MotionSpec::standard, MotionSpec::standard}),
      builder_(std::move(builder)) {}

KavroDialogRoute::~KavroDialogRoute() = default;

ScrimClaim& KavroDialogRoute::scrimClaim() {
  if (!claim_) claim_ = ScrimClaim::claim();
  return *claim_;
}

QWidget* KavroDialogRoute::buildPage() {
  scrimClaim();  // before the page's first frame
  QWidget* content = builder_ ? builder_() : nullptr;
  if (!content) content = new QWidget;
  return new KavroDialogPage(this, content);
}

void KavroDialogRoute::didPop(const std::any& result) {
  // The scrim runs down with the route's exit unless a new overlay takes it over meanwhile.
  scrimClaim().release();
  ModalRoute::didPop(result);
}

// ---- the page ----

// Draws the content faded and scaled about its centre while the route moves; at rest it steps aside
// and the content paints as usual. The content is rendered into a picture at each draw, except in
// the page's own step, which changes the fade and the scale alone: any change of the content was
// painted through this effect just before, so the last picture still shows it.
class KavroDialogPage::ScaleFade final : public QGraphicsEffect {
 public:
  ScaleFade(const SoloRepaint* solo, QObject* parent) : QGraphicsEffect(parent), solo_(solo) {}
  void set(double opacity, double scale) {
    if (opacity == opacity_ && scale == scale_) return;
    opacity_ = opacity;
    scale_ = scale;
    setEnabled(opacity_ < 1.0 || scale_ != 1.0);
    // Disabled, the content paints by itself and nothing here sees its changes.
    if (!isEnabled()) picture_ = QPixmap();
    update();
  }

 protected:
  void draw(QPainter* painter) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    if (!solo_->repaintingAlone() || picture_.isNull() || picture_.devicePixelRatio() != ratio ||
        QRectF(offset_, picture_.deviceIndependentSize()) != source)
      picture_ = sourcePixmap(Qt::LogicalCoordinates, &offset_, PadToEffectiveBoundingRect);
    if (picture_.isNull()) return;
    const QPointF centre = source.center();
    painter->save();
    painter->setOpacity(painter->opacity() * std::clamp(opacity_, 0.0, 1.0));
    painter->translate(centre);
    painter->scale(scale_, scale_);
    painter->translate(-centre);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(offset_, picture_);
    painter->restore();
  }

 private:
  const SoloRepaint* solo_;
  QPixmap picture_;
  QPoint offset_;
  double opacity_ = -1;
  double scale_ = -1;
};

KavroDialogPage::KavroDialogPage(KavroDialogRoute* route, QWidget* content) : route_(route), content_(content) {
  setObjectName(QStringLiteral("dialog-page"));
  ScrimClaim& claim = route->scrimClaim();
  scrim_ = new StackScrim(&claim, this);
  solo_ = new SoloRepaint(this);
  solo_->setStep([this] { follow(); });
  content_->setParent(this);
  content_->show();
  effect_ = new ScaleFade(solo_, this);
  content_->setGraphicsEffect(effect_);
  claim.setCurrentOpacity([self = QPointer<KavroDialogPage>(this)]() -> std::optional<double> {
    if (!self) return std::nullopt;
    return self->scrimOpacity();
  });
  connect(route, &Route::animationChanged, solo_, &SoloRepaint::step);
  follow();
}

KavroDialogPage::~KavroDialogPage() {
  // The claim outlives the page: it must not ask a page that is gone.
  if (route_) route_->scrimClaim().setCurrentOpacity({});
}

double KavroDialogPage::scrimOpacity() const {
  if (!route_) return 0.0;
  const double start = route_->scrimClaim().startOpacity();
  const double t = std::clamp(route_->animationValue(), 0.0, 1.0);
  return start + (1.0 - start) * t;
}

double KavroDialogPage::contentOpacity() const {
  return route_ ? std::clamp(route_->animationValue(), 0.0, 1.0) : 0.0;
}

double KavroDialogPage::contentScale() const {
  static const Curve popIn = curves::popIn();
  const double t = route_ ? std::clamp(route_->animationValue(), 0.0, 1.0) : 0.0;
  return kStartScale + (1.0 - kStartScale) * popIn(t);
}

void KavroDialogPage::follow() {
  scrim_->setOpacity(scrimOpacity());
  effect_->set(contentOpacity(), contentScale());
}

void KavroDialogPage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  solo_->paintBeneath(painter, event->region());
}

void KavroDialogPage::resizeEvent(QResizeEvent*) {
  scrim_->setGeometry(rect());
  content_->setGeometry(rect());
}

// ---- the modal card ----

class KavroModalFrame::Card final : public QWidget {
 public:
  Card(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    setObjectName(QStringLiteral("modal-card"));
    if (content_) {
      content_->setParent(this);
      content_->show();
    }
  }
  // The card's height at `width`: the content's with the padding.
  int heightAt(int width) const {
    if (!content_) return 2 * kPadding;
    const int inner = std::max(0, width - 2 * kPadding);
    const int h = content_->hasHeightForWidth() ? content_->heightForWidth(inner) : content_->sizeHint().height();
    return std::max(0, h) + 2 * kPadding;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
    p.fillPath(shape, KavroColors::of(this).surface);
  }
  void resizeEvent(QResizeEvent*) override {
    if (content_) content_->setGeometry(rect().adjusted(kPadding, kPadding, -kPadding, -kPadding));
  }
  // A press on the card never reaches the barrier behind.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

 private:
  QWidget* content_;
};

KavroModalFrame::KavroModalFrame(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
  setObjectName(QStringLiteral("modal-frame"));
  card_ = new Card(content, this);
  // A toast that comes while it is open keeps off its title, fields and actions.
  ToastHost::keepClearOf(card_, ToastHost::Clear::card);
  if (content_) content_->installEventFilter(this);
}

QWidget* KavroModalFrame::card() const {
  return card_;
}

void KavroModalFrame::relayout() {
  const MediaData media = mediaOf(this);
  const qreal side = gutter(layoutOf(this));
  const QRectF safe = QRectF(rect()).marginsRemoved(media.safePadding);
  const QRectF area = safe.adjusted(side, 0, -side, 0);
  const int width = int(std::floor(std::min(area.width(), kMaxWidth)));
  const int height = std::min(card_->heightAt(width), int(std::floor(area.height())));
  const QRect box(int(std::lround(area.center().x() - width / 2.0)),
                  int(std::lround(area.center().y() - height / 2.0)), std::max(0, width), std::max(0, height));
  card_->setGeometry(box);
  update();
}

void KavroModalFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool dark = KavroThemeManager::forWidget(this).isDark();
  for (const BoxShadow& s : KavroElevationX::shadows(KavroElevation::raised, dark)) {
    paintBoxShadow(p, QRectF(card_->geometry()), kCardRadius, s);
  }
}

void KavroModalFrame::resizeEvent(QResizeEvent*) {
  relayout();
}

bool KavroModalFrame::eventFilter(QObject* watched, QEvent* event) {
  // The card follows its content's size.
  if (watched == content_ && event->type() == QEvent::LayoutRequest) relayout();
  return false;
}

// ---- the body ----

KavroModalBody::KavroModalBody(const QString& title, std::optional<QString> body, KavroModalAction primary,
                               std::optional<KavroModalAction> secondary, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("modal-body"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kBodyGap);

  auto wrapped = [](const QString& text, const KavroTextStyle& style, int lines) {
    auto* label = new KavroClippedText(text, style);
    TextOptions options = label->label().options();
    options.maxLines = lines;
    label->label().setOptions(options);
    return label;
  };
  auto* heading = wrapped(title, KavroType::h2(), kTitleLines);
  heading->setObjectName(QStringLiteral("modal-title"));
  column->addWidget(heading);
  if (body) {
    text_ = wrapped(*body, KavroType::body(), kBodyLines);
    text_->setObjectName(QStringLiteral("modal-text"));
    column->addWidget(text_);
  }

  auto* row = new QHBoxLayout;
  row->setSpacing(kButtonGap);
  auto button = [row](const KavroModalAction& action, KavroButtonVariant plain) {
    auto* b = new KavroButton(action.label, action.onTap, action.danger ? KavroButtonVariant::danger : plain);
    // Equal shares of the row, whatever the labels.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(b, 1);
    return b;
  };
  if (secondary) {
    secondary_ = button(*secondary, KavroButtonVariant::secondary);
    secondary_->setObjectName(QStringLiteral("modal-secondary"));
  }
  primary_ = button(primary, KavroButtonVariant::primary);
  primary_->setObjectName(QStringLiteral("modal-primary"));
  column->addLayout(row);
  recolor();
}

void KavroModalBody::recolor() {
  // The title paints in the text colour by itself; the text is secondary in whichever theme holds it.
  if (text_) text_->setColor(KavroColors::of(this).textSecondary);
}

void KavroModalBody::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) recolor();
  QWidget::changeEvent(event);
}

// ---- the confirmation ----

QCoro::Task<bool> showKavroConfirm(QWidget* context, QString cancelLabel, QString confirmLabel, QString title,
                                   std::optional<QString> body) {
  auto answer = [](const QPointer<QWidget>& from, bool value) {
    // The nearest navigator of the content holds the modal on top; it may refuse.
    if (!from) return;
    if (Navigator* nav = Navigator::maybeOf(from)) nav->maybePop(value);
  };
  auto task = showKavroModal<bool>(
      context,
      [=] {
        auto self = std::make_shared<QPointer<QWidget>>();
        auto* content = new KavroModalBody(
            title, body, KavroModalAction{confirmLabel, [=] { answer(*self, true); }, true},
            KavroModalAction{cancelLabel, [=] { answer(*self, false); }, false});
        *self = content;
        return content;
      },
      false);
  const std::optional<bool> result = co_await std::move(task);
  co_return result.value_or(false);
}

}  // namespace kavro
