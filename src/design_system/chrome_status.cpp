/*
 * Paints the small status pieces of the dark chrome: the outbox pill, the pulsing count badge and
 * the avatar with its presence ring. The pill derives its width, colours and drawing from one
 * state, count and label, and each setter funnels into a single refresh. The badge is a shell
 * around a face that draws from cached pixmaps, so a beat of the halo only changes an opacity.
 * Sizes come from measured text, so a text must be measured and painted with the same style. Pill
 * positions are worked out left to right and mirrored only when placed or painted.
 */
#include "design_system/chrome_status.h"

#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>

#include "design_system/control_row.h"
#include "design_system/glyphs.h"
#include "design_system/playful.h"
#include "design_system/status_marks.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "toolkit/direction.h"
#include "toolkit/loop_gate.h"
#include "toolkit/solo_repaint.h"
#include "toolkit/stepped_loop.h"
#include "toolkit/text_painter.h"

namespace kavro {

namespace {

constexpr qreal kPillHeight = 32;
constexpr qreal kPillPadding = 12;
constexpr qreal kPillGap = 8;

// Used both to measure the count in pieces() and to paint it. If the two styles differed, the text
// would no longer fit the width reserved for it.
const KavroTextStyle& pillCountStyle() {
  static const KavroTextStyle style = styleWith(KavroType::num(), {.weight = QFont::Bold});
  return style;
}
const KavroTextStyle& pillLabelStyle() {
  static const KavroTextStyle style = styleWith(KavroType::bodySm(), {.weight = QFont::Bold});
  return style;
}
const KavroTextStyle& badgeCountStyle() {
  static const KavroTextStyle style = styleWith(KavroType::num(), {.size = 12, .weight = QFont::Bold});
  return style;
}
const KavroTextStyle& avatarInitialStyle() {
  static const KavroTextStyle style = styleWith(KavroType::title(), {.weight = QFont::Bold});
  return style;
}

// Digits keep their left-to-right order even when the surrounding layout runs right to left.
TextOptions leftToRightCentred() {
  TextOptions options;
  options.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  options.direction = Qt::LeftToRight;
  return options;
}

}  // namespace

// The huge line width keeps the text from wrapping, and rounding up means the reserved width is
// never a fraction too small: 23.2 becomes 24.
qreal chromeTextWidth(const QString& text, const KavroTextStyle& style) {
  return std::ceil(TextPainter::measure(text, style, 1e6).size.width());
}

// ---- outbox pill -----------------------------------------------------------------------------------

// The pieces of a pill laid out left to right from its start edge (mirrored when painted).
struct KavroOutboxPill::Pieces {
  qreal leadingSize = 0;
  std::optional<KavroGlyph> leadingGlyph;  // none: the sync glyph child leads
  QString count;                           // empty: no count
  qreal countWidth = 0;
  qreal labelWidth = 0;
  bool arrow = false;

  // A gap is added before each part after the leading one, and the padding once per side. Synced
  // with no count and a label 40 wide gives 18 + 8 + 40 + 24 = 90. Queued with a count 9 wide and
  // a label 50 wide gives 18 + 17 + 58 + 22 + 24 = 139. The order of the parts must match the walk
  // in paintContent().
  qreal width() const {
    qreal w = leadingSize;
    if (!count.isEmpty()) w += kPillGap + countWidth;
    w += kPillGap + labelWidth;
    if (arrow) w += kPillGap + 14;
    return w + 2 * kPillPadding;
  }
};

KavroOutboxPill::KavroOutboxPill(OutboxState state, const QString& label, int count,
                                 std::function<void()> onTap, QWidget* parent)
    : PaintedControl(parent),
      state_(state),
      count_(count),
      label_(this),
      onTap_(std::move(onTap)),
      sync_(new SyncGlyph(SyncGlyphState::online, 18, this)),
      tactile_(new TactileScale(this, true, kChromePressedScale)) {
  setObjectName(QStringLiteral("kavro.outboxPill"));
  label_.setStyle(pillLabelStyle());
  label_.setText(label);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedHeight(int(kPillHeight));
  refresh();
}

KavroOutboxPill::~KavroOutboxPill() = default;

void KavroOutboxPill::setStatus(OutboxState state, const QString& label, int count) {
  state_ = state;
  count_ = count;
  label_.setText(label);
  refresh();
}

void KavroOutboxPill::setAction(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  refresh();
}

// Brings everything derived from the state, count, label and action up to date. It must run after
// any of them changes, since it is the only place that fixes the pill's width.
void KavroOutboxPill::refresh() {
  const bool glyphLeads = state_ == OutboxState::synced || state_ == OutboxState::queued;
  if (glyphLeads)
    sync_->setState(state_ == OutboxState::synced ? SyncGlyphState::online : SyncGlyphState::syncing);
  sync_->setVisible(glyphLeads);
  sync_->setBackdrop(fill());
  setOnTap(onTap_);
  // The count is part of the spoken label even when it is 0; "label, count" needs no counted form.
  markAccessibleButton(this, label_.text() + QStringLiteral(", ") + QString::number(count_), bool(onTap_));
  // Rounded up to whole pixels, as in sizeHint(), so the last part is not cut.
  setFixedWidth(int(std::ceil(pieces().width())));
  updateGeometry();
  // Qt sends no resize event when the width comes out unchanged, so the sync glyph is placed here
  // directly. The handler ignores its argument, which makes the null pointer fine.
  resizeEvent(nullptr);
  update();
}

// Computed afresh for the width, the size hint and each paint, so all three work from the same
// measurements.
KavroOutboxPill::Pieces KavroOutboxPill::pieces() const {
  Pieces p;
  switch (state_) {
    case OutboxState::synced:
    case OutboxState::queued:
      p.leadingSize = 18;
      break;
    case OutboxState::offline:
      p.leadingSize = 16;
      p.leadingGlyph = KavroGlyph::wifiOff;
      break;
    case OutboxState::stuck:
      p.leadingSize = 16;
      p.leadingGlyph = KavroGlyph::xCircle;
      break;
  }
  // A count of 0 or below is left out together with its gap, although refresh() still speaks it.
  if (count_ >= 1) {
    p.count = QString::number(count_);
    p.countWidth = chromeTextWidth(p.count, pillCountStyle());
  }
  p.labelWidth = chromeTextWidth(label_.text(), pillLabelStyle());
  p.arrow = state_ == OutboxState::queued;
  return p;
}

// Synced and queued share the default fill; only the two trouble states get a warning or danger
// colour.
QColor KavroOutboxPill::fill() const {
  const KavroColors& c = KavroColors::of(this);
  switch (state_) {
    case OutboxState::offline:
      return c.warning;
    case OutboxState::stuck:
      return c.danger;
    default:
      return c.chromeActive;
  }
}

QColor KavroOutboxPill::textColor() const {
  return state_ == OutboxState::synced ? KavroColors::of(this).onChromeMuted : kChromeWhite;
}

QSize KavroOutboxPill::sizeHint() const {
  return QSize(int(std::ceil(pieces().width())), int(kPillHeight));
}

// Centres the 18-pixel glyph: at a height of 32 it sits 7 from the top. It is placed even while
// hidden, so it is already in position when the state brings it back.
void KavroOutboxPill::resizeEvent(QResizeEvent*) {
  const qreal y = (height() - 18) / 2.0;
  placeMirrored(this, sync_, QRectF(kPillPadding, y, 18, 18));
}

void KavroOutboxPill::changeEvent(QEvent* event) {
  // A flipped layout direction need not change the size, so the glyph has to be moved to the other
  // end here.
  if (event->type() == QEvent::LayoutDirectionChange) resizeEvent(nullptr);
  // The glyph is a child holding its own ink and backdrop, so new palette colours must be handed
  // to it.
  if (event->type() == QEvent::PaletteChange) {
    sync_->setInk(textColor());
    sync_->setBackdrop(fill());
  }
  PaintedControl::changeEvent(event);
}

void KavroOutboxPill::paintContent(QPainter& painter) {
  const KavroColors& c = KavroColors::of(this);
  const Pieces p = pieces();
  const QRectF box(rect());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill());
  painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);

  const QColor text = textColor();
  // refresh() passes on the backdrop but not the ink, so a change of state reaches the glyph's ink
  // at this point.
  sync_->setInk(text);
  // x runs from the start edge as if the layout were left to right; mirrorRect() turns each
  // finished rectangle for the actual direction.
  qreal x = kPillPadding;
  const qreal mid = box.height() / 2;
  if (p.leadingGlyph) {
    paintGlyphFor(this, painter, mirrorRect(this, QRectF(x, mid - 8, 16, 16)), *p.leadingGlyph, kChromeWhite,
                  false);
  }
  // Advances even when no glyph was painted, because the sync glyph child fills that space.
  x += p.leadingSize;
  if (!p.count.isEmpty()) {
    x += kPillGap;
    painter.setPen(text);
    TextPainter::paint(painter, mirrorRect(this, QRectF(x, 0, p.countWidth, box.height())), p.count,
                       pillCountStyle(), leftToRightCentred());
    x += p.countWidth;
  }
  x += kPillGap;
  painter.setPen(text);
  TextOptions labelOptions;
  labelOptions.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  label_.setOptions(labelOptions);
  label_.paint(painter, mirrorRect(this, QRectF(x, 0, p.labelWidth, box.height())));
  x += p.labelWidth;
  if (p.arrow) {
    x += kPillGap;
    paintGlyphFor(this, painter, mirrorRect(this, QRectF(x, mid - 7, 14, 14)), KavroGlyph::arrowUp,
                  c.onChromeMuted, false);
  }
}

// ---- badge -----------------------------------------------------------------------------------------

namespace {
// One pulse of the halo, up and down, one step on each of the shell's beats (10 a second). Each step
// of a loop costs the shell a frame (a wake, a repaint, a flush and a round trip to the X server)
// however small, and a faint halo fading over 750 ms reads as smooth at this rate.
constexpr int kHaloSteps = 15;
// Whole-number division: 15 / 2 gives 7, the number of steps from the faintest to the brightest.
constexpr int kHaloTop = kHaloSteps / 2;
}  // namespace

KavroBadgeFace::KavroBadgeFace(QWidget* parent)
    : QWidget(parent),
      solo_(new SoloRepaint(this)),
      // 750 ms up and 750 ms down.
      pulse_(std::make_unique<SteppedLoop>(kHaloSteps, Millis{1500}, [this](int) { solo_->update(); },
                                          SteppedLoop::kScreenBeat)),
      gate_(new LoopGate(this, [this] { syncHalo(); })) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(sizeHint());
}

KavroBadgeFace::~KavroBadgeFace() = default;

// The size follows the number of digits, so it is set again with each new count. The cached
// pixmaps notice the change at the next paint.
void KavroBadgeFace::setCount(int count) {
  if (count == count_) return;
  count_ = count;
  setFixedSize(sizeHint());
  update();
}

void KavroBadgeFace::setPulsing(bool pulsing) {
  if (pulsing == pulsing_) return;
  pulsing_ = pulsing;
  syncHalo();
  update();
}

// Runs both when pulsing is switched and when the gate reports a change, so the loop runs only
// while both conditions hold.
void KavroBadgeFace::syncHalo() {
  // Under reduced motion, or out of sight, the halo stands still at its faintest.
  if (pulsing_ && gate_->shouldLoop()) {
    pulse_->start();
  } else {
    pulse_->rewind();
  }
}

double KavroBadgeFace::haloOpacity() const {
  // An odd count of steps: the two in the middle both stand at the top, so the rise and the fall match.
  const int step = pulse_->step();
  // Steps 0, 3 and 7 give 0, 3/7 and 1, hence opacities of 0.25, about 0.57 and 1. Step 8 is also
  // at the top, as 15 - 8 = 7, and step 14 is back at 1/7, about 0.36.
  const double up = std::min(1.0, double(std::min(step, kHaloSteps - step)) / kHaloTop);
  return 0.25 + 0.75 * up;
}

bool KavroBadgeFace::haloRunning() const {
  return pulse_->isRunning();
}

// The widget is larger than the visible pill by the spill on each side, which leaves the halo room
// inside the widget's own bounds.
QRectF KavroBadgeFace::pillRect() const {
  return QRectF(rect()).adjusted(kBadgeHaloSpill, kBadgeHaloSpill, -kBadgeHaloSpill, -kBadgeHaloSpill);
}

QSize KavroBadgeFace::sizeHint() const {
  // Six pixels on each side of the digits, but never narrower than the height of 20, so a short
  // count stays round. Text 7 wide gives 20; text 15 wide gives 27.
  const qreal pill = std::max<qreal>(20, chromeTextWidth(QString::number(count_), badgeCountStyle()) + 12);
  return QSize(int(std::ceil(pill + 2 * kBadgeHaloSpill)), int(20 + 2 * kBadgeHaloSpill));
}

// Returns the cached pixmaps, redrawing both when the count, colour, size or pixel ratio differs
// from what they were drawn for. Anything else that comes to affect their look must join this
// comparison.
const KavroBadgeFace::Sprites& KavroBadgeFace::sprites() {
  const QColor warning = KavroColors::of(this).warning;
  const qreal dpr = devicePixelRatioF();
  if (sprites_.count == count_ && sprites_.warning == warning && sprites_.size == size() && sprites_.dpr == dpr)
    return sprites_;
  const auto sprite = [&](const auto& paint) {
    // Allocated in device pixels and then tagged with the ratio, so the drawing below uses the
    // widget's logical coordinates and stays sharp on dense screens.
    QPixmap pixmap(size() * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    paint(painter);
    return pixmap;
  };
  const QRectF pill = pillRect();
  sprites_.halo = sprite([&](QPainter& painter) {
    // This opacity is baked in and multiplied by the pulse at paint time, so the halo goes from
    // about 0.09 to 0.35.
    painter.setBrush(withOpacity(warning, 0.35));
    painter.drawRoundedRect(QRectF(pill.center() - QPointF(15, 15), QSizeF(30, 30)), 15, 15);
  });
  sprites_.pill = sprite([&](QPainter& painter) {
    painter.setBrush(warning);
    painter.drawRoundedRect(pill, 10, 10);
    painter.setPen(kChromeWhite);
    // Painted once here: a watcher of painted texts (a test reading the screen) hears of the count
    // at each paint of the face instead.
    struct Restore {
      TextWatch::Watcher outer;
      ~Restore() { TextWatch::set(std::move(outer)); }
    } restore{TextWatch::set([this](const QPainter&, const PaintedText& text) { sprites_.countText = text; })};
    TextPainter::paint(painter, pill, QString::number(count_), badgeCountStyle(), leftToRightCentred());
  });
  // The key is stored only after both pixmaps are drawn, and must cover the same fields as the
  // test at the top.
  sprites_.count = count_;
  sprites_.warning = warning;
  sprites_.size = size();
  sprites_.dpr = dpr;
  return sprites_;
}

void KavroBadgeFace::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  solo_->paintBeneath(painter, event->region());
  const Sprites& drawn = sprites();
  if (pulsing_) {
    // The opacity applies to the halo alone and is reset before the pill, which is drawn last and
    // stays solid over it.
    painter.setOpacity(haloOpacity());
    painter.drawPixmap(0, 0, drawn.halo);
    painter.setOpacity(1.0);
  }
  painter.drawPixmap(0, 0, drawn.pill);
  if (TextWatch::active()) TextWatch::note(painter, drawn.countText);
}

KavroBadge::KavroBadge(int count, bool pulsing, QWidget* parent)
    : QWidget(parent), face_(new KavroBadgeFace) {
  setObjectName(QStringLiteral("kavro.badge"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  face_->setCount(count);
  face_->setPulsing(pulsing);
  // Created before the size is fixed, because resizeEvent() uses it.
  nudge_ = new Nudge(face_, count, NudgeKind::pop, this);
  setFixedSize(face_->sizeHint());
}

// The face takes the count first, since the size read next depends on it.
void KavroBadge::setCount(int count) {
  face_->setCount(count);
  setFixedSize(face_->sizeHint());
  nudge_->setTrigger(count);
}

void KavroBadge::setPulsing(bool pulsing) {
  face_->setPulsing(pulsing);
}

// Takes the corner of the visible pill, not of the widget: the spill is subtracted so callers can
// ignore the halo's margin. The result is rounded to whole pixels.
void KavroBadge::placePill(const QPointF& topLeft) {
  move(QPointF(topLeft - QPointF(kBadgeHaloSpill, kBadgeHaloSpill)).toPoint());
}

QSize KavroBadge::sizeHint() const {
  return face_->sizeHint();
}

void KavroBadge::resizeEvent(QResizeEvent*) {
  nudge_->setGeometry(rect());
}

// ---- avatar ----------------------------------------------------------------------------------------

QList<std::pair<qreal, qreal>> avatarRingDashes(qreal length) {
  QList<std::pair<qreal, qreal>> dashes;
  for (qreal start = 0; start < length; start += 9) dashes.append({start, std::min(start + 5, length)});
  return dashes;
}

void paintAvatarRing(QPainter& painter, const QRectF& box, const QColor& color, bool dashed) {
  // Inset by half the pen's width of 2, so the stroke's outer edge touches the box without
  // crossing it.
  const QRectF circle = box.adjusted(1, 1, -1, -1);
  QPen pen(color, 2);
  // Round caps add 1 at each end of a dash, so the gaps of 4 look about 2 wide.
  pen.setCapStyle(Qt::RoundCap);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  if (!dashed) {
    painter.drawEllipse(circle);
  } else {
    QPainterPath outline;
    outline.addEllipse(circle);
    const qreal length = outline.length();
    for (const auto& [from, to] : avatarRingDashes(length)) {
      QPainterPath dash;
      dash.moveTo(outline.pointAtPercent(outline.percentAtLength(from)));
      // Short steps along the outline so each dash follows the curve.
      for (qreal at = from + 1; at < to; at += 1)
        dash.lineTo(outline.pointAtPercent(outline.percentAtLength(at)));
      // The loop stops short of the end, so the exact end is joined here. It also gives a line to
      // a dash cut to less than one step.
      dash.lineTo(outline.pointAtPercent(outline.percentAtLength(to)));
      painter.drawPath(dash);
    }
  }
  painter.restore();
}

KavroAvatar::KavroAvatar(const KavroPerson& person, qreal diameter, QWidget* parent)
    : QWidget(parent), person_(person), diameter_(diameter) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(sizeHint());
}

void KavroAvatar::setPerson(const KavroPerson& person) {
  if (person == person_) return;
  person_ = person;
  update();
}

QSize KavroAvatar::sizeHint() const {
  // A fractional diameter is rounded up so the circle, painted at its exact size, is not clipped.
  return QSize(qCeil(diameter_), qCeil(diameter_));
}

void KavroAvatar::paintEvent(QPaintEvent*) {
  const KavroColors& c = KavroColors::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(0, 0, diameter_, diameter_);
  painter.setPen(Qt::NoPen);
  painter.setBrush(c.chromeActive);
  painter.drawEllipse(box);
  painter.setPen(kChromeWhite);
  TextOptions centred;
  centred.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  TextPainter::paint(painter, box, person_.initial, avatarInitialStyle(), centred);
  // The ring goes on last, over the edge of the disc. Online and offline differ in shape, solid or
  // dashed, as well as in colour.
  if (person_.online) {
    paintAvatarRing(painter, box, c.success, false);
  } else {
    paintAvatarRing(painter, box, c.textMuted, true);
  }
}

}  // namespace kavro
