#pragma once
// What every settings sheet is made of: the frame (a header with a close action, the write-error
// banner, the children in a scrolled column), a labelled choice of segments, and a caption.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

#include "design_system/cards.h"
#include "design_system/segmented.h"
#include "design_system/view_pieces.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroHeader;
class NoticeBanner;

class SettingsSheetFrame : public QWidget {
 public:
  SettingsSheetFrame(const QString& titleKey, const QList<QWidget*>& children, QWidget* parent = nullptr);
  NoticeBanner* writeErrorBanner() const { return banner_; }
  KavroHeader* header() const { return header_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void placeInsets();
  WidgetRef ref_;
  QString titleKey_;
  KavroHeader* header_;
  NoticeBanner* banner_;
};

// A section header with the label, and 8 below it the segments in the buttons style.
template <class T>
class SettingsChoice : public QWidget {
 public:
  SettingsChoice(QList<KavroSegmentItem<T>> items, T value, std::function<void(const T&)> onChanged,
                 QWidget* parent = nullptr)
      : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    header_ = new KavroSectionHeader(QString());
    segments_ = new KavroSegmented<T>(std::move(items), std::move(value), std::move(onChanged),
                                      KavroSegmentStyle::buttons, false);
    column->addWidget(header_);
    column->addWidget(segments_);
  }
  // The segments are made anew only when their labels change (a language change), so a press on
  // one survives the rebuilds around it.
  void set(const QString& label, QList<KavroSegmentItem<T>> items, T value) {
    header_->setLabel(label);
    QStringList labels;
    for (const auto& item : items) labels << item.label;
    if (labels != labels_) {
      labels_ = labels;
      segments_->setItems(std::move(items));
    }
    segments_->setValue(std::move(value));
  }
  KavroSegmented<T>* segments() const { return segments_; }

 private:
  KavroSectionHeader* header_;
  KavroSegmented<T>* segments_;
  QStringList labels_;
};

// A text in the small body type and the muted colour.
class SettingsCaption : public KavroRoleText {
 public:
  explicit SettingsCaption(const QString& text = {}, QWidget* parent = nullptr)
      : KavroRoleText(text, KavroType::bodySm(), &KavroColors::textMuted, 1000, parent) {}
};

}  // namespace kavro
