/*
 * Looks a text up under the lock, asks for a missing one without it, then locks again to store it
 * if the generation still matches.
 */
#include "core_bridge/language_kept.h"

namespace kavro {

QString LanguageKept::answer(qint32 operation, const QString& argument, FunctionRef<QString()> ask) {
  quint64 generation = 0;
  {
    const std::lock_guard lock(mutex_);
    for (const auto& [number, table] : tables_)
      if (number == operation) {
        const auto kept = table.constFind(argument);
        if (kept != table.cend()) return *kept;
        break;
      }
    generation = generation_;
  }
  // Asked outside the lock: the call may take as long as the core needs.
  QString text = ask();
  const std::lock_guard lock(mutex_);
  // drop() ran during the ask, so the text may be in the former language: this caller still gets
  // it, but it is not stored.
  if (generation != generation_) return text;
  for (auto& [number, table] : tables_)
    if (number == operation) {
      table.insert(argument, text);
      return text;
    }
  tables_.emplace_back(operation, QHash<QString, QString>{{argument, text}});
  return text;
}

void LanguageKept::drop() {
  const std::lock_guard lock(mutex_);
  ++generation_;
  tables_.clear();
}

}  // namespace kavro
