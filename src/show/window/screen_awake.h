// Keeps the desktop from blanking the screen or starting its screen saver while a show
// plays. On the session bus it asks the first of these that answers:
//   - the desktop portal (org.freedesktop.portal.Inhibit, idle flag), which works in
//     every desktop that runs xdg-desktop-portal, sandboxed or not;
//   - org.freedesktop.ScreenSaver (KDE, Xfce, LXQt and most X desktops);
//   - GNOME's session manager (org.gnome.SessionManager, idle flag).
// On a Wayland display the compositor is asked as well, through an idle inhibitor on the
// slideshow's own surface (show/window/wayland_idle.h). Without a session bus or any of
// the services, Inhibit does nothing.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <cstdint>
#include <memory>

class QWindow;

namespace qv {

class TWaylandIdleInhibitor;

class TScreenAwake {
 public:
  enum class TRoute { None, Portal, ScreenSaver, GnomeSession };

  // The default connection is the session bus.
  TScreenAwake();
  explicit TScreenAwake(const QDBusConnection& bus);
  // Releases a held inhibition.
  ~TScreenAwake();
  TScreenAwake(const TScreenAwake&) = delete;
  TScreenAwake& operator=(const TScreenAwake&) = delete;

  // The window whose surface carries the compositor's idle inhibitor on Wayland; set once
  // it is shown.
  void SetWindow(QWindow* window);

  // Asks once; a second call while held does nothing. Never throws, never blocks
  // longer than a second per service asked.
  void Inhibit();
  void UnInhibit();
  bool Held() const { return FRoute != TRoute::None || SurfaceHeld(); }
  // The bus service holding the inhibition, if any.
  TRoute Route() const { return FRoute; }
  // Whether the compositor holds an idle inhibitor on the window's surface.
  bool SurfaceHeld() const;

 private:
  bool AskPortal();
  bool AskScreenSaver();
  bool AskGnomeSession();

  QDBusConnection FBus;
  TRoute FRoute = TRoute::None;
  uint32_t FCookie = 0;    // ScreenSaver and GNOME
  QString FPortalRequest;  // the portal's request object, closed to release
  std::unique_ptr<TWaylandIdleInhibitor> FSurface;
};

}  // namespace qv
