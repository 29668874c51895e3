/*
 * Groups a layout's tables by one test, sectionKeyOf, so the counts, the table lists and the extra
 * unsectioned choice agree. Nothing is cached: each count or list walks the layout's tables again
 * and holds only for the layout passed in.
 */
#include "feature_floor/floor_sections.h"

#include "records/floor_rules.h"

namespace kavro::floor {

QList<SectionChoice> sectionChoices(const FloorLayoutView& layout, const QString& noSectionName) {
  QList<SectionChoice> choices;
  for (const FloorSectionInfo& section : layout.sections()) choices.append({section.id(), section.name()});
  // A section without tables is still listed above; this extra choice needs at least one table.
  if (countIn(layout, kNoSection) > 0) choices.append({kNoSection, noSectionName});
  return choices;
}

int countIn(const FloorLayoutView& layout, const QString& id) {
  int count = 0;
  for (const FloorTableStateView& table : layout.tables())
    if (sectionKeyOf(table, layout.sections()) == id) ++count;
  return count;
}

QList<FloorTableStateView> tablesIn(const FloorLayoutView& layout, const QString& id) {
  QList<FloorTableStateView> tables;
  for (const FloorTableStateView& table : layout.tables())
    if (sectionKeyOf(table, layout.sections()) == id) tables.append(table);
  return tables;
}

QString shownSection(const QList<SectionChoice>& choices, const std::optional<QString>& selected,
                     const FloorLayoutView& layout) {
  // A selected id that is no longer a choice falls through to the defaults: with A empty and B
  // holding three tables, B is shown.
  if (selected)
    for (const SectionChoice& choice : choices)
      if (choice.id == *selected) return choice.id;
  for (const SectionChoice& choice : choices)
    if (countIn(layout, choice.id) > 0) return choice.id;
  return choices.isEmpty() ? kNoSection : choices.first().id;
}

std::optional<FloorSectionInfo> sectionInfoOf(const FloorLayoutView& layout, const QString& id) {
  for (const FloorSectionInfo& section : layout.sections())
    if (section.id() == id) return section;
  return std::nullopt;
}

}  // namespace kavro::floor
