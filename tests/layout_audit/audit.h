#pragma once
// A look over a whole window as a person's eyes take it: every visible widget is painted on its own
// while the text painters tell what they drew and where, and the widgets' boxes are compared with
// their parents' and their siblings'. It finds text cut where nothing allows it, letters cut at the
// top or bottom of their line, widgets reaching out of their parent, siblings lying on each other, and
// a text cut in a row whose other widgets have the room it lacks, and a scroll bar kept where all fits.

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QList>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QString>

#include <functional>
#include <utility>

class QWidget;

namespace kavro::audit {

// What the window shows and how it is seen: a failure names all of it.
struct Look {
  QString screen;
  QSize size;
  QString language;  // "en", "ar"
  QString theme;     // "light", "dark"
  QString describe() const;
  // A file name for it: screen, size, language and theme.
  QString fileName() const;
};

enum class Fault {
  cut,              // elided, more lines than it may take, or wider than the box it is painted in
  hiddenCut,        // cut where cutting is allowed, but the full text is offered nowhere
  clippedLetters,   // the line's faces reach above or below what the widget shows
  outside,          // the widget reaches out of its parent (or the window)
  overlap,          // the widget lies on a sibling it does not float over
  otherLanguage,    // a text of the language left behind, after a switch to another
  cutBesideRoom,    // cut (even where cutting is allowed) while the siblings in its row have room to give
  toastOverControl, // a toast on screen lies over an enabled control a tap there would have reached
  toastOverText,    // a toast on screen lies over a text of an open card (its title, a total)
  needlessBar,      // a scroll view shows a bar though its content fits at the view's full width
  unnamed,          // a control a person can use that assistive technology names by nothing (a field: by no word)
  noAction,         // a control a person can tap that offers assistive technology no press or toggle, or one that runs nothing
  notReached,       // a control a person can tap that Tab never reaches
  figureUnspoken,   // a figure painted on a control (an amount, a count) that its name and description leave out
  focusEscapes,     // Tab takes the focus out of the open sheet
  brokenUnit,       // a reference, code or phone in a right-to-left line without an isolate of its own
  movedUnderTap,    // a control moved by a change no one asked for, a press aimed at where it was not held back
};
QString faultName(Fault fault);

struct Finding {
  Fault fault;
  QString widget;  // the widget's name: its object name, or its class inside its nearest named ancestor
  QString path;    // the object names from the window down, joined by "/"
  QString text;    // the text concerned (geometry faults: the widget's own texts, if any)
  QRect where;     // in window coordinates: what to outline
  QString detail;
  QString describe() const;
};

// A text a Part lets be cut: the widgets it may be painted in (a pattern over their name paths), the
// text itself when only some of a widget's texts may be (a pattern; empty: any), and the Part's reason
// in the system's own words. `narrowOnly`: only in a window narrower than the audit's wide sizes.
struct AllowedCut {
  QRegularExpression path;
  QRegularExpression text;
  QString reason;
  bool narrowOnly = false;
  // Texts it leaves out even when they match (empty: none): what a person goes by and must read whole.
  QRegularExpression except = {};
};

// The texts of one language as a person meets them: whole, or with their places ({name}) filled.
// Only texts written in the language's own letters count, and none that the other language writes
// the same way or that reads as a name shown in every language.
class LanguageTexts {
 public:
  // `texts`: key -> text of the language to look for; `shown`: key -> text of the language on screen;
  // `everyLanguage`: names shown the same in every language.
  LanguageTexts(const QHash<QString, QString>& texts, const QHash<QString, QString>& shown, const QString& language,
                const QSet<QString>& everyLanguage = {});
  // The key of a text that `piece` is, or empty.
  QString keyOf(const QString& piece) const;

 private:
  QHash<QString, QString> whole_;  // text -> key
  QList<std::pair<QRegularExpression, QString>> filled_;
};

// A text a Part keeps in one language (or one that is not the system's to translate: names of the
// catalogue, of people), where it shows, with why.
struct KeptText {
  QRegularExpression path;
  QRegularExpression text;
  QString reason;
};

// From this window width up, headers, tab, segment and button labels, hints and titles are never cut;
// below it a label may be cut with an ellipsis where it offers its full text.
constexpr int kWideFrom = 1180;

// Whether `w` floats over its siblings by design (overlays, their shadows, focus rings): such a widget
// is not compared with them.
using Floats = std::function<bool(const QWidget* w)>;

class Audit {
 public:
  Audit(QList<AllowedCut> allowed, Floats floats);

  // Every fault in `window` as it stands: it is painted once (drawing nothing), `afterPaint` runs
  // (a frame, in which labels learn they were cut), then its widgets are looked over.
  QList<Finding> check(QWidget* window, const std::function<void()>& afterPaint = {}) const;

  // Every enabled control that a toast on screen lies over: a tap at any point of the pill, were the
  // pill not there, would reach it. A control on a card (sheet, dialog) always counts; on the screen
  // itself one in a list or grid that scrolls does not (a person moves it from under the pill). On a
  // card, a text it lies over is a fault too.
  QList<Finding> toastOver(QWidget* window) const;

  // Every control a person can use on screen, as assistive technology and the keyboard meet it: each
  // has a name (a field's is not its placeholder), a button its press or toggle, each is a Tab stop
  // where the focus may go, and every figure it paints is in its name or description. With a sheet
  // open, Tab pressed round it never leaves it.
  QList<Finding> accessibility(QWidget* window) const;

  // Where each control a person can reach by a tap lies now, in window coordinates.
  struct Place {
    QPointer<QWidget> control;
    QRect where;
  };
  QList<Place> controlPlaces(QWidget* window) const;
  // Every control of `before` still shown and enabled that `change` (something no one asked for: an
  // alert arriving, a toast passing) moved, where a press aimed at its former middle would not be held
  // back: a tap on its way lands on something else.
  QList<Finding> movedUnderTap(QWidget* window, const QList<Place>& before, const QString& change) const;

  // Every visible text that is a text of `left` (the language switched away from), unless kept.
  QList<Finding> leftBehind(QWidget* window, const LanguageTexts& left, const QList<KeptText>& kept) const;

  // The window written to PNG with each finding outlined; returns the file's path.
  static QString writeOutlined(QWidget* window, const Look& look, const QList<Finding>& findings);

  // The allowed cut that covers a text painted in a widget of that path, if any.
  const AllowedCut* allowance(const QString& path, const QString& text, int windowWidth) const;

 private:
  QList<AllowedCut> allowed_;
  Floats floats_;
};

// The first reference, code or phone ("#W-1001", "TILL-2", "+966 55 123 4567") of a right-to-left
// text that stands outside an isolate, where the line would take it apart; empty when none does.
QString brokenUnit(const QString& text, bool rightToLeft);

// The widget's name for a finding and its path of object names from `window`.
QString widgetName(const QWidget* w);
QString namePath(const QWidget* w, const QWidget* window);

}  // namespace kavro::audit
