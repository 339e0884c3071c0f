// Keeps a Wayland compositor from blanking the screen while one window is shown: an
// idle inhibitor (zwp_idle_inhibit_manager_v1) on that window's surface. The compositor
// honours it only while the surface is visible, so it is the right tool for a full-screen
// slideshow. It works only on the Wayland platform and only where the compositor offers
// the protocol; elsewhere Inhibit does nothing and Held stays false.
#pragma once

#include <memory>

class QWindow;

namespace qv {

class TWaylandIdleInhibitor {
 public:
  explicit TWaylandIdleInhibitor(QWindow* window);
  ~TWaylandIdleInhibitor();
  TWaylandIdleInhibitor(const TWaylandIdleInhibitor&) = delete;
  TWaylandIdleInhibitor& operator=(const TWaylandIdleInhibitor&) = delete;

  // True on the Wayland platform with a compositor that offers idle inhibition.
  bool Available() const;
  // Asks once; a second call while held does nothing. Never throws.
  void Inhibit();
  void UnInhibit();
  bool Held() const;

 private:
  struct TState;
  std::unique_ptr<TState> F;
};

}  // namespace qv
