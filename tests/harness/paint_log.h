#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>

#include <map>
#include <string>

namespace kavro::test {

// Every paint in the application, by widget, while it lives.
struct PaintLog : QObject {
  std::map<QObject*, int> paints;
  PaintLog() { qApp->installEventFilter(this); }
  ~PaintLog() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints[watched];
    return false;
  }
  // The widgets that painted but `allowed`, by class name.
  std::string others(const QObject* allowed) const {
    std::string names;
    for (const auto& [widget, count] : paints)
      if (widget != allowed) names += std::string(widget->metaObject()->className()) + " ";
    return names;
  }
};

}  // namespace kavro::test
