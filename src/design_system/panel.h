#pragma once
// The side panel of the tablet selling layout keeps its own navigator (the menu is its first page). A
// KavroPanelHost above that area turns every showKavroSheet made beneath it into a panel page pushed
// on the panel's navigator, with a back row on top, instead of a bottom sheet over the whole screen.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "design_system/sheet_surface.h"
#include "toolkit/navigator.h"

namespace kavro {

class ClippedLabel;

class KavroPanelHost : public QWidget {
  Q_OBJECT

 public:
  // `child` is the panel area (which holds the navigator); the host fills itself with it.
  explicit KavroPanelHost(QWidget* child, QWidget* parent = nullptr);
  ~KavroPanelHost() override;

  // The nearest host above `context` (itself included).
  static KavroPanelHost* maybeOf(const QWidget* context);
  // Whether `context` lies on a panel page (screens adapt their layout there).
  static bool isPanelPage(const QWidget* context);

  // The panel's navigator; none while it is not mounted.
  Navigator* navigator() const { return navigator_; }
  void setNavigator(Navigator* navigator);
  // The back row's text on every page opened from now on.
  const QString& title() const { return title_; }
  void setTitle(const QString& title);
  QWidget* child() const { return child_; }

  // Pushes a panel page and returns the future of its result; nothing when the panel's navigator is
  // not mounted (the caller then opens a bottom sheet).
  template <class T>
  std::optional<QCoro::Task<std::optional<T>>> present(QWidget* context, SheetBuilder builder,
                                                       KavroSheetTone tone = KavroSheetTone::surface) {
    std::unique_ptr<Route> page = preparePage(context, std::move(builder), tone);
    if (!page) return std::nullopt;
    return navigator_->push<T>(std::move(page));
  }
  // The panel page to push for `present` (none when the navigator is not mounted). A page opened from
  // inside a panel page of this navigator stacks on it; from anywhere else, the open panel pages are
  // popped first, so it replaces them.
  std::unique_ptr<Route> preparePage(QWidget* context, SheetBuilder builder, KavroSheetTone tone);

 Q_SIGNALS:
  // The navigator or the title changed.
  void changed();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* child_;
  QPointer<Navigator> navigator_;
  QString title_;
};

// An opaque page on the panel's navigator. It fades in and rises 2 % of its height to rest over
// 220 ms and leaves in 160 ms; without animation (reduced motion when it was opened) it comes and goes
// at once.
class KavroPanelRoute : public Route {
 public:
  KavroPanelRoute(QString title, SheetBuilder builder, KavroSheetTone tone, bool animate);
  ~KavroPanelRoute() override;
  const QString& title() const { return title_; }
  KavroSheetTone tone() const { return tone_; }
  bool animates() const { return animate_; }

 protected:
  QWidget* buildPage() override;
  void layoutView(const QRect& area, double t) override;

 private:
  QString title_;
  SheetBuilder builder_;
  KavroSheetTone tone_;
  bool animate_;
};

// The panel page: the back row (the title behind a back chevron), a hairline, then the content above
// the keyboard. It takes the focus when shown; Escape, the back row and KavroSheet::close close it.
class KavroPanelPage : public QWidget, public DismissibleSurface {
 public:
  KavroPanelPage(KavroPanelRoute* route, QWidget* content);

  // On top: pops with `result`. Covered: taken out of the stack, and its caller receives nothing.
  void dismissWith(std::any result) override;
  QWidget* backRow() const { return backRow_; }
  QWidget* content() const { return content_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPointer<KavroPanelRoute> route_;
  QWidget* backRow_;
  QWidget* content_;
};

}  // namespace kavro
