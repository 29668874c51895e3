/*
 * Draws the PIN pad and turns taps and key presses into changes of the sign-in state. The PIN
 * itself lives in that state: a digit or backspace goes to the auth notifier, and render() brings
 * the result back to the dots, the notice and the button. PinEntry's own ref has an empty
 * callback, so its owner must call render() after each change. Submitting has three triggers: a
 * digit for which pushDigit() returns true, Enter, and the button.
 */
#include "app/pin_pad.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app_core/auth_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/control_row.h"
#include "design_system/icons.h"
#include "design_system/input.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/tokens/motion.h"
#include "design_system/touch.h"
#include "toolkit/animation_controller.h"
#include "toolkit/failure.h"

namespace kavro {

namespace {

constexpr double kFilledDiameter = 14;
constexpr double kEmptyDiameter = 12;
constexpr qreal kDisabledOpacity = 0.4;

double diameterFor(bool filled) {
  return filled ? kFilledDiameter : kEmptyDiameter;
}

// A focused text editor keeps its keys: digits typed into a field are not the PIN's.
bool textEditorHasFocus() {
  // The walk goes up through the parents because the focus may sit on a widget inside an editor
  // and not on the editor itself.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
        qobject_cast<QAbstractSpinBox*>(w))
      return true;
  }
  return false;
}

}  // namespace

// The controller starts at the resting diameter for the given state, so a new dot appears without
// moving.
PinDot::PinDot(bool filled, QWidget* parent)
    : QWidget(parent),
      filled_(filled),
      size_(std::make_unique<AnimationController>(AnimationController::unbounded(diameterFor(filled)))) {
  // The place stays 14 by 14 whatever the spring does, so neighbouring dots do not shift.
  setFixedSize(14, 14);
  size_->setMotionScope(this);
  connect(size_.get(), &AnimationController::valueChanged, this, [this] { update(); });
}

// Defined here because the header only forward-declares AnimationController, and unique_ptr needs
// the full type to delete it.
PinDot::~PinDot() = default;

double PinDot::diameter() const {
  return size_->value();
}

void PinDot::setFilled(bool filled) {
  // An unchanged state leaves a running spring alone. This matters because setPin() calls every
  // dot for each new PIN.
  if (filled == filled_) return;
  // The flag flips at once, so the colours change immediately while the diameter is still on its
  // way.
  filled_ = filled;
  static const SpringDescription spring = SpringDescription::from(MotionSpec::bouncy);
  size_->springTo(diameterFor(filled), spring);
}

void PinDot::paintEvent(QPaintEvent*) {
  const KavroColors& colors = KavroColors::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The controller has no bounds and a spring can pass its target, hence the clamp. At 14 the
  // circle below is 12 across, and the 2-wide pen centred on its edge brings the outside back to
  // 14; at 12 the circle is 10.
  const double d = std::max(0.0, diameter());
  const QPointF centre = QRectF(rect()).center();
  // The 2-wide border lies inside the diameter.
  const QRectF circle(centre.x() - d / 2 + 1, centre.y() - d / 2 + 1, d - 2, d - 2);
  if (filled_) {
    // The ink shadow (blur 6): a few widening rings of fading ink.
    p.setPen(Qt::NoPen);
    // The discs overlap, so the ink deepens towards the dot: 8% where one covers, about 15% under
    // two and 22% under all three.
    for (int i = 3; i >= 1; --i) {
      QColor glow = colors.ink;
      glow.setAlphaF(0.08);
      p.setBrush(glow);
      p.drawEllipse(circle.adjusted(-i, -i, i, i));
    }
    p.setBrush(colors.ink);
    p.setPen(QPen(colors.ink, 2));
  } else {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colors.line, 2));
  }
  p.drawEllipse(circle);
}

PinKey::PinKey(const QString& label, qreal diameter, QWidget* parent)
    : PaintedControl(parent), label_(label), diameter_(diameter) {
  setFixedSize(int(diameter), int(diameter));
  // "7" becomes "pin.key.7" and "<" becomes "pin.key.back".
  setObjectName(QStringLiteral("pin.key.") + (label == QStringLiteral("<") ? QStringLiteral("back") : label));
  // The blank place gets no press effect and no button role, so a screen reader is not offered a
  // key that does nothing.
  if (!label.isEmpty()) {
    tactile_ = new TactileScale(this, true, 0.92);
    markAccessibleButton(this, label, true);
  }
}

void PinKey::setSpokenName(const QString& name) {
  if (!label_.isEmpty()) markAccessibleButton(this, name, isEnabled());
}

QSize PinKey::sizeHint() const {
  return {int(diameter_), int(diameter_)};
}

void PinKey::paintContent(QPainter& p) {
  if (label_.isEmpty()) return;
  const KavroColors& colors = KavroColors::of(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Half of the 1.5-wide pen falls outside the path, so an inset of 0.75 keeps the outline within
  // the widget.
  const QRectF area = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
  p.setPen(QPen(colors.line, 1.5));
  p.setBrush(colors.surface);
  p.drawEllipse(area);
  if (label_ == QStringLiteral("<")) {
    const QRectF icon(area.center().x() - 11, area.center().y() - 11, 22, 22);
    paintIconFor(this, p, icon, u"delete.left", colors.textSecondary);
    return;
  }
  static const KavroTextStyle style = styleWith(KavroType::h3(), {.size = 22});
  p.setFont(style.font);
  p.setPen(colors.text);
  p.drawText(area, Qt::AlignCenter, label_);
}

// Either callback may be empty; the keys check before calling. The pad stores no PIN, it just
// reports taps and shows the length it is given.
PinPad::PinPad(std::function<void(const QString&)> onDigit, std::function<void()> onBackspace, QWidget* parent)
    : QWidget(parent), onDigit_(std::move(onDigit)), onBackspace_(std::move(onBackspace)) {
  setObjectName(QStringLiteral("pin.pad"));
  // A keypad reads 1-2-3 from the left in every language.
  setLayoutDirection(Qt::LeftToRight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto* dotRow = new QHBoxLayout;
  dotRow->setContentsMargins(0, 0, 0, 8);
  dotRow->setSpacing(16);
  dotRow->addStretch();
  for (int i = 0; i < kDots; ++i) {
    auto* dot = new PinDot(false, this);
    dot->setObjectName(QStringLiteral("pin.dot.%1").arg(i));
    dots_.append(dot);
    dotRow->addWidget(dot);
  }
  dotRow->addStretch();
  column->addLayout(dotRow);

  // The blank entry holds the left place in the last row, which keeps 0 under 8.
  static const char* const kRows[4][3] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"", "0", "<"}};
  for (const auto& labels : kRows) {
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addStretch();
    for (const char* text : labels) {
      const QString label = QString::fromLatin1(text);
      auto* key = new PinKey(label, kKeyDiameter, this);
      if (label == QStringLiteral("<")) {
        key->setOnTap([this] {
          if (onBackspace_) onBackspace_();
        });
      } else if (!label.isEmpty()) {
        // The label is captured by value, since the loop's variable is gone by the time of a tap.
        key->setOnTap([this, label] {
          if (onDigit_) onDigit_(label);
        });
      }
      keys_.append(key);
      row->addWidget(key);
    }
    row->addStretch();
    column->addLayout(row);
  }
}

void PinPad::setPin(const QString& pin) {
  // Fills from the left: with 4 digits, dots 0 to 3 are filled and 4 and 5 are empty. A PIN longer
  // than the row fills all the dots.
  for (int i = 0; i < dots_.size(); ++i) dots_[i]->setFilled(i < pin.size());
}

// Null when no key has that label, so callers must check the result.
PinKey* PinPad::key(const QString& label) const {
  for (PinKey* key : keys_)
    if (key->label() == label) return key;
  return nullptr;
}

void PinPad::setPadEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  for (PinKey* key : keys_) {
    key->setOpacity(enabled ? 1.0 : kDisabledOpacity);
    // The keys stay enabled as widgets and merely let presses pass through them, so isEnabled() on
    // a key does not tell whether the pad is on; padEnabled() does.
    key->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
  }
}

// ---- the entry ----------------------------------------------------------------------------------

namespace {
constexpr int kNoticeGap = 8;
constexpr int kButtonGap = 24;
}  // namespace

// Keeps the room of a one-line notice under the pad whether a notice shows or not; only a notice
// longer than one line makes it taller.
class PinEntry::NoticeSlot : public QWidget {
 public:
  // Takes over the banner, which is created without a parent. The second banner is never shown: it
  // holds a single character and an icon so that its height can stand for a one-line notice.
  NoticeSlot(NoticeBanner* banner, QWidget* parent) : QWidget(parent), banner_(banner) {
    banner->setParent(this);
    sizer_ = new NoticeBanner(QStringLiteral("0"), ChipTone::danger, this);
    sizer_->setIcon(QStringLiteral("clock"));
    sizer_->hide();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  bool hasHeightForWidth() const override { return true; }
  // If one line were 40 high, the slot would be 48 with no notice or a one-line one, and 68 with a
  // notice 60 high.
  int heightForWidth(int width) const override {
    // isVisibleTo() ignores whether the slot itself is on screen yet, so the height is already
    // right before the window is shown.
    const int shown = banner_->isVisibleTo(this) ? banner_->heightForWidth(width) : 0;
    return kNoticeGap + std::max(sizer_->heightForWidth(width), shown);
  }
  QSize sizeHint() const override {
    // Before the first layout the width is 0, so the banner's preferred width stands in for it.
    const int width = this->width() > 0 ? this->width() : banner_->sizeHint().width();
    return {banner_->sizeHint().width(), heightForWidth(width)};
  }
  QSize minimumSizeHint() const override { return {0, heightForWidth(width() > 0 ? width() : 320)}; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    // No layout manages the banner. It is placed by hand below the gap at its own height, so a
    // short notice does not stretch to fill the slot.
    banner_->setGeometry(0, kNoticeGap, width(), banner_->heightForWidth(width()));
  }

 private:
  NoticeBanner* banner_;
  NoticeBanner* sizer_;
};

// `submit` is called without a check, so it must hold a function.
PinEntry::PinEntry(const QString& name, std::function<void()> submit, QWidget* parent)
    : QWidget(parent), submit_(std::move(submit)) {
  setObjectName(name + QStringLiteral(".entry"));
  // Lets the entry take the focus by Tab or click, which it needs for keyPressEvent() to be
  // called.
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // A tapped digit takes the same path as a typed one, so both can trigger the submit.
  pad_ = new PinPad([this](const QString& key) { digit(key); },
                    [this] { ref_.notifier(authProvider).popDigit(); }, this);
  column->addWidget(pad_, 0, Qt::AlignHCenter);
  banner_ = new NoticeBanner(QString(), ChipTone::danger, nullptr);
  banner_->setObjectName(name + QStringLiteral(".banner"));
  banner_->hide();
  slot_ = new NoticeSlot(banner_, this);
  column->addWidget(slot_);
  column->addSpacing(kButtonGap);
  signIn_ = new KavroButton(QString(), [this] { submit_(); }, KavroButtonVariant::primary,
                            KavroButtonSize::regular, this);
  signIn_->setObjectName(name + QStringLiteral(".sign_in"));
  signIn_->setIcon(QStringLiteral("arrow.right.circle"));
  column->addWidget(signIn_);
}

PinEntry::~PinEntry() = default;

// While a wait is shown it hides any error and blocks the button: 30 seconds left gives the
// warning with 30, and at 0 the error, if there is one, takes its place. Without `showWait` the
// wait is ignored and the pad's enabled state is left as it was.
void PinEntry::render(const AuthState& auth, KavroBridge& core, bool showWait) {
  const bool waiting = showWait && auth.pinWaitSeconds > 0;
  pad_->setPin(auth.pin);
  if (showWait) pad_->setPadEnabled(!waiting && !auth.busy);
  // Set on each render so that the spoken name follows the interface language.
  if (PinKey* back = pad_->key(QStringLiteral("<"))) back->setSpokenName(trKey(core, QStringLiteral("login.pin_delete")));
  if (waiting) {
    banner_->setTone(ChipTone::warning);
    banner_->setIcon(QStringLiteral("clock"));
    banner_->setText(trKey(core, QStringLiteral("login.pin_wait"))
                         .replace(QStringLiteral("{seconds}"), QString::number(auth.pinWaitSeconds)));
  } else if (auth.error) {
    banner_->setTone(ChipTone::danger);
    banner_->setIcon(QStringLiteral("exclamationmark.circle"));
    banner_->setText(auth.error->of(core));
  }
  banner_->setVisible(waiting || auth.error.has_value());
  // Must come after the visibility change, because the slot's height depends on it. The call makes
  // the parent layout ask for that height again.
  slot_->updateGeometry();
  signIn_->setLabel(trKey(core, QStringLiteral("login.sign_in")));
  signIn_->setBusy(auth.busy);
  signIn_->setButtonEnabled(!waiting);
}

void PinEntry::digit(const QString& key) {
  if (ref_.notifier(authProvider).pushDigit(key)) submit_();
}

// Returning true claims the key. Releases, and keys meant for a focused editor, are turned away
// before anything changes.
bool PinEntry::handleKey(QKeyEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  if (textEditorHasFocus()) return false;
  switch (event->key()) {
    case Qt::Key_Backspace:
      ref_.notifier(authProvider).popDigit();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Repeats from a held Enter are claimed but not acted on, so one long press submits once and
      // the repeats reach no other handler.
      if (!event->isAutoRepeat()) submit_();
      return true;
    default:
      break;
  }
  // The digits of an Arabic keyboard layout are the same digits.
  if (const std::optional<int> typed = KavroDigitsFormatter::typedDigit(event->text())) {
    // The digit is rebuilt from its number, so the PIN gets "3" whichever script it was typed in.
    digit(QString::number(*typed));
    return true;
  }
  return false;
}

bool PinEntry::takeKey(QKeyEvent* event) {
  // Stays false if handleKey() throws, so a failed key is not accepted as handled.
  bool handled = false;
  runReported("PIN key", [&] { handled = handleKey(event); });
  if (handled) event->accept();
  return handled;
}

void PinEntry::keyPressEvent(QKeyEvent* event) {
  // The base class ignores the event, which lets Qt pass an unclaimed key on to the parent.
  if (!takeKey(event)) QWidget::keyPressEvent(event);
}

}  // namespace kavro
