#pragma once
// Answers that depend on their one text argument and the instance's language alone (a text for its
// key): the core answers each from the language's table, which never changes while the language is in
// use, so this side keeps every answer it was given until the language changes. A screen asks for
// dozens of texts while it builds; only the first ask of each in a language crosses to the core.

#include <QHash>
#include <QString>

#include <mutex>
#include <utility>
#include <vector>

#include "core_bridge/function_ref.h"

namespace kavro {

class LanguageKept {
 public:
  // The answer of `operation` for `argument`: the one kept, else `ask`'s, kept unless the language
  // changed meanwhile. A failure of `ask` passes and keeps nothing.
  QString answer(qint32 operation, const QString& argument, FunctionRef<QString()> ask);
  // Drops everything kept; an answer under way when it happens is not kept either.
  void drop();

  // Drops what was kept once the language change it spans has ended, whether it succeeded or not.
  class Change {
   public:
    explicit Change(LanguageKept& kept) : kept_(kept) {}
    ~Change() { kept_.drop(); }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

   private:
    LanguageKept& kept_;
  };

 private:
  std::mutex mutex_;
  quint64 generation_ = 0;
  // One table per operation (there is one today: `tr`).
  std::vector<std::pair<qint32, QHash<QString, QString>>> tables_;
};

}  // namespace kavro
