/*
 * Draws the sales dashboard and keeps it in step with the metrics provider. The page frame, with
 * its picker, error banner and empty content host, is made once per language, while the part under
 * the picker is replaced whenever the figures or the loading flag change. Picker and refresh
 * actions only start loads on the notifier; the result comes back as a state change that runs the
 * rebuild. The two chart widgets take finished numbers and texts and paint them without asking the
 * core again.
 */
#include "feature_settings/metrics_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/date_range_picker.h"
#include "design_system/list_row.h"
#include "design_system/page.h"
#include "design_system/spinner.h"
#include "design_system/states.h"
#include "design_system/status.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/view_pieces.h"
#include "feature_settings/metrics_state.h"
#include "feature_settings/page_pieces.h"
#include "records/order_act_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/direction.h"
#include "toolkit/text_painter.h"

namespace kavro {

namespace {

constexpr int kBarHeight = 8;
constexpr int kChartHeight = 128;
constexpr int kLabelGap = 4;

QWidget* centredSpinner() {
  auto* box = new QWidget();
  box->setObjectName(QStringLiteral("metrics.spinner"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  row->addWidget(new KavroSpinner(20));
  row->addStretch(1);
  return box;
}

// Rounded up so the text is not cut. The columns and the chart both use this height, which keeps
// the bars clear of the label strip.
int hourLabelHeight() {
  return int(std::ceil(KavroType::labelSm().lineHeight()));
}

// One hour's bar, read out as the label, the money and the orders. The chart paints the labels, which
// may be wider than a column.
class HourColumn : public QWidget {
 public:
  // The share is clamped to 0 to 1, so a bar cannot grow past the top of the chart.
  HourColumn(const MetricsHourView& hour, const QString& readOut, QWidget* parent)
      : QWidget(parent), share_(std::clamp(hour.share(), 0.0, 1.0)) {
    setAccessibleName(readOut);
    setObjectName(QStringLiteral("metrics.hour.%1").arg(hour.hour()));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const KavroColors& colors = KavroColors::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The column spans the full chart height, so the label strip and its gap are taken off first.
    // With a height of 128 and a label line of 16, 108 remain; a share of 0.5 then gives a bar of
    // 54, drawn from y 54 down to 108.
    const int free = height() - hourLabelHeight() - kLabelGap;
    // An hour without sales still gets a stub of 2 in the sunken colour, so the row of hours has
    // no holes. A very small share is raised to the same 2 but keeps the accent colour.
    const qreal bar = share_ > 0 ? std::max(2.0, free * share_) : 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(share_ > 0 ? colors.accent : colors.surfaceSunken);
    p.drawRoundedRect(QRectF(0, free - bar, width(), bar), 2, 2);
  }

 private:
  double share_;
};

}  // namespace

// ---- the share bar -------------------------------------------------------------------------------------

MetricsShareBar::MetricsShareBar(const QString& label, const QString& main, const QString& side, double share,
                                 Shade shade, QWidget* parent)
    : QWidget(parent), share_(std::clamp(share, 0.0, 1.0)), shade_(shade) {
  auto* column = pageColumn(this, kLabelGap);
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* name = new KavroRoleText(label, KavroType::body(), &KavroColors::text, 1);
  // The name alone stretches, which pushes both figures to the end edge.
  row->addWidget(name, 1);
  row->addWidget(new KavroRoleText(side, KavroType::num(), &KavroColors::textMuted, 1));
  row->addSpacing(12);
  row->addWidget(new KavroRoleText(main, KavroType::money(), &KavroColors::text, 1));
  column->addLayout(row);
  // An empty widget that only reserves the bar's place in the layout; the bar itself is painted by
  // the parent in paintEvent.
  track_ = new QWidget();
  track_->setFixedHeight(kBarHeight);
  column->addWidget(track_);
  // The three texts are joined so a screen reader gets the whole row from this one widget.
  setAccessibleName(label + QLatin1Char(' ') + main + QLatin1Char(' ') + side);
}

void MetricsShareBar::paintEvent(QPaintEvent*) {
  const KavroColors& colors = KavroColors::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // The track's geometry is in this widget's coordinates, the same ones the painter uses, so it
  // needs no mapping.
  const QRectF track = track_->geometry();
  p.setBrush(colors.surfaceSunken);
  p.drawRoundedRect(track, kBarHeight, kBarHeight);
  // A zero share leaves the bare track.
  if (share_ <= 0) return;
  // Measured from the left first: a share of 0.25 on a track 200 wide fills 50. The mirroring
  // below then places it at the start edge for the layout direction.
  const QRectF filled(track.left(), track.top(), track.width() * share_, track.height());
  p.setBrush(shade_ == Shade::first ? colors.accent : colors.info);
  p.drawRoundedRect(mirrorRect(this, filled), kBarHeight, kBarHeight);
}

// ---- the hour bars -------------------------------------------------------------------------------------

MetricsHourBars::MetricsHourBars(const QList<MetricsHourView>& hours, const std::function<QString(qint64)>& money,
                                 QWidget* parent)
    : QWidget(parent) {
  // Time runs left to right in every language.
  forceLeftToRight(this);
  // The fixed vertical policy holds the chart at the height from sizeHint, whatever room the page
  // has.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  for (const MetricsHourView& h : hours) {
    // The read-out carries the hour's label even when the chart shows none under that column.
    const QString readOut = h.label() + QLatin1Char(' ') + money(h.amountMinor()) + QStringLiteral(" · ") +
                            QString::number(h.orderCount());
    columns_ << new HourColumn(h, readOut, this);
    // Hours without a visible label add an empty string, so labels_ and columns_ stay the same
    // length and share one index.
    labels_ << (order_acts::labelsHour(h.hour()) ? h.label() : QString());
  }
}

void MetricsHourBars::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(KavroColors::of(this).textMuted);
  // Must be the same step as in resizeEvent, or labels drift from their columns. An empty list
  // would otherwise divide by zero.
  const qreal step = columns_.isEmpty() ? 0 : qreal(width()) / columns_.size();
  const TextOptions options{.maxLines = 1, .alignment = Qt::AlignHCenter | Qt::AlignTop, .direction = Qt::LeftToRight};
  for (qsizetype i = 0; i < labels_.size(); ++i) {
    if (labels_[i].isEmpty()) continue;
    // Centred under its column, with the room of the unlabelled neighbours; cut at the chart's edges.
    const qreal centre = step * (i + 0.5);
    // A label may reach one and a half steps to each side, three columns in all, but not past the
    // chart. With 24 hours on a width of 240 the step is 10: hour index 3 has its centre at 35 and
    // gets 20 to 50, while index 0 has its centre at 5 and gets only 0 to 10.
    const qreal half = std::min({step * 1.5, centre, width() - centre});
    TextPainter::paint(p, QRectF(centre - half, height() - hourLabelHeight(), 2 * half, hourLabelHeight()), labels_[i],
                       KavroType::labelSm(), options);
  }
}

QSize MetricsHourBars::sizeHint() const {
  return {200, kChartHeight};
}

void MetricsHourBars::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (columns_.isEmpty()) return;
  const qreal step = qreal(width()) / columns_.size();
  for (qsizetype i = 0; i < columns_.size(); ++i) {
    // Both edges are rounded from the exact step instead of adding up rounded widths, so no error
    // builds up across the row. Each side gives up one pixel: with a step of 10, column 1 runs
    // from 11 to 19, two pixels away from its neighbours. On a very narrow chart the width stops
    // at zero.
    const int left = int(std::round(step * i)) + 1;
    const int right = int(std::round(step * (i + 1))) - 1;
    columns_[i]->setGeometry(left, 0, std::max(0, right - left), height());
  }
}

// ---- the screen ----------------------------------------------------------------------------------------

MetricsScreen::MetricsScreen(QWidget* parent) : QWidget(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("screen.metrics"));
  pageColumn(this, 0);
  // Until this callback has run there is no content host, and rebuild returns at once.
  whenPlaced(this, [this] {
    // Noted before the page is made, so the first rebuild sees no language change and does not
    // make the page a second time.
    builtIn_ = ref_.read(localeGenerationProvider);
    makePage();
    // The first load starts with the first build, so the page opens on the spinner.
    reload();
    ref_.rebuildNow();
  });
}

// Replaces the whole page frame. The old content goes with the old scaffold, and content_ is a
// QPointer, so it turns null instead of dangling. The caller has to let rebuild run afterwards,
// because the new content host starts empty.
void MetricsScreen::makePage() {
  delete scaffold_;
  // Forgetting what was shown makes the next rebuild fill the new host even if the state is
  // unchanged.
  shown_.reset();
  {
    const std::shared_ptr<KavroBridge> core = bridge(ref_);
    const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };

    auto* body = new QWidget();
    auto* column = pageColumn(body, 0);
    column->setContentsMargins(0, 16, 0, 24);
    // The calendar words and the presets each have an empty value to fall back on, so the page can
    // still be made without them.
    const KavroCalendarChrome chrome = calendarChrome(readOr(
        DatePickerChromeView({}), [&] { return core->datePickerChrome(); }, "date picker chrome"));
    const QList<KavroDatePreset> presets =
        datePresets(readOr(QList<MetricsPresetView>(), [&] { return core->posMetricsPresets(); }, "metrics presets"));
    const KavroDateRangeLabels labels{tr("period.title"),         tr("metrics.custom_from"),  tr("metrics.custom_to"),
                                      tr("period.apply"),         tr("metrics.preset.custom"), tr("period.pick_start"),
                                      tr("period.pick_end"),      tr("period.range_picked"),   tr("period.previous_month"),
                                      tr("period.next_month")};
    // The picker opens on the provider's current period, so a page remade for another language
    // keeps the chosen days. Its callback only starts a load; the window shown is set again from
    // the state in rebuild.
    picker_ = new KavroDateRangePicker(chrome, presets, dateWindow(ref_.read(metricsProvider)), labels,
                                       [this](const KavroDateWindow& window) {
                                         launch(ref_.notifier(metricsProvider).apply(window), "metrics period");
                                       });
    picker_->setObjectName(QStringLiteral("metrics.period"));
    column->addWidget(picker_);
    column->addSpacing(16);
    // The box carries the space below the banner. Rebuild hides the box, not just the banner, so
    // no gap of 12 is left when there is no error.
    auto* errorBox = new QWidget();
    errorBox->setObjectName(QStringLiteral("metrics.error_box"));
    auto* errorColumn = pageColumn(errorBox, 0);
    errorColumn->setContentsMargins(0, 0, 0, 12);
    error_ = new NoticeBanner(QString(), ChipTone::danger);
    error_->setObjectName(QStringLiteral("metrics.error"));
    errorColumn->addWidget(error_);
    column->addWidget(errorBox);
    contentHost_ = new QWidget();
    pageColumn(contentHost_, 0);
    column->addWidget(contentHost_);
    column->addStretch(1);

    auto* refresh = new KavroHeaderAction(KavroGlyph::refresh, [this] { reload(); }, tr("metrics.retry"));
    refresh->setObjectName(QStringLiteral("metrics.refresh"));
    scaffold_ = new KavroPageScaffold(pageScroll(body), {.contentWidth = KavroContentWidth::reading,
                                                         .frameBody = true,
                                                         .title = tr("metrics.title"),
                                                         .actions = {refresh}});
    layout()->addWidget(scaffold_);
  }
}

// Passing no arguments keeps the chosen period. The first build, the header action, the retry
// button and a language change all come through here.
void MetricsScreen::reload() {
  launch(ref_.notifier(metricsProvider).load(), "metrics load");
}

void MetricsScreen::rebuild() {
  if (!contentHost_) return;
  followLocale(ref_, this);
  // After a language change the page is made again (the picker's presets and the figures' names are
  // the core's texts) and the figures read again in that language.
  if (const qint64 generation = ref_.watch(localeGenerationProvider); generation != builtIn_) {
    // Recorded before the reload, so a rebuild set off by the load finds the generations equal and
    // does not make the page again.
    builtIn_ = generation;
    makePage();
    reload();
  }
  // Taken after a possible reload above: the load sets its loading flag before it first suspends,
  // so this copy already has it.
  const MetricsState state = ref_.watch(metricsProvider);
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  scaffold_->header()->setTitle(trKey(*core, QStringLiteral("metrics.title")));
  scaffold_->header()->setSubtitle(state.data ? state.data->subtitle() : QString());
  picker_->setWindow(dateWindow(state));
  // The banner is independent of the content below, so a failed reload shows its error above the
  // figures that were kept.
  error_->parentWidget()->setVisible(state.error.has_value());
  if (state.error) error_->setText(state.error->of(*core));

  // Only the data and the loading flag decide the content. A change to anything else in the state
  // updates the header, picker and banner above without tearing down the figures.
  const auto look = std::make_pair(state.data, state.loading);
  if (shown_ == look) return;
  shown_ = look;
  delete content_;
  // Data comes first, so earlier figures stay up during a reload with a spinner among them. The
  // spinner alone stands for a first load, and the error state for a load that ended with nothing
  // to show.
  if (state.data) {
    content_ = figures(*state.data, state.loading);
  } else if (state.loading) {
    content_ = centredSpinner();
  } else {
    content_ = new ErrorState(trKey(*core, QStringLiteral("metrics.error")), [this] { reload(); },
                              trKey(*core, QStringLiteral("metrics.retry")));
  }
  contentHost_->layout()->addWidget(content_);
}

// Builds the figures afresh for one state. The returned box has no parent until rebuild adds it to
// the content host.
QWidget* MetricsScreen::figures(const PosMetricsView& data, bool loading) {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  const QString currency = data.currency();
  // Amounts arrive as integers in minor units; the core turns them into text in the currency of
  // these figures.
  const auto money = [core, currency](qint64 minor) { return core->formatMoney(minor, currency, false); };

  auto* box = new QWidget();
  auto* column = pageColumn(box, 0);
  if (data.offlineNote()) {
    auto* offline = new NoticeBanner(*data.offlineNote(), ChipTone::warning);
    offline->setIcon(QStringLiteral("wifi.slash"));
    offline->setObjectName(QStringLiteral("metrics.offline"));
    column->addWidget(offline);
    column->addSpacing(12);
  }
  auto* stats = new QHBoxLayout();
  stats->setContentsMargins(0, 0, 0, 0);
  stats->setSpacing(8);
  // The key serves as both the card's text key and its object name. Equal stretch gives the three
  // cards the same width, and top alignment lets each keep its own height.
  const auto stat = [&](const char* key, const QString& value) {
    auto* card = new KavroStatCard(tr(key));
    card->setObjectName(QString::fromLatin1(key));
    card->setValue(value);
    stats->addWidget(card, 1, Qt::AlignTop);
  };
  stat("metrics.net_sales", money(data.netSalesMinor()));
  stat("metrics.orders", QString::number(data.orderCount()));
  stat("metrics.average_ticket", money(data.averageTicketMinor()));
  column->addLayout(stats);
  if (loading) {
    column->addSpacing(8);
    column->addWidget(centredSpinner());
  }
  // A period without data ends here: the stat cards and the empty notice are shown, and none of
  // the sections below are built.
  if (!order_acts::hasData(data)) {
    column->addSpacing(24);
    auto* empty = new EmptyState({.icon = QStringLiteral("tray"), .title = tr("metrics.empty"), .animationSize = 140});
    empty->setObjectName(QStringLiteral("metrics.empty"));
    column->addWidget(empty);
    return box;
  }
  // Adds a titled section with its leading space; the key is again both heading text and object
  // name.
  const auto block = [&](const char* key, QWidget* content) {
    column->addSpacing(16);
    auto* section = pageSection(new KavroSectionHeader(tr(key)), content);
    section->setObjectName(QString::fromLatin1(key));
    column->addWidget(section);
  };

  // For tenders the money is the main figure and the count the side one. The top items below swap
  // them, with quantity as the main figure, and use the second shade.
  auto* tenders = new KavroCard({}, 12);
  for (const MetricsTenderView& t : data.tenders())
    tenders->addChild(new MetricsShareBar(t.label(), money(t.amountMinor()), QString::number(t.count()), t.share(),
                                          MetricsShareBar::Shade::first));
  block("metrics.tenders", tenders);

  // Puts the count into the line's label, so a count of 3 appends " · 3" and the amount column
  // stays free for money.
  const auto counted = [&](const char* key, qint64 count) {
    return tr(key) + QStringLiteral(" · ") + QString::number(count);
  };
  // The last line passes a ready text as its value instead of an amount, because it is a plain
  // count and must not be formatted as money.
  auto* refunds = new KavroCard(
      {new KavroSummaryLine({.label = tr("metrics.gross_sales"), .amount = data.grossSalesMinor(), .currency = currency}),
       new KavroSummaryLine({.label = tr("metrics.refunded"), .amount = data.refundedMinor(), .currency = currency}),
       new KavroSummaryLine({.label = counted("metrics.refunds_issued", data.refundsIssuedCount()),
                             .amount = data.refundsIssuedMinor(),
                             .currency = currency}),
       new KavroSummaryLine({.label = counted("metrics.voided", data.voidedCount()),
                             .amount = data.voidedMinor(),
                             .currency = currency}),
       new KavroSummaryLine(
           {.label = tr("metrics.refunded_in_full"), .value = QString::number(data.refundedInFullCount())})},
      8);
  block("metrics.refunds_voids", refunds);

  // The note and the card share one host, so the note stands under the section heading and
  // directly above the items it is about.
  auto* items = new QWidget();
  auto* itemsColumn = pageColumn(items, 0);
  if (data.itemsNote()) {
    auto* note = new NoticeBanner(*data.itemsNote(), ChipTone::info);
    note->setObjectName(QStringLiteral("metrics.items_note"));
    itemsColumn->addWidget(note);
    itemsColumn->addSpacing(8);
  }
  auto* itemsCard = new KavroCard({}, 12);
  for (const MetricsItemView& i : data.topItems())
    itemsCard->addChild(new MetricsShareBar(i.name(), QString::number(i.quantity()), money(i.amountMinor()), i.share(),
                                            MetricsShareBar::Shade::second));
  itemsColumn->addWidget(itemsCard);
  block("metrics.top_items", items);

  // The money formatter is needed only for the columns' read-outs; the chart paints no amounts.
  auto* hourly = new MetricsHourBars(data.hours(), money);
  hourly->setObjectName(QStringLiteral("metrics.hours"));
  block("metrics.hourly", new KavroCard(hourly));
  return box;
}

}  // namespace kavro
