/*
 * Builds the standard full-screen page: a header stacked over a body on the canvas colour. The
 * scaffold creates the header when the options carry a title, wraps it and, on request, the body
 * in a content frame, and sets the margins again on show and resize. It also follows the
 * navigator's stack and hands the header a back action while its route can be popped. The header
 * hides its back box until such an action arrives and indents the subtitle to match. The back
 * label is one string shared by all headers.
 */
#include "design_system/page.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QEvent>
#include <QPainter>

#include "design_system/clipped_text.h"
#include "design_system/tokens/kavro_colors.h"
#include "toolkit/empty_layout.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

const char* const kHeadingProperty = "kavroHeading";

class HeadingAccessible : public QAccessibleWidget {
 public:
  explicit HeadingAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Heading) {}
};

// Returning nullptr for unmarked widgets and plain objects leaves them to the other accessibility
// factories; a marked widget gets the Heading role.
QAccessibleInterface* headingFactory(const QString&, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  if (w && w->property(kHeadingProperty).toBool()) return new HeadingAccessible(w);
  return nullptr;
}

void markHeading(QWidget* widget) {
  // The static's initialiser runs once per process, so the factory is registered a single time
  // however many titles are marked.
  static const bool installed = [] {
    QAccessible::installFactory(headingFactory);
    return true;
  }();
  Q_UNUSED(installed);
  widget->setProperty(kHeadingProperty, true);
}

}  // namespace

KavroHeaderAction::KavroHeaderAction(KavroGlyph glyph, std::function<void()> onTap, const QString& tooltip,
                                     QWidget* parent)
    : KavroGlyphTile(glyph, std::move(onTap), KavroButtonSize::compact, parent) {
  if (!tooltip.isEmpty()) setTooltip(tooltip);
}

namespace {
QString& backLabel() {
  static QString label;
  return label;
}
}  // namespace

// Stores the text only: headers built later read it in their constructor, existing ones when a
// LocaleChange event reaches them. Set it before that event, or open headers keep the old label.
void KavroHeader::setBackLabel(const QString& label) {
  backLabel() = label;
}

KavroHeader::KavroHeader(const QString& title, QWidget* parent)
    : QWidget(parent),
      column_(new QVBoxLayout(this)),
      backBox_(new QWidget(this)),
      back_(new KavroGlyphTile(KavroGlyph::chevronBack, nullptr, KavroButtonSize::compact, backBox_)),
      title_(new KavroClippedText(title, KavroType::h1())),
      subtitle_(new KavroClippedText({}, KavroType::bodySm())),
      actionsRow_(new QHBoxLayout),
      subtitleRow_(new QWidget(this)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);

  auto* titleRow = new QWidget(this);
  titleRow->setMinimumHeight(kHeaderSpec.titleRowMinHeight);
  auto* row = new QHBoxLayout(titleRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* backRow = new QHBoxLayout(backBox_);
  backRow->setContentsMargins(0, 0, 0, 0);
  backRow->setSpacing(0);
  // The box holds the tile and the gap after it, so hiding it removes both and the title starts at
  // the edge. subtitleIndent() uses the same sum; change the two together.
  backBox_->setFixedSize(kHeaderSpec.backBox + kHeaderSpec.backGap, kHeaderSpec.backBox);
  back_->setTooltip(backLabel());
  backRow->addWidget(back_, 0, Qt::AlignCenter);
  backRow->addSpacing(kHeaderSpec.backGap);
  backBox_->hide();
  row->addWidget(backBox_, 0, Qt::AlignVCenter);
  title_->setObjectName(QStringLiteral("kavro.header.title"));
  title_->setAccessibleName(title);
  markHeading(title_);
  row->addWidget(title_, 1, Qt::AlignVCenter);
  actionsRow_->setContentsMargins(0, 0, 0, 0);
  actionsRow_->setSpacing(0);
  row->addLayout(actionsRow_);
  column_->addWidget(titleRow);

  auto* sub = new QHBoxLayout(subtitleRow_);
  sub->setContentsMargins(0, kHeaderSpec.subtitleGap, 0, 0);
  sub->setSpacing(0);
  // A box layout mirrors its items in a right-to-left layout but not its margins, so the indent is
  // an item of its own.
  subtitleIndent_ = new QWidget;  // its width is the indent, set by relayout
  subtitleIndent_->setFixedSize(0, 0);
  sub->addWidget(subtitleIndent_);
  subtitle_->setColor(KavroColors::of(this).textSecondary);
  // A subtitle that names a till, a person and a time takes a second line rather than cutting them.
  subtitle_->label().setOptions({2, Qt::AlignLeading | Qt::AlignVCenter});
  sub->addWidget(subtitle_, 1);
  subtitleRow_->hide();
  column_->addWidget(subtitleRow_);
  relayout();
}

void KavroHeader::setTitle(const QString& title) {
  title_->setText(title);
  title_->setAccessibleName(title);
}

void KavroHeader::setSubtitle(const QString& subtitle) {
  subtitle_->setText(subtitle);
  subtitleRow_->setVisible(!subtitle.isEmpty());
}

// Passing nullptr takes the back tile away. onBack_ is set first because hasBackTile(), and
// through it the indent that relayout() applies, reads that field.
void KavroHeader::setOnBack(std::function<void()> onBack) {
  onBack_ = std::move(onBack);
  back_->setAction(onBack_);
  backBox_->setVisible(bool(onBack_));
  relayout();
}

bool KavroHeader::hasBackTile() const {
  return bool(onBack_);
}

int KavroHeader::subtitleIndent() const {
  return hasBackTile() ? kHeaderSpec.backBox + kHeaderSpec.backGap : 0;
}

// A widget in both the old and the new list is kept alive and added again at its new place: when
// [a, b] becomes [b, c], a is deleted later, b moves to the front and c follows.
void KavroHeader::setActions(const QList<QWidget*>& actions) {
  // The old actions that are not kept and their gaps go.
  emptyLayout(actionsRow_, Emptying::deleteLater, [&](QWidget* w) { return actions.contains(w); });
  actions_.clear();
  for (QWidget* action : actions) {
    // Each action after a gap of 8 (a widget, so the gap follows the reading direction).
    auto* gap = new QWidget;
    gap->setFixedSize(kHeaderSpec.actionGap, 0);
    actionsRow_->addWidget(gap);
    actionsRow_->addWidget(action, 0, Qt::AlignVCenter);
    actions_.append(action);
  }
}

void KavroHeader::setBottom(QWidget* bottom) {
  // Deletion is deferred, so a strip can be replaced from inside its own event handler; passing
  // the current strip again must not delete it.
  if (bottom_ && bottom_ != bottom) bottom_->deleteLater();
  bottom_ = bottom;
  if (!bottom) return;
  column_->addSpacing(kHeaderSpec.bottomGap);
  column_->addWidget(bottom);
}

void KavroHeader::setSafeTop(bool safeTop) {
  safeTop_ = safeTop;
  relayout();
}

void KavroHeader::relayout() {
  const int top = safeTop_ ? qRound(mediaOf(this).safePadding.top()) : 0;
  column_->setContentsMargins(0, top, 0, 0);
  subtitleIndent_->setFixedSize(subtitleIndent(), 0);
}

void KavroHeader::changeEvent(QEvent* event) {
  // The subtitle holds a colour set explicitly, so a palette change has to set it again.
  if (event->type() == QEvent::PaletteChange) subtitle_->setColor(KavroColors::of(this).textSecondary);
  if (event->type() == QEvent::LocaleChange) back_->setTooltip(backLabel());
  QWidget::changeEvent(event);
}

void KavroHeader::showEvent(QShowEvent*) {
  relayout();
}

KavroPageScaffold::KavroPageScaffold(QWidget* body, KavroPageOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), column_(new QVBoxLayout(this)), body_(body) {
  column_->setSpacing(0);
  if (options_.title) {
    header_ = new KavroHeader(*options_.title);
    header_->setObjectName(QStringLiteral("kavro.page.header"));
    if (options_.subtitle) header_->setSubtitle(*options_.subtitle);
    header_->setActions(options_.actions);
    if (options_.headerBottom) header_->setBottom(options_.headerBottom);
    header_->setSafeTop(options_.safeTop);
    headerHolder_ = new QWidget;
    auto* pad = new QHBoxLayout(headerHolder_);
    pad->setSpacing(0);
    pad->addWidget(options_.contentWidth ? new KavroContentFrame(header_, *options_.contentWidth, true)
                                         : static_cast<QWidget*>(header_));
    column_->addWidget(headerHolder_);
  }
  // The column lays out this holder, either a frame around the body or the body itself; body()
  // still returns the caller's widget.
  bodyHolder_ = options_.contentWidth && options_.frameBody
                    ? new KavroContentFrame(body_, *options_.contentWidth, true)
                    : body_;
  column_->addWidget(bodyHolder_, 1);
  relayout();
}

void KavroPageScaffold::relayout() {
  // Without a header, a safe page keeps the body clear of the system areas at the top and sides.
  const QMarginsF safe = mediaOf(this).safePadding;
  // The header takes the top inset itself through setSafeTop(). Adding it here as well would move
  // the page down twice.
  const bool clearBody = options_.safeTop && !header_;
  column_->setContentsMargins(clearBody ? qRound(safe.left()) : 0, clearBody ? qRound(safe.top()) : 0,
                              clearBody ? qRound(safe.right()) : 0, 0);
  if (!headerHolder_) return;
  // In a content frame the frame keeps the gutters; otherwise the gutter at both sides (16 on a
  // phone, 24 on a tablet). 12 at the top either way.
  const int side = options_.contentWidth ? 0 : qRound(gutter(layoutOf(this)));
  headerHolder_->layout()->setContentsMargins(side, kHeaderSpec.pageTop, side, 0);
  column_->setSpacing(options_.contentWidth && options_.frameBody ? kHeaderSpec.bodyGap : 0);
}

void KavroPageScaffold::updateBack() {
  if (!header_) return;
  Route* route = Route::of(this);
  Navigator* navigator = route ? route->navigator() : nullptr;
  // Connected once; later calls find the connection and skip this. With the page as context, Qt
  // drops the connection when the page is destroyed.
  if (navigator && !stackWatch_) {
    stackWatch_ = connect(navigator, &Navigator::stackChanged, this, [this] { updateBack(); });
  }
  const bool canPop = route && route->isActive() && !route->isFirst();
  // Each stack change lands here, so leave early when the tile already matches; setOnBack() would
  // lay the header out again for nothing.
  if (canPop == header_->hasBackTile()) return;
  if (!canPop) {
    header_->setOnBack(nullptr);
    return;
  }
  // The route may refuse the pop (a form with unsaved changes closes its own way).
  header_->setOnBack([this] {
    // The route is looked up at tap time, since the page may have been covered after the action
    // was set; then the tap does nothing.
    if (Route* r = Route::of(this); r && r->navigator() && r->isCurrent()) r->navigator()->maybePop();
  });
}

void KavroPageScaffold::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), KavroColors::of(this).canvas);
}

void KavroPageScaffold::showEvent(QShowEvent*) {
  updateBack();
  relayout();
}

void KavroPageScaffold::resizeEvent(QResizeEvent*) {
  relayout();
}

void KavroPageScaffold::changeEvent(QEvent* event) {
  // A new parent can place the page under another route, which changes whether it can be popped.
  if (event->type() == QEvent::ParentChange) updateBack();
  QWidget::changeEvent(event);
}

}  // namespace kavro
