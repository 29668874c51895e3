#pragma once
// A search box (when offered) over chips in a wrap with 8 between chips and runs. A keystroke refills
// the wrap alone; the text lives as long as this view, so it survives a card closing and opening.

#include <QString>
#include <QWidget>

#include <functional>

namespace kavro {

class FlowLayout;
class KavroTextController;

class SearchableChipWrap : public QWidget {
 public:
  // `fill` adds the chips for the search text, parented to the given host.
  using Fill = std::function<void(QWidget* host, FlowLayout& wrap, const QString& search)>;
  explicit SearchableChipWrap(Fill fill, QWidget* parent = nullptr);

  // Shows or drops the search box (its hint translated by the owner); the text stays.
  void setSearch(bool offered, const QString& hint);
  bool hasSearch() const { return field_ != nullptr; }
  void setSearchText(const QString& text);
  QString searchText() const;
  void rebuild();
  int rebuilds() const { return rebuilds_; }

 private:
  Fill fill_;
  KavroTextController* text_;
  QWidget* field_ = nullptr;
  QWidget* host_;
  FlowLayout* wrap_;
  int rebuilds_ = 0;
};

}  // namespace kavro
