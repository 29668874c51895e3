#pragma once
// A scroll area that asks for its content's height, so a sheet that hugs its content fits the body and
// only a body taller than the sheet scrolls; a change in the content asks again. The content is as wide
// as the area (text wraps rather than run off the side).

#include <QScrollArea>

namespace kavro {

class KavroHuggingScroll : public QScrollArea {
 public:
  explicit KavroHuggingScroll(QWidget* parent = nullptr);
  // Takes `content` as the scrolled widget.
  void hold(QWidget* content);
  QSize sizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace kavro
