#include "design_system/data_table_layout.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

#include "design_system/format.h"
#include "design_system/money.h"
#include "design_system/tokens/kavro_controls.h"
#include "design_system/tokens/kavro_type.h"
#include "toolkit/text_painter.h"

namespace kavro::table_detail {
namespace {

constexpr qreal kCaptionSpacing = 0.8;

// A column whose cells the table measures (a built cell it cannot).
bool measured(const Column& c) {
  return !c.builder && (c.amountOf || c.statusOf || c.textOf);
}

}  // namespace

bool usesPhoneRows(std::optional<bool> phoneLayout, bool phoneDevice, qreal width) {
  if (phoneLayout) return *phoneLayout;
  return phoneDevice || width < kPhoneBelow;  // false for NaN
}

qreal fixedChrome(bool trailing, bool chevronSlot) {
  return 2 * kRowInset + (trailing ? kSlotGap + kTrailingSlot : 0) + (chevronSlot ? kSlotGap + kChevronSlot : 0);
}

const KavroTextStyle& captionStyle() {
  static const KavroTextStyle style = styleWith(KavroType::label(), {.letterSpacing = kCaptionSpacing});
  return style;
}

qreal captionWidth(const QString& label) {
  if (label.isEmpty()) return 0;
  const QString caption = label.toUpper();
  TextOptions one;
  one.maxLines = 1;
  return std::ceil(TextPainter::measure(caption, captionStyle(), 1e6, one).size.width());
}

qreal neededWidth(const Column& column, qreal content) {
  qreal width = column.width.value_or(kFittingWidth);
  if (column.width && measured(column) && content > 0) width = std::min(width, content);
  return std::max(width, captionWidth(column.label));
}

const KavroTextStyle& cellStyle(const Column& column) {
  return column.numeric ? KavroType::numMd() : column.strong ? KavroType::title() : KavroType::body();
}

QList<qreal> contentWidths(const QList<Column>& columns, int rowCount, const QString& language) {
  // Enough rows to know a column's texts; measuring is cached, and a long history is paged anyway.
  constexpr int kRowsMeasured = 60;
  QList<qreal> out(columns.size(), 0);
  TextOptions one;
  one.maxLines = 1;
  const KavroStatusPillSpec& pill = statusPillSpec();
  for (int i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    if (!measured(c)) continue;
    for (int row = 0; row < std::min(rowCount, kRowsMeasured); ++row) {
      qreal width = 0;
      if (c.amountOf) {
        const MoneyLook look{c.amountOf(row), c.currency, false, false, &KavroType::numMd(), std::nullopt};
        width = MoneyLayout(look, language).naturalSize().width();
      } else if (c.statusOf) {
        const QString label = c.statusOf(row).label;
        width = pill.paddingStart + pill.glyphSize + pill.gap +
                TextPainter::measure(label, pill.labelStyle, 1e6, one).size.width() + pill.paddingEnd;
      } else if (c.textOf) {
        const QString text = c.textOf(row);
        width = TextPainter::measure(c.numeric ? tableFigure(text) : text, cellStyle(c), 1e6, one).size.width();
      }
      out[i] = std::max(out[i], std::ceil(width));
    }
  }
  return out;
}

QList<int> fitColumns(const QList<Column>& columns, qreal width, bool trailing, bool chevronSlot,
                      const QList<qreal>& contents) {
  QList<int> kept;
  kept.reserve(columns.size());
  for (int i = 0; i < columns.size(); ++i) kept.append(i);
  const qreal available = width - fixedChrome(trailing, chevronSlot);
  while (kept.size() > 1) {
    qreal needed = kColumnGap * qreal(kept.size() - 1);
    for (int i : kept) needed += neededWidth(columns[i], contents.value(i, 0));
    if (!(needed > available)) break;  // fits, or a value is not a number
    int drop = -1;
    for (int k = 0; k < kept.size(); ++k) {
      const int priority = columns[kept[k]].dropPriority;
      if (priority >= 1 && (drop < 0 || priority >= columns[kept[drop]].dropPriority)) drop = k;
    }
    if (drop < 0) break;
    kept.removeAt(drop);
  }
  return kept;
}

GridSlots gridSlots(const QList<const Column*>& columns, qreal width, bool trailing, bool chevronSlot,
                    const QList<qreal>& contents) {
  GridSlots slots;
  qreal fixed = fixedChrome(trailing, chevronSlot) + kColumnGap * qreal(std::max<qsizetype>(0, columns.size() - 1));
  QList<qreal> widths(columns.size(), 0);
  QList<int> open;  // flexible columns not yet held at their caption
  for (int i = 0; i < columns.size(); ++i) {
    const Column* c = columns[i];
    if (c->width) {
      widths[i] = std::max(*c->width, captionWidth(c->label));
      fixed += widths[i];
    } else if (c->flex > 0) {
      open.append(i);
    }
  }
  // Fixed columns wider than the row (the fitting counted what their cells take): the measured ones
  // give what they hold beyond their content and caption.
  const auto floorOf = [&](int j) { return std::max(contents.value(j, 0), captionWidth(columns[j]->label)); };
  for (int i = 0; i < columns.size() && fixed > width; ++i) {
    if (!columns[i]->width || !measured(*columns[i]) || contents.value(i, 0) <= 0) continue;
    const qreal given = std::min(fixed - width, std::max<qreal>(0, widths[i] - floorOf(i)));
    widths[i] -= given;
    fixed -= given;
  }
  qreal free = std::max<qreal>(0, width - fixed);
  // A fixed column whose content (a status pill) is wider than its width grows to it, as long as the
  // flexible columns keep their captions.
  qreal grow = 0;
  qreal captions = 0;
  for (int i = 0; i < columns.size(); ++i) {
    if (columns[i]->width) grow += std::max<qreal>(0, contents.value(i, 0) - widths[i]);
  }
  for (int i : open) captions += captionWidth(columns[i]->label);
  if (grow > 0 && free - grow >= captions) {
    for (int i = 0; i < columns.size(); ++i)
      if (columns[i]->width) widths[i] = std::max(widths[i], contents.value(i, 0));
    free -= grow;
  }
  // Shared by flex; a column whose share falls below its caption or its content is held there and the
  // rest shared again among the others, as long as there is room for it. When the contents of all of
  // them do not fit on one line, only the captions hold: the texts wrap in their shares rather than one
  // name taking the room of the others.
  qreal floors = 0;
  for (int i : open) floors += floorOf(i);
  const bool contentsFit = floors <= free;
  for (bool held = true; held && !open.isEmpty();) {
    held = false;
    int flex = 0;
    for (int i : open) flex += columns[i]->flex;
    for (int k = 0; k < open.size(); ++k) {
      const int i = open[k];
      const qreal floor = contentsFit ? floorOf(i) : captionWidth(columns[i]->label);
      if (free * columns[i]->flex / flex < floor && floor <= free) {
        widths[i] = floor;
        free -= floor;
        open.removeAt(k);
        held = true;
        break;
      }
    }
    if (!held)
      for (int i : open) widths[i] = free * columns[i]->flex / flex;
  }
  // A flexible column still narrower than its caption, then than its content, takes what the measured
  // fixed columns hold beyond their own content and caption: a row with room cuts no header, then no
  // name.
  for (const bool captionsOnly : {true, false}) {
    const auto wants = [&](int j) {
      if (columns[j]->width || columns[j]->flex <= 0) return qreal(0);
      const qreal floor = captionsOnly ? captionWidth(columns[j]->label) : floorOf(j);
      return std::max<qreal>(0, floor - widths[j]);
    };
    qreal short_ = 0;
    for (int i = 0; i < columns.size(); ++i) short_ += wants(i);
    qreal pool = 0;
    for (int i = 0; i < columns.size() && short_ > 0; ++i) {
      const Column* c = columns[i];
      // Only a column whose every cell was measured knows what it may give.
      if (!c->width || !measured(*c) || contents.value(i, 0) <= 0) continue;
      const qreal spare = widths[i] - floorOf(i);
      const qreal given = std::min(short_, std::max<qreal>(0, std::floor(spare)));
      widths[i] -= given;
      short_ -= given;
      pool += given;
    }
    // Shared by flex among those still short, none given more than it lacks.
    while (pool > 0.5) {
      int flex = 0;
      for (int j = 0; j < columns.size(); ++j)
        if (wants(j) > 0) flex += columns[j]->flex;
      if (flex == 0) break;
      qreal handed = 0;
      for (int j = 0; j < columns.size(); ++j) {
        const qreal want = wants(j);
        if (want <= 0) continue;
        const qreal take = std::min(want, pool * columns[j]->flex / flex);
        widths[j] += take;
        handed += take;
      }
      pool -= handed;
      if (handed <= 0) break;
    }
    if (pool > 0) {
      // Room no one lacks goes back where it came from: the first measured fixed column.
      for (int i = 0; i < columns.size(); ++i)
        if (columns[i]->width && measured(*columns[i]) && contents.value(i, 0) > 0) {
          widths[i] += pool;
          break;
        }
    }
  }
  qreal x = kRowInset;
  for (int i = 0; i < columns.size(); ++i) {
    slots.columns.append({x, widths[i]});
    x += widths[i] + (i + 1 < columns.size() ? kColumnGap : 0);
  }
  if (trailing) {
    x += kSlotGap;
    slots.trailing = GridSlots::Span{x, kTrailingSlot};
    x += kTrailingSlot;
  }
  if (chevronSlot) {
    x += kSlotGap;
    slots.chevron = GridSlots::Span{x, kChevronSlot};
  }
  return slots;
}

qreal skeletonWidthFactor(int index) {
  return qreal((37 * qint64(index)) % 40) / 100 + 0.45;
}

QString tableFigure(const QString& text) {
  const bool arabic =
      std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
  return arabic ? text : KavroFormat::ltr(text);
}

PhoneMapping phoneMapping(const QList<Column>& columns) {
  auto pick = [&](KavroPhoneRole role, auto test) {
    for (int i = 0; i < columns.size(); ++i)
      if (columns[i].phoneRole == role) return i;
    for (int i = 0; i < columns.size(); ++i)
      if (columns[i].phoneRole == KavroPhoneRole::auto_ && test(columns[i])) return i;
    return -1;
  };
  PhoneMapping m;
  m.title = pick(KavroPhoneRole::title, [](const Column& c) { return bool(c.textOf); });
  m.status = pick(KavroPhoneRole::status, [](const Column& c) { return bool(c.statusOf); });
  for (int i = int(columns.size()) - 1; i >= 0 && m.value < 0; --i)
    if (columns[i].phoneRole == KavroPhoneRole::value) m.value = i;
  for (int i = int(columns.size()) - 1; i >= 0 && m.value < 0; --i) {
    const Column& c = columns[i];
    if (c.phoneRole == KavroPhoneRole::auto_ && i != m.title && c.align == KavroColumnAlign::end &&
        (c.textOf || c.amountOf))
      m.value = i;
  }
  for (int i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    if (i == m.title || i == m.value || i == m.status || !c.textOf) continue;
    if (c.phoneRole == KavroPhoneRole::meta || (c.phoneRole == KavroPhoneRole::auto_ && c.dropPriority <= 2))
      m.meta.append(i);
  }
  return m;
}

std::optional<QString> phoneSubtitle(const QList<Column>& columns, const PhoneMapping& mapping, int row) {
  QStringList parts;
  for (int i : mapping.meta) {
    const QString text = columns[i].textOf(row);
    if (text.isEmpty()) continue;
    parts.append(columns[i].numeric ? tableFigure(text) : text);
  }
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(QStringLiteral(" \u00B7 "));
}

void LazyExtents::reset(int count, qreal estimate) {
  count_ = std::max(0, count);
  estimate_ = estimate;
  measured_.clear();
  delta_ = 0;
}

void LazyExtents::setExtent(int index, qreal extent) {
  if (index < 0 || index >= count_) return;
  const auto it = measured_.find(index);
  const qreal old = it == measured_.end() ? estimate_ : it->second;
  delta_ += extent - old;
  if (extent == estimate_) {
    if (it != measured_.end()) measured_.erase(it);
  } else if (it != measured_.end()) {
    it->second = extent;
  } else {
    measured_.emplace(index, extent);
  }
}

qreal LazyExtents::extent(int index) const {
  const auto it = measured_.find(index);
  return it == measured_.end() ? estimate_ : it->second;
}

qreal LazyExtents::offset(int index) const {
  index = std::clamp(index, 0, count_);
  qreal y = estimate_ * index;
  for (auto it = measured_.begin(); it != measured_.end() && it->first < index; ++it) y += it->second - estimate_;
  return y;
}

qreal LazyExtents::total() const {
  return estimate_ * count_ + delta_;
}

int LazyExtents::indexAt(qreal y) const {
  if (count_ == 0) return -1;
  if (!(y > 0)) return 0;
  // Walk the measured entries; between them every entry is one estimate long.
  int from = 0;
  qreal base = 0;  // where entry `from` starts
  auto uniform = [&](int upTo) {
    if (estimate_ <= 0) return upTo;
    return std::min(upTo, from + int(std::floor((y - base) / estimate_)));
  };
  for (const auto& [index, extent] : measured_) {
    const qreal start = base + (index - from) * estimate_;
    if (y < start) return uniform(index - 1);
    if (y < start + extent) return index;
    from = index + 1;
    base = start + extent;
  }
  return uniform(count_ - 1);
}

}  // namespace kavro::table_detail
