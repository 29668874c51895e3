#pragma once
// The frame every full screen stands in: a header (back tile, one-line title, action tiles, subtitle,
// an optional strip under it) over a body, on the canvas, inside the screen's content width.

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "design_system/chips.h"
#include "design_system/responsive.h"

class QBoxLayout;
class QVBoxLayout;

namespace kavro {

class KavroClippedText;

// An action tile of a header: a compact glyph tile whose tooltip is its accessible label and the text
// shown when it is held.
class KavroHeaderAction : public KavroGlyphTile {
 public:
  KavroHeaderAction(KavroGlyph glyph, std::function<void()> onTap, const QString& tooltip = {},
                    QWidget* parent = nullptr);
};

class KavroHeader : public QWidget {
 public:
  explicit KavroHeader(const QString& title, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  void setSubtitle(const QString& subtitle);
  // With a back action the header leads with a back tile.
  void setOnBack(std::function<void()> onBack);
  // What the back tiles say to a screen reader and on a hold, in the language shown; headers take a
  // new one at the next language change.
  static void setBackLabel(const QString& label);
  bool hasBackTile() const;
  // The header takes ownership of the views.
  void setActions(const QList<QWidget*>& actions);
  void setBottom(QWidget* bottom);
  // Keep clear of the system status area at the top.
  void setSafeTop(bool safeTop);

  KavroClippedText* titleText() const { return title_; }
  KavroClippedText* subtitleText() const { return subtitle_; }
  KavroGlyphTile* backTile() const { return back_; }
  // Where the subtitle starts from the start edge: 56 with a back tile, else 0.
  int subtitleIndent() const;

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void relayout();

  QVBoxLayout* column_;
  QWidget* backBox_;
  KavroGlyphTile* back_;
  KavroClippedText* title_;
  KavroClippedText* subtitle_;
  QBoxLayout* actionsRow_;
  QWidget* subtitleRow_;
  QWidget* subtitleIndent_;
  QPointer<QWidget> bottom_;
  QList<QPointer<QWidget>> actions_;
  std::function<void()> onBack_;
  bool safeTop_ = false;
};

struct KavroPageOptions {
  std::optional<KavroContentWidth> contentWidth = std::nullopt;
  // Keep the body inside the content width too.
  bool frameBody = false;
  // No header without a title.
  std::optional<QString> title = std::nullopt;
  std::optional<QString> subtitle = std::nullopt;
  QList<QWidget*> actions = {};
  QWidget* headerBottom = nullptr;
  // Keep the header, or the body when there is no header, clear of the system status area.
  bool safeTop = false;
};

class KavroPageScaffold : public QWidget {
 public:
  KavroPageScaffold(QWidget* body, KavroPageOptions options, QWidget* parent = nullptr);

  // The header, when the page has a title.
  KavroHeader* header() const { return header_; }
  QWidget* body() const { return body_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Offers the back tile when the route holding the page can be popped.
  void updateBack();
  void relayout();

  KavroPageOptions options_;
  QVBoxLayout* column_;
  QWidget* headerHolder_ = nullptr;
  KavroHeader* header_ = nullptr;
  QWidget* body_;
  QWidget* bodyHolder_;
  QMetaObject::Connection stackWatch_;
};

}  // namespace kavro
