/*
 * Looks for the compositor's idle inhibit manager once, at construction, then creates or destroys
 * a single inhibitor on the window's surface. The constructor sets up the private queue, and the
 * registry listener fills in Manager during the round trip. A setup step that fails returns early
 * and leaves Manager null, which turns Inhibit into a no-op. Inhibit and UnInhibit both go by
 * Inhibitor, the one record of whether a hold exists.
 */
#include "show/window/wayland_idle.h"

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <cstring>

#include "idle-inhibit-unstable-v1-client-protocol.h"

namespace qv {

// The manager is bound through a registry on an event queue of our own, so the
// round trip that finds it dispatches none of Qt's own Wayland events.
struct TWaylandIdleInhibitor::TState {
  QPointer<QWindow> Window;
  wl_display* Display = nullptr;
  wl_event_queue* Queue = nullptr;
  zwp_idle_inhibit_manager_v1* Manager = nullptr;
  zwp_idle_inhibitor_v1* Inhibitor = nullptr;

  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
    auto* s = static_cast<TState*>(data);
    // The first matching global wins and is bound at version 1; later matches are ignored.
    if (!s->Manager && std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
      s->Manager = static_cast<zwp_idle_inhibit_manager_v1*>(
          wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
  }
  static void GlobalRemove(void*, wl_registry*, uint32_t) {}
};

TWaylandIdleInhibitor::TWaylandIdleInhibitor(QWindow* window) : F(std::make_unique<TState>()) {
  F->Window = window;
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (!native) return;
  F->Display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
  if (!F->Display) return;
  F->Queue = wl_display_create_queue(F->Display);
  if (!F->Queue) return;
  auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(F->Display));
  if (!wrapped) return;
  // Only the wrapper moves to the queue, not the display proxy shared with Qt. The registry made
  // from it inherits the queue, and so in turn do the manager and the inhibitor.
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), F->Queue);
  wl_registry* registry = wl_display_get_registry(wrapped);
  wl_proxy_wrapper_destroy(wrapped);
  if (!registry) return;
  static const wl_registry_listener listener = {&TState::Global, &TState::GlobalRemove};
  wl_registry_add_listener(registry, &listener, F.get());
  wl_display_roundtrip_queue(F->Display, F->Queue);
  wl_registry_destroy(registry);
}

TWaylandIdleInhibitor::~TWaylandIdleInhibitor() {
  // Proxies must go before the queue they are attached to: the inhibitor first, then the manager,
  // the queue last.
  UnInhibit();
  if (F->Manager) zwp_idle_inhibit_manager_v1_destroy(F->Manager);
  if (F->Display) wl_display_flush(F->Display);
  if (F->Queue) wl_event_queue_destroy(F->Queue);
}

bool TWaylandIdleInhibitor::Available() const {
  return F->Manager != nullptr;
}

bool TWaylandIdleInhibitor::Held() const {
  return F->Inhibitor != nullptr;
}

void TWaylandIdleInhibitor::Inhibit() {
  // Window is a QPointer, so it reads null once the window is destroyed.
  if (F->Inhibitor || !F->Manager || !F->Window) return;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  auto* surface =
      static_cast<wl_surface*>(native->nativeResourceForWindow("surface", F->Window.data()));
  if (!surface) return;  // not shown yet: nothing to keep visible
  F->Inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(F->Manager, surface);
  // libwayland buffers requests; the flush sends this one now.
  wl_display_flush(F->Display);
}

void TWaylandIdleInhibitor::UnInhibit() {
  if (!F->Inhibitor) return;
  zwp_idle_inhibitor_v1_destroy(F->Inhibitor);
  F->Inhibitor = nullptr;
  wl_display_flush(F->Display);
}

}  // namespace qv
