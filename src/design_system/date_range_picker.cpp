/*
 * Turns day texts into dates and labels, and lets a person pick a reporting period by preset or by
 * days on a month calendar. The picker's trigger opens a sheet built on copies of its values; a
 * preset chip or the apply button closes that sheet with a window, which goes to the owner's
 * callback. Inside the sheet, cells report taps and hovers to the sheet, which holds start, end
 * and preview, and its refresh() pushes the result back to grid, summary, arrows, hint and button.
 * The grid and the summary keep no selection of their own: they read the sheet when they paint.
 */
#include "design_system/date_range_picker.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <any>

#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/control_row.h"
#include "design_system/glyphs.h"
#include "design_system/sheet.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "toolkit/async.h"
#include "toolkit/painted_control.h"
#include "toolkit/text_painter.h"

namespace kavro {

std::optional<QDate> kavroParseDay(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  // ASCII digits only: \d would also take other scripts' digits.
  static const QRegularExpression pattern(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
  const QRegularExpressionMatch match = pattern.match(text->trimmed());
  if (!match.hasMatch()) return std::nullopt;
  const int year = match.captured(1).toInt();
  const int month = match.captured(2).toInt();
  const int day = match.captured(3).toInt();
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  // An invalid date (2025-02-30) is refused rather than rolled into the next month.
  const QDate date(year, month, day);
  // Year 0000 is refused here too: it passes the pattern and the ranges above, but QDate has no
  // year 0.
  if (!date.isValid()) return std::nullopt;
  return date;
}

// The zero padding is what lets kavroParseDay read the text back: 5 March 2024 gives "2024-03-05",
// where "2024-3-5" would not match its pattern.
QString kavroFormatDay(QDate day) {
  return QStringLiteral("%1-%2-%3")
      .arg(day.year(), 4, 10, QChar(u'0'))
      .arg(day.month(), 2, 10, QChar(u'0'))
      .arg(day.day(), 2, 10, QChar(u'0'));
}

// Months count from 1 and the list from 0. value() gives an empty string past the end, so a short
// list costs the month's name, not a crash.
QString kavroDayLabel(const KavroCalendarChrome& chrome, QDate day) {
  return chrome.monthLabels.value(day.month() - 1) + u' ' + QString::number(day.day());
}

// The two days are written in the order given, so the caller passes the earlier one first.
QString kavroRangeLabel(const KavroCalendarChrome& chrome, QDate from, QDate to) {
  if (from == to) return kavroDayLabel(chrome, from);
  return kavroDayLabel(chrome, from) + QStringLiteral(" \u2013 ") + kavroDayLabel(chrome, to);
}

int kavroMonthLead(QDate month, int firstWeekday) {
  // Qt numbers Monday 1 to Sunday 7; the remainder makes Sunday 0, the numbering firstWeekday
  // uses.
  const int weekday = QDate(month.year(), month.month(), 1).dayOfWeek() % 7;  // Sunday 0
  // A C++ remainder keeps the sign, hence the + 7. With weeks from Monday (1) and a first day on
  // Sunday (0): -1 becomes 6, six empty slots. A Friday (5) gives 4.
  return ((weekday - firstWeekday) % 7 + 7) % 7;
}

namespace {

constexpr int kInset = 20;
constexpr int kCell = 44;
constexpr qreal kCircle = 40;
const QString kNoDay = QStringLiteral("\u2014");

QDate firstOfMonth(QDate day) {
  return QDate(day.year(), day.month(), 1);
}

// Leaves the painter's pen set to the text colour, so a caller that strokes something afterwards
// must set its own.
void paintText(QPainter& p, const QRectF& box, const QString& text, const KavroTextStyle& style,
               const QColor& color, Qt::Alignment alignment, int maxLines = 1) {
  TextOptions options;
  options.alignment = alignment;
  options.maxLines = maxLines;
  p.setPen(color);
  TextPainter::paint(p, box, text, style, options);
}

// A text in a style and a colour role of the theme.
class RoleText : public QWidget {
 public:
  RoleText(const KavroTextStyle& style, QColor KavroColors::*role, int maxLines = 1,
           Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignVCenter)
      : style_(style), role_(role), maxLines_(maxLines), alignment_(alignment) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Room for the full number of lines is kept even when the text is shorter, so a changed text
    // does not shift what lies below. Rounding up keeps a fractional line height from being
    // clipped.
    setFixedHeight(int(std::ceil(style_.lineHeight() * maxLines_)));
  }
  void setText(const QString& text) {
    text_ = text;
    update();
  }
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintText(p, QRectF(rect()), text_, style_, KavroColors::of(this).*role_, alignment_, maxLines_);
  }

 private:
  QString text_;
  // Held by reference: the style must outlive the widget.
  const KavroTextStyle& style_;
  // A pointer to the colour's member, not a colour: it is looked up in the theme at every paint.
  QColor KavroColors::*role_;
  int maxLines_;
  Qt::Alignment alignment_;
};

// Chips in rows that wrap, 8 apart both ways, from the start edge.
class ChipWrap : public QWidget {
 public:
  static constexpr int kGap = 8;

  // Chips flow in the order they are added. They get their geometry in resizeEvent, so add them
  // before the wrap is sized.
  void add(QWidget* chip) {
    chip->setParent(this);
    chips_.append(chip);
    updateGeometry();
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return place(width, false); }
  QSize sizeHint() const override { return {400, place(400, false)}; }
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void resizeEvent(QResizeEvent*) override { place(width(), true); }

 private:
  // One pass serves both measuring and placing, so the height promised to the layout matches the
  // rows laid out. Width 200 with chips 90, 80 and 70 wide, all 32 high: the second ends at 178,
  // the third would end at 256 and wraps to y 40, giving a height of 72.
  int place(int width, bool apply) const {
    int x = 0;
    int y = 0;
    int line = 0;
    for (QWidget* chip : chips_) {
      const QSize s = chip->sizeHint().boundedTo(QSize(width, QWIDGETSIZE_MAX));
      // The first chip of a row does not wrap, whatever its width; otherwise a wide one would
      // leave an empty row above it.
      if (x > 0 && x + s.width() > width) {
        x = 0;
        y += line + kGap;
        line = 0;
      }
      if (apply) {
        // x counts from the start edge; right to left it is mirrored, so in a width of 200 a
        // 90-wide first chip lands at 110.
        const int left = isRightToLeft() ? width - x - s.width() : x;
        chip->setGeometry(left, y, s.width(), s.height());
      }
      x += s.width() + kGap;
      line = std::max(line, s.height());
    }
    return chips_.isEmpty() ? 0 : y + line;
  }
  QList<QWidget*> chips_;
};

// The chosen days: captions over day labels, the start beside the end (or the preview).
class Summary : public QWidget {
 public:
  // The pointers are borrowed from the sheet that holds this widget and are read at paint time, so
  // update() is enough to show a new selection.
  explicit Summary(const DateRangeSheet* sheet, const KavroCalendarChrome* chrome, const KavroDateRangeLabels* labels)
      : sheet_(sheet), chrome_(chrome), labels_(labels) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The same sum as the offsets in paintEvent: margin, caption, gap, day, margin. Change them
    // together.
    setFixedHeight(int(std::ceil(12 + captionStyle().lineHeight() + 4 + KavroType::numMd().lineHeight() + 12)));
  }

 protected:
  static const KavroTextStyle& captionStyle() {
    static const KavroTextStyle style = styleWith(KavroType::label(), {.letterSpacing = 0.8});
    return style;
  }

  void paintEvent(QPaintEvent*) override {
    const KavroColors& c = KavroColors::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.surfaceSunken);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    p.fillRect(QRectF(width() / 2.0 - 0.5, (height() - 28) / 2.0, 1, 28), c.hairline);
    const qreal half = width() / 2.0;
    const bool rtl = isRightToLeft();
    auto side = [&](int index, const QString& caption, std::optional<QDate> day) {
      // Index 0 is the start side: the left half when reading left to right, the right half
      // otherwise. Index 1 takes the other one.
      const qreal left = (index == 0) != rtl ? 0 : half;
      const qreal captionHeight = captionStyle().lineHeight();
      paintText(p, QRectF(left + 8, 12, half - 16, captionHeight), caption, captionStyle(), c.textMuted,
                Qt::AlignCenter);
      paintText(p, QRectF(left + 8, 12 + captionHeight + 4, half - 16, KavroType::numMd().lineHeight()),
                day ? kavroDayLabel(*chrome_, *day) : kNoDay, KavroType::numMd(), c.text, Qt::AlignCenter);
    };
    side(0, labels_->fromCaption, sheet_->start());
    side(1, labels_->toCaption, sheet_->endSide());
  }

 private:
  const DateRangeSheet* sheet_;
  const KavroCalendarChrome* chrome_;
  const KavroDateRangeLabels* labels_;
};

// A month arrow: the chevron in a 44 box that springs to 0.97 and ticks when pressed.
class MonthArrow : public PaintedControl {
 public:
  MonthArrow(KavroGlyph glyph, const QString& label, std::function<void()> action, QWidget* parent)
      : PaintedControl(parent), glyph_(glyph), label_(label), action_(std::move(action)) {
    new TactileScale(this, true, 0.97);
    setFixedSize(kCell, kCell);
  }
  void setArrowEnabled(bool enabled) {
    enabled_ = enabled;
    pressable().setEnabled(enabled);
    // The action is kept in its own member because disabling clears the tap handler; enabling
    // again restores it from there.
    setOnTap(enabled ? action_ : nullptr);
    markAccessibleButton(this, label_, enabled);
    update();
  }
  bool isArrowEnabled() const { return enabled_; }

 protected:
  void paintContent(QPainter& painter) override {
    const KavroColors& c = KavroColors::of(this);
    const QRectF area(QPointF(width() - 16, height() - 16) / 2, QSizeF(16, 16));
    paintGlyphFor(this, painter, area, glyph_, enabled_ ? c.text : c.textMuted, false);
  }

 private:
  KavroGlyph glyph_;
  QString label_;
  std::function<void()> action_;
  bool enabled_ = true;
};

}  // namespace

// The weekday captions and the day cells of the month on show.
class DateMonthGrid : public QWidget {
 public:
  explicit DateMonthGrid(DateRangeSheet* sheet, const KavroCalendarChrome* chrome);
  // Lays out the month on show; the cells keep their widgets across months.
  void setMonth(QDate month);
  QDate month() const { return month_; }
  // The selection changed: announce and paint the cells anew.
  void refreshCells();
  int slots() const { return slots_; }
  int lead() const { return lead_; }
  QWidget* cellFor(QDate day) const;

  QSize sizeHint() const override { return {7 * kCell, headerHeight() + 4 + rows() * kCell}; }
  // No minimum width, so the columns may shrink with the sheet, but the full height, so no week is
  // cut off.
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Cell;
  int rows() const { return slots_ / 7; }
  static int headerHeight() { return int(std::ceil(KavroType::labelSm().lineHeight())); }
  void place();

  const KavroCalendarChrome* chrome_;
  QList<Cell*> cells_;  // 42: six weeks at most
  // Null until the first setMonth, so the sheet's first refresh() sees a difference and lays the
  // grid out.
  QDate month_;
  int lead_ = 0;
  int slots_ = 0;
};

class DateMonthGrid::Cell : public PaintedControl {
 public:
  Cell(DateRangeSheet* sheet, QWidget* parent) : PaintedControl(parent), sheet_(sheet) {
    // A press previews the day as hovering does, for input that has no hover.
    setOnPressDown([this] {
      if (day_) sheet_->showPreview(day_);
    });
  }

  // Gives this reused widget another day, or none for a slot outside the month. Days after today
  // are shown but cannot be picked; today itself can. The mark is refreshed last because it reads
  // the new day.
  void setDay(std::optional<QDate> day) {
    day_ = day;
    const bool future = day_ && *day_ > sheet_->today();
    const bool active = day_ && !future;
    pressable().setEnabled(active);
    setOnTap(active ? std::function<void()>([this] {
      KavroHaptics::selection();
      // The day is present here: this handler is installed just for an active day and replaced on
      // the next setDay.
      sheet_->tap(*day_);
    })
                    : nullptr);
    refreshMark();
  }
  std::optional<QDate> day() const { return day_; }
  bool isActive() const { return day_ && !(*day_ > sheet_->today()); }

  // Announced by its fixed day text; selected when an end or inside the range.
  void refreshMark() {
    if (day_) {
      // A future day is announced as disabled and without any selected state, rather than as
      // unselected.
      markAccessibleButton(this, kavroFormatDay(*day_), isActive(),
                           isActive() ? std::optional<bool>(inBand()) : std::nullopt);
    } else {
      unmarkAccessibleButton(this);
    }
    update();
  }

  bool inBand() const {
    const auto range = rangeEnds();
    return day_ && range && *day_ >= range->first && *day_ <= range->second;
  }

 protected:
  void enterEvent(QEnterEvent* event) override {
    if (day_ && pressable().isEnabled()) sheet_->showPreview(day_);
    PaintedControl::enterEvent(event);
  }
  void leaveEvent(QEvent* event) override {
    // Qt sends the leave to the old cell before the enter to the next, so moving across days
    // clears the preview and then sets the new one.
    if (day_ && pressable().isEnabled()) sheet_->showPreview(std::nullopt);
    PaintedControl::leaveEvent(event);
  }
  void pressChanged(bool down) override {
    PaintedControl::pressChanged(down);
    // A press that ends without a tap (cancelled) clears the preview; a tap replaces it anyway.
    if (!down && day_) sheet_->showPreview(std::nullopt);
  }

  // Painted from back to front: the range's band, the circle of an end or of today, then the
  // number. A lone start without a preview has no range yet and gets its circle without a band.
  void paintContent(QPainter& p) override {
    if (!day_) return;
    const KavroColors& c = KavroColors::of(this);
    const QDate day = *day_;
    const auto range = rangeEnds();
    // The previewed day counts as an end and gets the filled circle too. Comparing with an empty
    // start is simply false.
    const bool endpoint = day == sheet_->start() || (sheet_->endSide() && day == *sheet_->endSide());
    const QRectF band(0, (height() - kCell) / 2.0, width(), kCell);
    if (range && day >= range->first && day <= range->second) {
      const bool single = range->first == range->second;
      const bool roundStart = day == range->first || single;
      const bool roundEnd = day == range->second || single;
      const bool rtl = isRightToLeft();
      // Right to left, the earlier day lies on the right, so the rounded sides swap.
      const bool roundLeft = rtl ? roundEnd : roundStart;
      const bool roundRight = rtl ? roundStart : roundEnd;
      const qreal r = kCell / 2.0;
      QPainterPath path;
      // The squares added below overlap the rounded shape; with the default odd-even rule the
      // overlaps would become holes.
      path.setFillRule(Qt::WindingFill);
      path.addRoundedRect(band, r, r);
      // Squaring a side joins it to the neighbour's band. For the 5th to the 8th, left to right,
      // the 5th is round on the left, the 6th and 7th are square on both sides, and the 8th is
      // round on the right.
      if (!roundLeft) path.addRect(QRectF(band.left(), band.top(), band.width() / 2, band.height()));
      if (!roundRight) path.addRect(QRectF(band.center().x(), band.top(), band.width() / 2, band.height()));
      p.fillPath(path.simplified(), c.inkSoft);
    }
    const QRectF circle(QPointF(width() - kCircle, height() - kCircle) / 2, QSizeF(kCircle, kCircle));
    if (endpoint) {
      p.setPen(Qt::NoPen);
      p.setBrush(c.ink);
      p.drawEllipse(circle);
    } else if (day == sheet_->today()) {
      p.setPen(QPen(c.ink, 1));
      p.setBrush(Qt::NoBrush);
      // Half the pen's width inwards, so the ring's outer edge matches the filled circle.
      p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    const QColor ink = day > sheet_->today() ? c.textMuted : endpoint ? c.onInk : c.text;
    paintText(p, QRectF(rect()), QString::number(day.day()), KavroType::numMd(), ink, Qt::AlignCenter);
  }

 private:
  // Sorted, because a preview may lie before the start: start 10 and preview 5 give 5 to 10.
  // Nothing while either side is missing.
  std::optional<std::pair<QDate, QDate>> rangeEnds() const {
    const auto start = sheet_->start();
    const auto other = sheet_->endSide();
    if (!start || !other) return std::nullopt;
    return std::pair{std::min(*start, *other), std::max(*start, *other)};
  }

  DateRangeSheet* sheet_;
  std::optional<QDate> day_;
};

DateMonthGrid::DateMonthGrid(DateRangeSheet* sheet, const KavroCalendarChrome* chrome) : chrome_(chrome) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The longest case is a lead of 6 plus 31 days: 37 slots, rounded up to 42.
  for (int i = 0; i < 42; ++i) cells_.append(new Cell(sheet, this));
}

void DateMonthGrid::setMonth(QDate month) {
  month_ = month;
  lead_ = kavroMonthLead(month, chrome_->firstWeekday);
  const int days = month.daysInMonth();
  // Rounds up to whole weeks: a lead of 4 and 31 days give 35, five rows; a lead of 6 gives 37 and
  // so 42, six rows; no lead and 28 days need four.
  slots_ = (lead_ + days + 6) / 7 * 7;
  for (int i = 0; i < cells_.size(); ++i) {
    // With a lead of 4, slot 0 counts as -3 and slot 4 as day 1; numbers outside the month leave
    // the cell empty.
    const int dayNumber = i - lead_ + 1;
    cells_[i]->setDay(dayNumber >= 1 && dayNumber <= days ? std::optional(QDate(month.year(), month.month(), dayNumber))
                                                          : std::nullopt);
    cells_[i]->setVisible(i < slots_);
  }
  setFixedHeight(sizeHint().height());
  // Placed explicitly: between two months with the same number of rows the size does not change
  // and no resize event follows.
  place();
  update();
}

void DateMonthGrid::refreshCells() {
  for (Cell* cell : cells_) cell->refreshMark();
}

QWidget* DateMonthGrid::cellFor(QDate day) const {
  for (Cell* cell : cells_) {
    if (cell->day() == day) return cell;
  }
  return nullptr;
}

// Both edges of a column are rounded from the same products, so neighbours meet without a gap and
// the band runs on unbroken. At width 300 the first edges are 0, 43, 86, 129 and 171.
void DateMonthGrid::place() {
  const qreal w = width() / 7.0;
  const int top = headerHeight() + 4;
  for (int i = 0; i < slots_; ++i) {
    const int col = i % 7;
    const int visualCol = isRightToLeft() ? 6 - col : col;
    const int left = int(std::lround(visualCol * w));
    const int right = int(std::lround((visualCol + 1) * w));
    cells_[i]->setGeometry(left, top + (i / 7) * kCell, right - left, kCell);
  }
}

void DateMonthGrid::resizeEvent(QResizeEvent*) {
  place();
}

void DateMonthGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const qreal w = width() / 7.0;
  const QColor muted = KavroColors::of(this).textMuted;
  for (int col = 0; col < 7; ++col) {
    const int visualCol = isRightToLeft() ? 6 - col : col;
    // The captions already start at firstWeekday, so the column is the index; just the position is
    // mirrored.
    paintText(p, QRectF(visualCol * w, 0, w, headerHeight()), chrome_->weekdays.value(col), KavroType::labelSm(),
              muted, Qt::AlignCenter);
  }
}

// ---- the sheet ----

DateRangeSheet::DateRangeSheet(KavroCalendarChrome chrome, QList<KavroDatePreset> presets, KavroDateWindow window,
                               KavroDateRangeLabels labels, QWidget* parent)
    : QWidget(parent), chrome_(std::move(chrome)), window_(std::move(window)), labels_(std::move(labels)) {
  // A preset window carries no days, so nothing is selected and the calendar opens on today's
  // month.
  start_ = kavroParseDay(window_.from);
  end_ = kavroParseDay(window_.to);
  // If today's text cannot be read, 1 January 2000 stands in, and later days then count as future.
  today_ = kavroParseDay(chrome_.today).value_or(QDate(2000, 1, 1));
  month_ = firstOfMonth(start_.value_or(today_));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kInset, kInset, kInset, kInset);
  column->setSpacing(0);
  auto* title = new RoleText(KavroType::h2(), &KavroColors::text);
  title->setText(labels_.title);
  column->addWidget(title);
  column->addSpacing(16);
  auto* wrap = new ChipWrap;
  for (const KavroDatePreset& preset : presets) {
    // The calendar below is the custom choice, so it gets no chip.
    if (preset.key == kCustomPreset) continue;
    // A preset needs no apply step: its chip closes the sheet at once with the key and no days.
    // The key is copied because the loop's reference does not last until the tap.
    auto* chip = new KavroChip(
        preset.label, [this, key = preset.key] { KavroSheet::close(this, std::any(KavroDateWindow{key, {}, {}})); });
    chip->setSelected(preset.key == window_.preset);
    chip->setObjectName(QStringLiteral("kavro.date.preset.") + preset.key);
    wrap->add(chip);
    chips_.append(chip);
  }
  column->addWidget(wrap);
  column->addSpacing(16);
  column->addWidget(new KavroHairline(false));
  column->addSpacing(16);
  summary_ = new Summary(this, &chrome_, &labels_);
  column->addWidget(summary_);
  column->addSpacing(16);

  // The month bar: back arrow, title, forward arrow.
  monthBar_ = new QWidget;
  auto* bar = new QHBoxLayout(monthBar_);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(0);
  auto* back = new MonthArrow(KavroGlyph::chevronBack, labels_.previousMonth, [this] { step(-1); }, monthBar_);
  auto* forward = new MonthArrow(KavroGlyph::chevronForward, labels_.nextMonth, [this] { step(1); }, monthBar_);
  back->setObjectName(QStringLiteral("kavro.date.previous"));
  forward->setObjectName(QStringLiteral("kavro.date.next"));
  // Stored as plain QWidget pointers because the arrow and text classes are private here;
  // refresh() casts them back without a check, so these members must hold exactly those types.
  back_ = back;
  forward_ = forward;
  auto* titleText = new RoleText(KavroType::title(), &KavroColors::text, 1, Qt::AlignCenter);
  titleText->setObjectName(QStringLiteral("kavro.date.month"));
  monthTitle_ = titleText;
  bar->addWidget(back);
  bar->addWidget(titleText, 1, Qt::AlignVCenter);
  bar->addWidget(forward);
  column->addWidget(monthBar_);
  column->addSpacing(12);
  grid_ = new DateMonthGrid(this, &chrome_);
  column->addWidget(grid_);
  column->addSpacing(16);

  auto* footer = new QHBoxLayout;
  footer->setSpacing(12);
  auto* hint = new RoleText(KavroType::bodySm(), &KavroColors::textSecondary, 2);
  hint_ = hint;
  footer->addWidget(hint, 1, Qt::AlignVCenter);
  apply_ = new KavroButton(
      labels_.apply,
      [this] {
        if (auto window = applied()) KavroSheet::close(this, std::any(*window));
      },
      KavroButtonVariant::primary, KavroButtonSize::compact);
  apply_->setObjectName(QStringLiteral("kavro.date.apply"));
  footer->addWidget(apply_, 0, Qt::AlignVCenter);
  column->addLayout(footer);
  // Last, because it uses the widgets created above; it also lays out the first month.
  refresh();
}

QWidget* DateRangeSheet::cellFor(QDate day) const {
  return grid_->cellFor(day);
}

int DateRangeSheet::gridLead() const {
  return grid_->lead();
}

int DateRangeSheet::gridSlots() const {
  return grid_->slots();
}

QString DateRangeSheet::monthTitle() const {
  return static_cast<RoleText*>(monthTitle_)->text();
}

bool DateRangeSheet::canStepForward() const {
  return month_ < firstOfMonth(today_);
}

QString DateRangeSheet::hint() const {
  if (!start_) return labels_.pickStart;
  if (!end_) return labels_.pickEnd;
  return labels_.rangePicked;
}

// The first tap sets the start, the second completes the range, a third begins anew. Tapping 10
// then 5 gives 5 to 10, since an earlier day swaps the ends; tapping 10 twice gives a range of one
// day.
void DateRangeSheet::tap(QDate day) {
  if (!start_ || end_) {
    start_ = day;
    end_.reset();
  } else if (day < *start_) {
    end_ = start_;
    start_ = day;
  } else {
    end_ = day;
  }
  // Left in place, an old preview would show up as the end once a new start is picked.
  preview_.reset();
  refresh();
}

void DateRangeSheet::showPreview(std::optional<QDate> day) {
  // A preview has meaning just between the first tap and the second.
  if (!start_ || end_) return;
  // Hovering and pressing the same cell both ask for its day; the repeat must not refresh
  // everything again.
  if (day == preview_) return;
  preview_ = day;
  refresh();
}

// Paging leaves the selection alone, so a range can span months. The forward limit lies in the
// arrow's enabled state, not here.
void DateRangeSheet::step(int months) {
  month_ = firstOfMonth(month_.addMonths(months));
  refresh();
}

std::optional<KavroDateWindow> DateRangeSheet::applied() const {
  if (!start_) return std::nullopt;
  // A start without an end is applied as a single day, from and to alike; a preview is not taken
  // as the end.
  return KavroDateWindow{kCustomPreset, kavroFormatDay(*start_), kavroFormatDay(end_.value_or(*start_))};
}

void DateRangeSheet::refresh() {
  // setMonth replaces the cells' tap handlers, and a tap comes here from inside one. That is why
  // tap() must leave month_ unchanged.
  if (grid_->month() != month_) grid_->setMonth(month_);  // never from a cell: cells stay while picking
  static_cast<MonthArrow*>(back_)->setArrowEnabled(true);
  static_cast<MonthArrow*>(forward_)->setArrowEnabled(canStepForward());
  static_cast<RoleText*>(monthTitle_)->setText(chrome_.monthTitles.value(month_.month() - 1) + u' ' + QString::number(month_.year()));
  static_cast<RoleText*>(hint_)->setText(hint());
  apply_->setButtonEnabled(start_.has_value());
  grid_->refreshCells();
  summary_->update();
}

// ---- the picker ----

KavroDateRangePicker::KavroDateRangePicker(KavroCalendarChrome chrome, QList<KavroDatePreset> presets,
                                           KavroDateWindow window, KavroDateRangeLabels labels,
                                           std::function<void(const KavroDateWindow&)> onChanged, QWidget* parent)
    : QWidget(parent),
      chrome_(std::move(chrome)),
      presets_(std::move(presets)),
      window_(std::move(window)),
      labels_(std::move(labels)),
      onChanged_(std::move(onChanged)),
      trigger_(new KavroButton(QString(), [this] { open(); }, KavroButtonVariant::secondary, KavroButtonSize::compact)) {
  trigger_->setGlyph(KavroGlyph::calendar);
  trigger_->setObjectName(QStringLiteral("kavro.date.trigger"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(trigger_, 0, Qt::AlignLeading | Qt::AlignVCenter);
  row->addStretch();
  setWindow(window_);
}

// Does not call onChanged_, so the owner can call this from its own change handler without a loop.
void KavroDateRangePicker::setWindow(KavroDateWindow window) {
  window_ = std::move(window);
  trigger_->setLabel(triggerText());
}

QString KavroDateRangePicker::triggerText() const {
  if (window_.preset == kCustomPreset) {
    const auto from = kavroParseDay(window_.from);
    const auto to = kavroParseDay(window_.to);
    // A custom window with a missing or unreadable day falls through to a preset's label or the
    // general custom one.
    if (from && to) return kavroRangeLabel(chrome_, *from, *to);
  }
  for (const KavroDatePreset& preset : presets_) {
    if (preset.key == window_.preset) return preset.label;
  }
  return labels_.custom;
}

void KavroDateRangePicker::open() {
  // The sheet gets copies, so a setWindow on the picker while it is open does not disturb the
  // choice being made.
  auto builder = [chrome = chrome_, presets = presets_, window = window_, labels = labels_] {
    return new DateRangeSheet(chrome, presets, window, labels);
  };
  launchFor(
      this, showKavroSheet<KavroDateWindow>(this, builder, SheetOptions{.size = SheetSize::hug}),
      [this](std::optional<KavroDateWindow> chosen) {
        // The choice is reported, not stored: the trigger's text changes when the owner answers
        // with setWindow.
        if (chosen && onChanged_) onChanged_(*chosen);
      },
      "date range picker");
}

}  // namespace kavro
