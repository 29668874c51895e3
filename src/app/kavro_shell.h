#pragma once
// The frame of the ready application: applies the theme choice, the language and writing direction
// and the motion choice, and holds the layers every page shares around the route host, which shows
// the screen the core's route asks for.

#include <QString>
#include <QWidget>

#include "state/widget_ref.h"

namespace kavro {

class CrossFadeSwitcher;
class KavroKeyboardDoneBar;
class Navigator;
enum class AppRoute;
enum class ThemeChoice;
enum class MotionChoice;

// The bare language of a locale code: the part before the first "-" or "_".
QString languageOf(const QString& code);

// Qt's own texts (standard context menus and dialogs) in Arabic while the language is Arabic.
void applyQtSystemTexts(const QString& language);
// Whether Qt's Arabic texts are installed now.
bool qtSystemTextsArabic();

// Shows the screen of the core's application route, cross-fading when the kind of screen changes.
// Watches only the route (and, on the device-setup route, who is signed in).
class RouteHost : public QWidget {
 public:
  explicit RouteHost(QWidget* parent = nullptr);

  // The kind of screen shown: "kitchenAccount", "login" or "roleShell".
  QString screenKind() const;
  QWidget* screen() const;
  const CrossFadeSwitcher& switcher() const { return *switcher_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  bool kitchenOnly();

  WidgetRef ref_;
  CrossFadeSwitcher* switcher_;
};

class KavroShell : public QWidget {
 public:
  explicit KavroShell(QWidget* parent = nullptr);

  RouteHost* routeHost() const { return routeHost_; }
  // Its home page is the route host.
  Navigator* rootNavigator() const { return rootNavigator_; }
  KavroKeyboardDoneBar* doneBar() const { return doneBar_; }
  // The layer every page sits in: the orientation probe watches it, the toast floats over it.
  QWidget* page() const { return page_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();

  WidgetRef ref_;
  QWidget* page_;
  KavroKeyboardDoneBar* doneBar_;
  RouteHost* routeHost_;
  Navigator* rootNavigator_ = nullptr;
  bool probed_ = false;
};

}  // namespace kavro
