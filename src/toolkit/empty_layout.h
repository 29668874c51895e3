#pragma once
// Emptying a layout before it is filled again. What becomes of the widgets it held is the caller's
// choice, named once here, and an inner layout is emptied the same way (its widgets are children of the
// layout's widget: deleting only the inner layout would leave them standing).

#include <functional>

class QLayout;
class QWidget;

namespace kavro {

enum class Emptying {
  // The widgets go at once: nothing of theirs is running.
  deleteNow,
  // The widgets are hidden and taken from their parent now (so a lookup finds only what is built
  // next) and deleted once the event loop is back: a row or chip whose own tap rebuilt the layout is
  // still handling that tap.
  deleteLater,
  // The widgets stay as they are; the caller keeps them and places them again.
  keepWidgets,
};

// Takes every item out of `layout` and treats its widgets as `how` says; a widget that `keep` accepts is
// only taken out, whatever `how` says.
void emptyLayout(QLayout* layout, Emptying how, const std::function<bool(QWidget*)>& keep = {});

}  // namespace kavro
