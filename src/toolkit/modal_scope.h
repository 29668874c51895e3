#pragma once
// What holds the keyboard inside an open sheet or dialog: a holder of routes says which modal view of
// its is open on top, and Tab stays inside that view.

class QWidget;

namespace kavro {

class ModalScope {
 public:
  virtual ~ModalScope() = default;
  // The view of the modal route on top while it shows; none when the top route is not modal.
  virtual QWidget* openModalView() const = 0;
};

}  // namespace kavro
