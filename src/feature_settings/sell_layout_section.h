#pragma once
// The selling screen's layout on this till (tablets only): two painted options, each with a miniature
// of the selling screen, and a hint while the fast layout is chosen.

#include <QWidget>

#include <functional>
#include <memory>

#include "app_core/sell_layout.h"
#include "design_system/clipped_text.h"
#include "state/widget_ref.h"
#include "toolkit/painted_control.h"

namespace kavro {

class AnimationController;
class KavroSectionHeader;
class KavroTag;
class NoticeBanner;
class KavroRoleText;

// A miniature of the selling screen in `layout`, painted into `box` (mirrored in right to left).
void paintSellLayoutPreview(QPainter& painter, const QWidget* host, const QRectF& box, SellLayout layout);

// One layout choice: the miniature, a radio, the title and the description. Its look and its radio's
// dot follow the selection over 300 ms.
class SellLayoutOption : public PaintedControl {
 public:
  SellLayoutOption(SellLayout layout, std::function<void()> onTap, QWidget* parent = nullptr);
  ~SellLayoutOption() override;
  void setTexts(const QString& title, const QString& description);
  // Without animation the look jumps (the first showing).
  void setSelected(bool selected, bool animated = true);
  bool isSelected() const { return selected_; }
  SellLayout layout() const { return layout_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintContent(QPainter& painter) override;

 private:
  SellLayout layout_;
  bool selected_ = false;
  ClippedLabel title_;
  ClippedLabel description_;
  std::unique_ptr<AnimationController> look_;
};

class SellLayoutSection : public QWidget {
 public:
  explicit SellLayoutSection(QWidget* parent = nullptr);
  SellLayoutOption* option(SellLayout layout) const;
  NoticeBanner* hint() const { return hint_; }
  // False on a phone: the section is empty and hidden there.
  bool isShown() const { return card_ != nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void rebuild();
  WidgetRef ref_;
  QWidget* card_ = nullptr;
  KavroSectionHeader* header_ = nullptr;
  KavroTag* tag_ = nullptr;
  KavroRoleText* body_ = nullptr;
  QWidget* options_ = nullptr;
  SellLayoutOption* standard_ = nullptr;
  SellLayoutOption* fast_ = nullptr;
  NoticeBanner* hint_ = nullptr;
};

}  // namespace kavro
