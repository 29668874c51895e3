#pragma once
// A floor plan's sections as choices (the plan's own, then the unsectioned tables under
// floor::kNoSection), how many tables each holds, which one is shown and its tables. The floor screen
// and the table picker choose sections the same way.

#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/floor.h"

namespace kavro::floor {

struct SectionChoice {
  QString id;
  QString name;
  bool operator==(const SectionChoice&) const = default;
};

// The layout's sections in order, then (kNoSection, `noSectionName`) when a table sits outside them.
QList<SectionChoice> sectionChoices(const FloorLayoutView& layout, const QString& noSectionName);
// The tables of a section; for kNoSection those outside every section.
int countIn(const FloorLayoutView& layout, const QString& id);
QList<FloorTableStateView> tablesIn(const FloorLayoutView& layout, const QString& id);
// `selected` when it is a choice; else the first choice with tables; else the first; else kNoSection.
QString shownSection(const QList<SectionChoice>& choices, const std::optional<QString>& selected,
                     const FloorLayoutView& layout);
// The section's record; none for kNoSection or an unknown id.
std::optional<FloorSectionInfo> sectionInfoOf(const FloorLayoutView& layout, const QString& id);

}  // namespace kavro::floor
