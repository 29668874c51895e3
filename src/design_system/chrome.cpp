/*
 * Builds the frame around a screen: a side rail of tabs with a top bar on tablets, a bottom tab
 * bar with a top bar on phones. KavroShellScaffold takes the tabs, the person and the top bar data
 * and passes them down; its relayout() picks the form, shows the matching tab strip and gives the
 * body the remaining space. Tabs reach both strips, so either can be shown at once, while the
 * person goes to just one place. Positions are mostly computed left to right and mirrored when
 * placed or painted, so a change of direction means placing again. Setters place their children
 * themselves and do not wait for a resize.
 */
#include "design_system/chrome.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

#include "design_system/control_row.h"
#include "design_system/playful.h"
#include "design_system/responsive.h"
#include "design_system/single_child.h"
#include "design_system/toast.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "toolkit/direction.h"
#include "toolkit/media.h"
#include "toolkit/text_painter.h"

namespace kavro {

namespace {

constexpr qreal kRailWidth = 88;
// A 72-wide tab centred in the 88-wide rail leaves 8 on each side.
constexpr qreal kRailTabWidth = 72;
constexpr qreal kRailTabHeight = 68;
constexpr qreal kBarTabHeight = 48;
constexpr qreal kTopRowHeight = 56;
constexpr qreal kTopGap = 12;
constexpr qreal kWhoMaxWidth = 140;

// Cached by the address of the base style, so pass only long-lived styles such as those of
// KavroType, not a temporary. References into a std::map stay valid when entries are added, so
// callers may keep the result.
const KavroTextStyle& semibold(const KavroTextStyle& base) {
  // One per base style: the chrome's labels are all weight 600.
  static std::map<const KavroTextStyle*, KavroTextStyle> styles;
  auto it = styles.find(&base);
  if (it == styles.end()) it = styles.emplace(&base, styleWith(base, {.weight = QFont::DemiBold})).first;
  return it->second;
}

qreal lineHeight(const KavroTextStyle& style) {
  // Measured on a tall letter and one with a descender; the huge width rules out wrapping, so this
  // is the height of a single line.
  return std::ceil(TextPainter::measure(QStringLiteral("Ag"), style, 1e6).size.height());
}

TextOptions centred() {
  TextOptions options;
  options.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  return options;
}

QMarginsF safePadding(const QWidget* widget) {
  return mediaOf(widget).safePadding;
}

// Tab content: white on `chromeActive` when selected, muted on nothing otherwise.
QColor tabContent(const QWidget* widget, bool selected) {
  return selected ? kChromeWhite : KavroColors::of(widget).onChromeMuted;
}

// Leaves the painter without a pen when it paints, so callers set their own pen before drawing
// text.
void paintTabFill(QPainter& painter, const QWidget* widget, bool selected, qreal radius) {
  if (!selected) return;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(KavroColors::of(widget).chromeActive);
  painter.drawRoundedRect(QRectF(widget->rect()), radius, radius);
}

// Keeps `badge` in step with `tab`: made when the count first rises above 0, hidden at 0, pulsing while
// the tab is not selected.
void syncBadge(QWidget* host, KavroBadge*& badge, const KavroTab& tab, bool selected) {
  // The badge pointer is a reference to the tab's own member, so the new badge is stored there.
  // Once made it is kept and reused; a tab that never had a count never gets one.
  if (tab.badge > 0 && !badge) badge = new KavroBadge(tab.badge, !selected, host);
  if (!badge) return;
  if (tab.badge > 0) {
    badge->setCount(tab.badge);
    badge->setPulsing(!selected);
  } else {
    // A hidden badge stops its halo.
    badge->setPulsing(false);
  }
  // Also shows a badge just created: Qt keeps a child hidden when it is added to a parent already
  // on screen.
  badge->setVisible(tab.badge > 0);
}

// What a tab says: its label, and the count its badge shows ("Online, 1").
QString spokenTab(const KavroTab& tab) {
  return tab.badge > 0 ? tab.label + QStringLiteral(", ") + QString::number(tab.badge) : tab.label;
}

// Places the badge's pill `top` from the top and `end` from the end edge of its host.
void placeBadge(QWidget* host, KavroBadge* badge, qreal top, qreal end) {
  if (!badge) return;
  // The badge widget is wider than its pill by the halo's spill on both sides; `end` is measured
  // to the pill, not to the halo.
  const qreal pillWidth = badge->width() - 2 * kBadgeHaloSpill;
  // For a host 72 wide, an end of 10 and a pill of 20, x is 42; mirrored for right-to-left it
  // becomes 10.
  const QRectF ltr(host->width() - end - pillWidth, top, pillWidth, 20);
  badge->placePill(mirrorRect(host, ltr).topLeft());
  badge->raise();
}

}  // namespace

// ---- the person --------------------------------------------------------------------------------------

namespace chrome {

// The person's avatar and name in two fixed forms: vertical, a 40 avatar with the name under it,
// for the rail; horizontal, a 28 avatar with the name beside it, for the top bar. The avatar is a
// child widget, while the name is painted by this control.
Who::Who(bool vertical, QWidget* parent)
    : PaintedControl(parent),
      vertical_(vertical),
      avatar_(new KavroAvatar(KavroPerson{}, vertical ? 40 : 28, this)),
      name_(this),
      tactile_(new TactileScale(this, true, kChromePressedScale)) {
  setObjectName(QStringLiteral("kavro.who"));
  name_.setStyle(vertical ? semibold(KavroType::labelSm()) : semibold(KavroType::body()));
  TextOptions options;
  options.alignment =
      vertical ? (Qt::AlignHCenter | Qt::AlignVCenter) : (Qt::AlignLeading | Qt::AlignVCenter);
  name_.setOptions(options);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Who::setPerson(const KavroPerson& person, std::function<void()> onTap) {
  avatar_->setPerson(person);
  name_.setText(person.name);
  setAccessibleName(person.name);
  // Tested before onTap is moved away below; after the move it could no longer tell whether there
  // is an action.
  if (onTap) {
    markAccessibleButton(this, person.name, true);
  } else {
    unmarkAccessibleButton(this);
  }
  setOnTap(std::move(onTap));
  // Comes after the name is set, because the size hint measures it.
  setFixedSize(sizeHint());
  // A new name may leave the size unchanged, and Qt then sends no resize event, so the avatar is
  // placed directly. The handler must therefore not touch its event argument, which is null here.
  resizeEvent(nullptr);
  update();
}

QSize Who::sizeHint() const {
  // The rail's whole width, not a tab's: a name such as "Layla Mansour" fits whole in it.
  if (vertical_) return QSize(int(kRailWidth), int(40 + 6 + lineHeight(name_.style())));
  const qreal natural = 28 + 10 + chromeTextWidth(name_.text(), name_.style());
  // The cap covers avatar and gap as well: a name of 150 would need 188, gets 140, and is left 102
  // for its text.
  return QSize(int(std::ceil(std::min(kWhoMaxWidth, natural))), 28);
}

void Who::resizeEvent(QResizeEvent*) {
  if (vertical_) {
    avatar_->move(int((width() - 40) / 2), 0);
  } else {
    placeMirrored(this, avatar_, QRectF(0, (height() - 28) / 2.0, 28, 28));
  }
}

void Who::changeEvent(QEvent* event) {
  // A new reading direction does not resize the widget, so the avatar has to be moved to the other
  // side here.
  if (event->type() == QEvent::LayoutDirectionChange) resizeEvent(nullptr);
  PaintedControl::changeEvent(event);
}

void Who::paintContent(QPainter& painter) {
  const KavroColors& c = KavroColors::of(this);
  if (vertical_) {
    painter.setPen(c.onChromeMuted);
    // The name starts at 46, below the 40 avatar and a gap of 6, as sizeHint() reserves.
    name_.paint(painter, QRectF(0, 46, width(), height() - 46));
  } else {
    painter.setPen(c.onChrome);
    // 38 is the 28 avatar plus the gap of 10; the max keeps the width from going negative in a
    // very narrow widget.
    name_.paint(painter, mirrorRect(this, QRectF(38, 0, std::max(0, width() - 38), height())));
  }
}

// ---- bar tab ---------------------------------------------------------------------------------------

BarTab::BarTab(QWidget* parent)
    : PaintedControl(parent), label_(this), tactile_(new TactileScale(this, true, kChromePressedScale)) {
  setObjectName(QStringLiteral("kavro.barTab"));
  label_.setStyle(KavroType::labelSm());
  label_.setOptions(centred());
}

void BarTab::set(const KavroTab& tab, bool selected, std::function<void()> onTap) {
  tab_ = tab;
  selected_ = selected;
  label_.setText(tab.label);
  setOnTap(std::move(onTap));
  markAccessibleButton(this, spokenTab(tab), true, selected);
  syncBadge(this, badge_, tab, selected);
  // Runs after syncBadge(), which may have just made the badge or changed its count, and the
  // placement uses its width.
  placeBadge();
  update();
}

void BarTab::placeBadge() {
  // The namespace is spelled out because this method's own name hides the free function.
  kavro::placeBadge(this, badge_, 2, 12);
}

void BarTab::resizeEvent(QResizeEvent*) {
  placeBadge();
}

void BarTab::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) placeBadge();
  PaintedControl::changeEvent(event);
}

void BarTab::paintContent(QPainter& painter) {
  paintTabFill(painter, this, selected_, 12);
  const QColor content = tabContent(this, selected_);
  const qreal labelHeight = lineHeight(label_.style());
  // Glyph, gap and label are centred as one block: with a height of 48 and a label line of 16 the
  // block is 41, so it starts at 3.5 and the label 25 lower, at 28.5.
  const qreal top = (height() - (22 + 3 + labelHeight)) / 2;
  paintGlyphFor(this, painter, QRectF((width() - 22) / 2.0, top, 22, 22), tab_.glyph, content, selected_);
  painter.setPen(content);
  label_.paint(painter, QRectF(4, top + 25, std::max(0, width() - 8), labelHeight));
}

}  // namespace chrome

// ---- rail tab --------------------------------------------------------------------------------------

KavroRailTab::KavroRailTab(const KavroTab& tab, bool selected, std::function<void()> onTap, QWidget* parent)
    : PaintedControl(parent),
      label_(this),
      glyph_(new KavroGlyphIcon(tab.glyph, 26)),
      bell_(new BellShake(glyph_, tab.ring, this)),
      tactile_(new TactileScale(this, true, kChromePressedScale)) {
  setObjectName(QStringLiteral("kavro.railTab"));
  label_.setStyle(semibold(KavroType::label()));
  label_.setOptions(centred());
  // Fixed before set() runs, because set() centres the bell using the current width and height.
  setFixedSize(int(kRailTabWidth), int(kRailTabHeight));
  set(tab, selected, std::move(onTap));
  // The rail's colour under the tab: its badge's pulsing halo then repaints the tab alone, not the rail
  // and the window above it.
  setOpaqueBackdrop(this, KavroColors::of(this).chrome);
}

void KavroRailTab::set(const KavroTab& tab, bool selected, std::function<void()> onTap) {
  tab_ = tab;
  selected_ = selected;
  label_.setText(tab.label);
  glyph_->setGlyph(tab.glyph);
  glyph_->setDuotone(selected);
  // The glyph is a child widget that paints itself, so it has to be told its colour; the label
  // takes its colour at each paint.
  glyph_->setColor(tabContent(this, selected));
  bell_->setTrigger(tab.ring);
  setOnTap(std::move(onTap));
  markAccessibleButton(this, spokenTab(tab), true, selected);
  syncBadge(this, badge_, tab, selected);
  placeChildren();
  update();
}

void KavroRailTab::placeChildren() {
  // The same sum as in paintContent(), which draws the label under this glyph; change both
  // together. With a height of 68 and a label line of 18 the block is 49 and starts at 9.5.
  const qreal top = (height() - (26 + 5 + lineHeight(label_.style()))) / 2;
  bell_->setGeometry(QRectF((width() - 26) / 2.0, top, 26, 26).toRect());
  placeBadge(this, badge_, 8, 10);
}

void KavroRailTab::resizeEvent(QResizeEvent*) {
  placeChildren();
}

void KavroRailTab::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) placeChildren();
  // The glyph's colour and the backdrop were handed over as values, so a change of theme has to
  // hand them over again.
  if (event->type() == QEvent::PaletteChange) {
    glyph_->setColor(tabContent(this, selected_));
    setOpaqueBackdrop(this, KavroColors::of(this).chrome);
  }
  PaintedControl::changeEvent(event);
}

void KavroRailTab::paintContent(QPainter& painter) {
  paintTabFill(painter, this, selected_, 14);
  const qreal labelHeight = lineHeight(label_.style());
  const qreal top = (height() - (26 + 5 + labelHeight)) / 2;
  painter.setPen(tabContent(this, selected_));
  // 31 is the 26 glyph plus the gap of 5.
  label_.paint(painter, QRectF(2, top + 31, width() - 4, labelHeight));
}

// ---- rail ------------------------------------------------------------------------------------------

KavroRail::KavroRail(QWidget* parent)
    : QWidget(parent), mark_(new AnimatedBrandMark(26, QColor(), this)), who_(new chrome::Who(true, this)) {
  setObjectName(QStringLiteral("kavro.rail"));
  setFixedWidth(int(kRailWidth));
  // Stays hidden until setPerson() brings somebody to show.
  who_->hide();
}

void KavroRail::setTabs(const QList<KavroTab>& tabs, int selectedIndex, KavroSelect onSelect) {
  // Tabs are kept by position, so a tab that stays keeps its bell and badge running.
  while (tabs_.size() > size_t(tabs.size())) {
    // Surplus tabs go from the end, and deleting the widget also takes it out of its Qt parent.
    delete tabs_.back();
    tabs_.pop_back();
  }
  for (int i = 0; i < tabs.size(); ++i) {
    // The index is captured by value, so each tab reports its own position; a kept tab is given a
    // fresh callback along with its new data.
    auto tap = [onSelect, i] {
      if (onSelect) onSelect(i);
    };
    if (size_t(i) < tabs_.size()) {
      tabs_[i]->set(tabs[i], i == selectedIndex, tap);
    } else {
      tabs_.push_back(new KavroRailTab(tabs[i], i == selectedIndex, tap, this));
      // A child added to a rail already on screen stays hidden until it is shown.
      tabs_.back()->show();
    }
  }
  relayout();
}

void KavroRail::setPerson(const std::optional<KavroPerson>& person, std::function<void()> onPerson) {
  // Without a person the old name and avatar stay in the hidden widget; hiding it is enough.
  if (person) who_->setPerson(*person, std::move(onPerson));
  who_->setVisible(bool(person));
  relayout();
}

// Stacks the mark and the tabs from the top and sets the person against the bottom, both inside
// the safe padding. The pieces are centred across the rail, so nothing needs mirroring.
void KavroRail::relayout() {
  const QMarginsF safe = safePadding(this);
  mark_->setColor(KavroColors::of(this).onChrome);
  mark_->setBackdrop(KavroColors::of(this).chrome);
  // With no safe padding the mark's box runs from 16 to 60 with the mark at 25, and the tabs start
  // at 74, 148, 222 and so on.
  qreal y = safe.top() + 16;
  // The mark is centred in a 44 × 44 box.
  mark_->move(int((width() - 26) / 2.0), int(y + (44 - 26) / 2.0));
  y += 44 + 14;
  for (KavroRailTab* tab : tabs_) {
    tab->move(int((width() - kRailTabWidth) / 2), int(y));
    y += kRailTabHeight + 6;
  }
  const QSize who = who_->sizeHint();
  who_->move((width() - who.width()) / 2, int(height() - safe.bottom() - 18 - who.height()));
}

void KavroRail::resizeEvent(QResizeEvent*) {
  relayout();
}

void KavroRail::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), KavroColors::of(this).chrome);
  // Repeated here so that a repaint after a theme change updates the mark too, even when no new
  // layout takes place.
  mark_->setColor(KavroColors::of(this).onChrome);
  mark_->setBackdrop(KavroColors::of(this).chrome);
}

// ---- tab bar ---------------------------------------------------------------------------------------

KavroTabBar::KavroTabBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("kavro.tabBar"));
  // A toast never covers the tabs.
  ToastHost::keepClearOf(this);
}

void KavroTabBar::setTabs(const QList<KavroTab>& tabs, int selectedIndex, KavroSelect onSelect) {
  // Matches the number of tab widgets to the list first, so the loop below can update every
  // position in the same way.
  while (tabs_.size() > size_t(tabs.size())) {
    delete tabs_.back();
    tabs_.pop_back();
  }
  while (tabs_.size() < size_t(tabs.size())) {
    tabs_.push_back(new chrome::BarTab(this));
    tabs_.back()->show();
  }
  for (int i = 0; i < tabs.size(); ++i) {
    tabs_[i]->set(tabs[i], i == selectedIndex, [onSelect, i] {
      if (onSelect) onSelect(i);
    });
  }
  relayout();
}

int KavroTabBar::barHeight() const {
  // The tab height with 8 above and below comes to 64; a bottom safe padding of 34 makes it 98.
  // The scaffold reserves this height, and the tabs stay above the padded strip.
  return int(std::ceil(8 + kBarTabHeight + 8 + safePadding(this).bottom()));
}

void KavroTabBar::relayout() {
  // Without tabs there is nothing to place, and the share below would divide by zero.
  if (tabs_.empty()) return;
  // Equal shares between margins of 8: a width of 376 with four tabs gives 90 each, starting at 8,
  // 98, 188 and 278.
  const qreal share = (width() - 16.0) / qreal(tabs_.size());
  for (size_t i = 0; i < tabs_.size(); ++i) {
    placeMirrored(this, tabs_[i], QRectF(8 + share * qreal(i), 8, share, kBarTabHeight));
  }
}

void KavroTabBar::resizeEvent(QResizeEvent*) {
  relayout();
}

void KavroTabBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), KavroColors::of(this).chrome);
}

// ---- top bar ---------------------------------------------------------------------------------------

KavroTopBar::KavroTopBar(QWidget* parent)
    : QWidget(parent),
      who_(new chrome::Who(false, this)),
      pill_(new KavroOutboxPill(OutboxState::synced, QString(), 0, nullptr, this)),
      title_(this),
      subtitle_(this) {
  setObjectName(QStringLiteral("kavro.topBar"));
  title_.setStyle(semibold(KavroType::body()));
  subtitle_.setStyle(KavroType::body());
  // The person and the pill exist from the start but stay hidden until data for them arrives.
  who_->hide();
  pill_->hide();
}

void KavroTopBar::setData(const KavroTopBarData& data) {
  data_ = data;
  title_.setText(data.title);
  // The label turns a missing subtitle into empty text; showsSubtitle() asks data_, which still
  // knows whether there was one.
  subtitle_.setText(data.subtitle.value_or(QString()));
  if (data.pill) pill_->setStatus(data.pill->state, data.pill->label, data.pill->count);
  if (data.pill) pill_->setAction(data.pill->onTap);
  pill_->setVisible(bool(data.pill));
  relayout();
}

void KavroTopBar::setPerson(const std::optional<KavroPerson>& person, std::function<void()> onPerson) {
  person_ = person;
  if (person) who_->setPerson(*person, std::move(onPerson));
  who_->setVisible(bool(person));
  relayout();
}

KavroOutboxPill* KavroTopBar::pill() const {
  // The pill widget outlives the data it showed, so callers get null whenever the current data has
  // none.
  return data_.pill ? pill_ : nullptr;
}

chrome::Who* KavroTopBar::who() const {
  return person_ ? who_ : nullptr;
}

bool KavroTopBar::showsSubtitle() const {
  return data_.subtitle && layoutOf(this) == KavroLayout::tablet;
}

int KavroTopBar::barHeight() const {
  return int(std::ceil(safePadding(this).top() + kTopRowHeight));
}

// Works inward from both edges: the pill moves `end`, the person and its dot move `start`, and the
// title and subtitle share what is left. The child widgets are mirrored as they are placed; the
// stored text and dot rectangles stay left to right and are mirrored in paintEvent().
void KavroTopBar::relayout() {
  const bool tablet = layoutOf(this) == KavroLayout::tablet;
  const qreal pad = tablet ? 24 : 16;
  const qreal top = safePadding(this).top();
  const qreal mid = top + kTopRowHeight / 2;
  const qreal dotWidth = chromeTextWidth(QStringLiteral("·"), KavroType::body());
  qreal start = pad;
  qreal end = width() - pad;

  if (data_.pill) {
    const QSize pill = pill_->sizeHint();
    placeMirrored(this, pill_,
                  QRectF(end - pill.width(), mid - pill.height() / 2.0, pill.width(), pill.height()));
    end -= pill.width() + kTopGap;
  }
  // Cleared first, because a null rectangle is what tells paintEvent() to draw no dot.
  whoDotRect_ = {};
  if (person_) {
    const QSize who = who_->sizeHint();
    placeMirrored(this, who_, QRectF(start, mid - who.height() / 2.0, who.width(), who.height()));
    // With a padding of 16, a person 100 wide and a dot 5 wide, the dot sits at 128 and the title
    // starts at 145.
    start += who.width() + kTopGap;
    whoDotRect_ = QRectF(start, top, dotWidth, kTopRowHeight);
    start += dotWidth + kTopGap;
  }

  // Pill and person can use up a narrow bar; the clamp then gives the title a width of 0 and not a
  // negative one.
  const qreal free = std::max<qreal>(0, end - start);
  const qreal titleNatural = chromeTextWidth(title_.text(), title_.style());
  subtitleDotRect_ = {};
  subtitleRect_ = {};
  if (showsSubtitle()) {
    // The title may take a quarter and the subtitle three quarters of what is left beside the dot;
    // what one leaves is not given to the other.
    const qreal shared = std::max<qreal>(0, free - dotWidth - 2 * kTopGap);
    // For example, 400 free with a dot of 6 leaves 370 after two gaps of 12, so the title gets at
    // most 92.5 and the subtitle at most 277.5.
    const qreal titleWidth = std::min(titleNatural, shared / 4);
    const qreal subtitleWidth =
        std::min(chromeTextWidth(subtitle_.text(), subtitle_.style()), shared * 3 / 4);
    titleRect_ = QRectF(start, top, titleWidth, kTopRowHeight);
    subtitleDotRect_ = QRectF(start + titleWidth + kTopGap, top, dotWidth, kTopRowHeight);
    subtitleRect_ = QRectF(subtitleDotRect_.right() + kTopGap, top, subtitleWidth, kTopRowHeight);
  } else {
    titleRect_ = QRectF(start, top, std::min(titleNatural, free), kTopRowHeight);
  }
  update();
}

void KavroTopBar::resizeEvent(QResizeEvent*) {
  relayout();
}

void KavroTopBar::changeEvent(QEvent* event) {
  // Moves the person and the pill to their new sides, which a change of direction alone would not
  // do, as it brings no resize.
  if (event->type() == QEvent::LayoutDirectionChange) relayout();
  QWidget::changeEvent(event);
}

void KavroTopBar::paintEvent(QPaintEvent*) {
  const KavroColors& c = KavroColors::of(this);
  QPainter painter(this);
  painter.fillRect(rect(), c.chrome);
  TextOptions leading;
  leading.alignment = Qt::AlignLeading | Qt::AlignVCenter;
  title_.setOptions(leading);
  subtitle_.setOptions(leading);
  auto paintDot = [&](const QRectF& box) {
    if (box.isNull()) return;
    painter.setPen(c.onChromeMuted);
    TextPainter::paint(painter, mirrorRect(this, box), QStringLiteral("·"), KavroType::body(), centred());
  };
  paintDot(whoDotRect_);
  painter.setPen(c.onChrome);
  title_.paint(painter, mirrorRect(this, titleRect_));
  if (!subtitleRect_.isNull()) {
    paintDot(subtitleDotRect_);
    painter.setPen(c.onChromeMuted);
    subtitle_.paint(painter, mirrorRect(this, subtitleRect_));
  }
}

// ---- scaffold --------------------------------------------------------------------------------------

KavroShellScaffold::KavroShellScaffold(QWidget* body, QWidget* parent)
    : QWidget(parent),
      body_(body),
      topBar_(new KavroTopBar(this)),
      rail_(new KavroRail(this)),
      tabBar_(new KavroTabBar(this)) {
  setObjectName(QStringLiteral("kavro.shellScaffold"));
  // Makes the scaffold the body's owner. Qt hides a widget when its parent is set, hence the
  // explicit show() that follows.
  body_->setParent(this);
  body_->show();
  tablet_ = layoutOf(this) == KavroLayout::tablet;
}

void KavroShellScaffold::setTabs(const QList<KavroTab>& tabs, int selectedIndex, KavroSelect onSelect) {
  // Both strips get the tabs, including the hidden one, so switching between tablet and phone form
  // needs no new data.
  rail_->setTabs(tabs, selectedIndex, onSelect);
  tabBar_->setTabs(tabs, selectedIndex, onSelect);
}

void KavroShellScaffold::setTopBar(const KavroTopBarData& data) {
  topBar_->setData(data);
}

void KavroShellScaffold::setPerson(const std::optional<KavroPerson>& person, std::function<void()> onPerson) {
  // Kept here because the place for the person depends on the form, which relayout() decides anew
  // each time.
  person_ = person;
  onPerson_ = std::move(onPerson);
  relayout();
}

void KavroShellScaffold::relayout() {
  // Read again at every layout, so a resize that changes the form also swaps the strips and moves
  // the person.
  tablet_ = layoutOf(this) == KavroLayout::tablet;
  // The person sits in the rail on tablets and at the start of the top bar on phones.
  rail_->setPerson(tablet_ ? person_ : std::nullopt, onPerson_);
  // The bar that does not carry the person gets nullopt, which hides its copy; the callback is
  // passed as a copy, so onPerson_ survives for the next layout.
  topBar_->setPerson(tablet_ ? std::nullopt : person_, onPerson_);
  rail_->setVisible(tablet_);
  tabBar_->setVisible(!tablet_);
  const qreal w = width();
  const qreal h = height();
  const qreal top = topBar_->barHeight();
  if (tablet_) {
    // The rail takes the full height and the top bar starts beside it: at 1000 by 700 with a top
    // bar of 56, the body is 912 by 644 at (88, 56).
    placeMirrored(this, rail_, QRectF(0, 0, kRailWidth, h));
    placeMirrored(this, topBar_, QRectF(kRailWidth, 0, std::max<qreal>(0, w - kRailWidth), top));
    placeMirrored(this, body_,
                  QRectF(kRailWidth, top, std::max<qreal>(0, w - kRailWidth), std::max<qreal>(0, h - top)));
  } else {
    // At 390 by 800 with a top bar of 56 and a tab bar of 64, the body is 680 high and the tab bar
    // starts at 736. These pieces span the full width, so they are not mirrored.
    const qreal bar = tabBar_->barHeight();
    topBar_->setGeometry(QRectF(0, 0, w, top).toRect());
    tabBar_->setGeometry(QRectF(0, h - bar, w, bar).toRect());
    body_->setGeometry(QRectF(0, top, w, std::max<qreal>(0, h - top - bar)).toRect());
  }
  update();
}

void KavroShellScaffold::resizeEvent(QResizeEvent*) {
  relayout();
}

void KavroShellScaffold::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) relayout();
  QWidget::changeEvent(event);
}

void KavroShellScaffold::paintEvent(QPaintEvent*) {
  const KavroColors& c = KavroColors::of(this);
  QPainter painter(this);
  painter.fillRect(rect(), c.chrome);
  // The canvas colour goes only behind the body, so the body need not fill its own background; the
  // rest keeps the chrome colour.
  painter.fillRect(body_->geometry(), c.canvas);
}

}  // namespace kavro
