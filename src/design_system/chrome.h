#pragma once
// The frame around every signed-in screen: the dark top bar (titles, the person on phones, the outbox
// pill), and the tab navigation, a bottom tab bar on phones and a side rail on tablets. The pieces keep
// no state of their own: the caller sets what they show and handles every tap.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "design_system/chrome_status.h"
#include "design_system/clipped_text.h"
#include "design_system/glyphs.h"
#include "toolkit/painted_control.h"

namespace kavro {

class AnimatedBrandMark;
class BellShake;
class KavroGlyphIcon;
class TactileScale;

// One tab of the shell.
struct KavroTab {
  QString label;  // already translated
  KavroGlyph glyph = KavroGlyph::bag;
  int badge = 0;  // shown when above 0
  int ring = 0;   // each rise rings the glyph on the rail
};

// What the outbox pill shows and what its tap does.
struct KavroPillData {
  OutboxState state = OutboxState::synced;
  QString label;
  int count = 0;
  std::function<void()> onTap;
};

struct KavroTopBarData {
  QString title;
  std::optional<QString> subtitle;  // shown on tablets only
  std::optional<KavroPillData> pill;
};

using KavroSelect = std::function<void(int index)>;

namespace chrome {

// The person's identity, tappable: an avatar and the name, as a column on the rail (vertical) or a
// row in the top bar.
class Who : public PaintedControl {
 public:
  Who(bool vertical, QWidget* parent = nullptr);
  void setPerson(const KavroPerson& person, std::function<void()> onTap);
  const KavroPerson& person() const { return avatar_->person(); }
  bool isVertical() const { return vertical_; }
  KavroAvatar* avatar() const { return avatar_; }
  ClippedLabel& name() { return name_; }
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool vertical_;
  KavroAvatar* avatar_;
  ClippedLabel name_;
  TactileScale* tactile_;
};

// A tab of the phone's bottom bar: the glyph and the label, 48 high. It does not ring.
class BarTab : public PaintedControl {
 public:
  explicit BarTab(QWidget* parent = nullptr);
  void set(const KavroTab& tab, bool selected, std::function<void()> onTap);
  const KavroTab& tab() const { return tab_; }
  bool isSelected() const { return selected_; }
  KavroBadge* badge() const { return badge_; }

 protected:
  void paintContent(QPainter& painter) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void placeBadge();

  KavroTab tab_;
  bool selected_ = false;
  ClippedLabel label_;
  KavroBadge* badge_ = nullptr;
  TactileScale* tactile_;
};

}  // namespace chrome

// A tab of the rail, 72 × 68: the glyph (ringing when `ring` rises) above the label, a badge at the
// top end.
class KavroRailTab : public PaintedControl {
 public:
  explicit KavroRailTab(const KavroTab& tab, bool selected, std::function<void()> onTap,
                        QWidget* parent = nullptr);
  void set(const KavroTab& tab, bool selected, std::function<void()> onTap);
  const KavroTab& tab() const { return tab_; }
  bool isSelected() const { return selected_; }
  BellShake* bell() const { return bell_; }
  KavroGlyphIcon* glyph() const { return glyph_; }
  KavroBadge* badge() const { return badge_; }

 protected:
  void paintContent(QPainter& painter) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void placeChildren();

  KavroTab tab_;
  bool selected_ = false;
  ClippedLabel label_;
  KavroGlyphIcon* glyph_;
  BellShake* bell_;
  KavroBadge* badge_ = nullptr;
  TactileScale* tactile_;
};

// The tablet's side rail, 88 wide: the brand mark, the tabs, and the person at the foot.
class KavroRail : public QWidget {
 public:
  explicit KavroRail(QWidget* parent = nullptr);
  void setTabs(const QList<KavroTab>& tabs, int selectedIndex, KavroSelect onSelect);
  void setPerson(const std::optional<KavroPerson>& person, std::function<void()> onPerson);
  const std::vector<KavroRailTab*>& tabs() const { return tabs_; }
  chrome::Who* who() const { return who_; }
  AnimatedBrandMark* mark() const { return mark_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();

  AnimatedBrandMark* mark_;
  std::vector<KavroRailTab*> tabs_;
  chrome::Who* who_;
};

// The phone's bottom bar: every tab an equal share of the width.
class KavroTabBar : public QWidget {
 public:
  explicit KavroTabBar(QWidget* parent = nullptr);
  void setTabs(const QList<KavroTab>& tabs, int selectedIndex, KavroSelect onSelect);
  const std::vector<chrome::BarTab*>& tabs() const { return tabs_; }
  // 8 + 48 + 8 and the bottom system padding.
  int barHeight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();

  std::vector<chrome::BarTab*> tabs_;
};

// The dark bar above the screens: on phones the person first, then the titles, then the outbox pill.
class KavroTopBar : public QWidget {
 public:
  explicit KavroTopBar(QWidget* parent = nullptr);
  void setData(const KavroTopBarData& data);
  void setPerson(const std::optional<KavroPerson>& person, std::function<void()> onPerson);
  const KavroTopBarData& data() const { return data_; }
  // The pill, while the data gives one.
  KavroOutboxPill* pill() const;
  // The person, while shown (phones only).
  chrome::Who* who() const;
  // Whether the subtitle is painted (tablets only).
  bool showsSubtitle() const;
  // The rectangles the title and the subtitle were last painted in (left to right).
  QRectF titleRect() const { return titleRect_; }
  QRectF subtitleRect() const { return subtitleRect_; }
  int barHeight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void relayout();

  KavroTopBarData data_;
  std::optional<KavroPerson> person_;
  chrome::Who* who_;
  KavroOutboxPill* pill_;
  ClippedLabel title_;
  ClippedLabel subtitle_;
  QRectF titleRect_;
  QRectF subtitleRect_;
  QRectF whoDotRect_;
  QRectF subtitleDotRect_;
};

// The signed-in frame: the top bar, the body on the canvas, and the rail (tablets, at the start edge)
// or the tab bar (phones). A `selectedIndex` that matches no tab leaves every tab unselected.
class KavroShellScaffold : public QWidget {
 public:
  // Takes `body` as its child.
  explicit KavroShellScaffold(QWidget* body, QWidget* parent = nullptr);

  void setTabs(const QList<KavroTab>& tabs, int selectedIndex, KavroSelect onSelect);
  void setTopBar(const KavroTopBarData& data);
  void setPerson(const std::optional<KavroPerson>& person, std::function<void()> onPerson);

  KavroTopBar* topBar() const { return topBar_; }
  KavroRail* rail() const { return rail_; }
  KavroTabBar* tabBar() const { return tabBar_; }
  QWidget* body() const { return body_; }
  bool isTablet() const { return tablet_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void relayout();

  QWidget* body_;
  KavroTopBar* topBar_;
  KavroRail* rail_;
  KavroTabBar* tabBar_;
  std::optional<KavroPerson> person_;
  std::function<void()> onPerson_;
  bool tablet_ = false;
};

}  // namespace kavro
