/*
 * Keeps the screen on through two independent holds: an inhibitor on the window's Wayland surface
 * and an inhibition held by one D-Bus service. Inhibit tries the services in turn and records in
 * FRoute which one accepted. The Ask method that succeeded leaves behind the handle or cookie that
 * UnInhibit must hand back to that same service. Held is true while either hold stands.
 */
#include "show/window/screen_awake.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

#include "show/window/wayland_idle.h"

namespace qv {

namespace {

// A desktop that does not answer within this time is taken to have no such service.
constexpr int kTimeoutMs = 1000;
// The portal's and GNOME's flag for "the session is not idle".
constexpr uint kIdleFlag = 8;
const char kApp[] = "Quorvex";
const char kReason[] = "幻灯播放";

// Blocks the calling thread until the reply or the timeout, so three silent services in a row can
// cost about three seconds. Failures come back as an error message, which Answered sorts out.
QDBusMessage Call(const QDBusConnection& bus, const char* service, const char* path,
                  const char* interface, const char* method, const QVariantList& args) {
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
  call.setArguments(args);
  return bus.call(call, QDBus::Block, kTimeoutMs);
}

// A timeout or an unknown service arrives as an error message. Replies without arguments are
// refused too, so callers may take first() unchecked.
bool Answered(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

}  // namespace

TScreenAwake::TScreenAwake() : FBus(QDBusConnection::sessionBus()) {}

TScreenAwake::TScreenAwake(const QDBusConnection& bus) : FBus(bus) {}

TScreenAwake::~TScreenAwake() {
  UnInhibit();
}

void TScreenAwake::SetWindow(QWindow* window) {
  // Read before the reset, because the old inhibitor takes its state with it; a hold in force is
  // then repeated on the new window.
  const bool held = SurfaceHeld();
  FSurface.reset();
  FSurface = std::make_unique<TWaylandIdleInhibitor>(window);
  if (held) FSurface->Inhibit();
}

bool TScreenAwake::SurfaceHeld() const {
  return FSurface && FSurface->Held();
}

bool TScreenAwake::AskPortal() {
  QVariantMap options;
  options.insert(QStringLiteral("reason"), QString::fromUtf8(kReason));
  const QDBusMessage reply =
      Call(FBus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
           "org.freedesktop.portal.Inhibit", "Inhibit",
           {QString(), kIdleFlag, QVariant::fromValue(options)});
  if (!Answered(reply)) return false;
  const QString handle = reply.arguments().first().value<QDBusObjectPath>().path();
  // A first argument that is no object path yields an empty string here, and Inhibit moves on to
  // the next service.
  if (handle.isEmpty()) return false;
  FPortalRequest = handle;
  return true;
}

bool TScreenAwake::AskScreenSaver() {
  const QDBusMessage reply = Call(FBus, "org.freedesktop.ScreenSaver",
                                  "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                                  "Inhibit", {QString::fromUtf8(kApp), QString::fromUtf8(kReason)});
  if (!Answered(reply)) return false;
  bool ok = false;
  FCookie = reply.arguments().first().toUInt(&ok);
  return ok;
}

bool TScreenAwake::AskGnomeSession() {
  // D-Bus checks argument types, hence uint(0): a plain 0 would travel as a signed integer.
  const QDBusMessage reply = Call(
      FBus, "org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
      "Inhibit", {QString::fromUtf8(kApp), uint(0), QString::fromUtf8(kReason), kIdleFlag});
  if (!Answered(reply)) return false;
  bool ok = false;
  FCookie = reply.arguments().first().toUInt(&ok);
  return ok;
}

void TScreenAwake::Inhibit() {
  if (FSurface) FSurface->Inhibit();
  // When no service accepts, FRoute stays None and the next call asks them all again.
  if (FRoute != TRoute::None || !FBus.isConnected()) return;
  if (AskPortal())
    FRoute = TRoute::Portal;
  else if (AskScreenSaver())
    FRoute = TRoute::ScreenSaver;
  else if (AskGnomeSession())
    FRoute = TRoute::GnomeSession;
}

void TScreenAwake::UnInhibit() {
  if (FSurface) FSurface->UnInhibit();
  const TRoute route = FRoute;
  // Cleared before the call, so a release that fails is not tried twice, and a lost bus also ends
  // the hold.
  FRoute = TRoute::None;
  if (route == TRoute::None || !FBus.isConnected()) return;
  switch (route) {
    case TRoute::Portal:
      Call(FBus, "org.freedesktop.portal.Desktop", FPortalRequest.toUtf8().constData(),
           "org.freedesktop.portal.Request", "Close", {});
      FPortalRequest.clear();
      break;
    case TRoute::ScreenSaver:
      Call(FBus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
           "org.freedesktop.ScreenSaver", "UnInhibit", {FCookie});
      break;
    case TRoute::GnomeSession:
      Call(FBus, "org.gnome.SessionManager", "/org/gnome/SessionManager",
           "org.gnome.SessionManager", "Uninhibit", {FCookie});
      break;
    case TRoute::None:
      break;
  }
}

}  // namespace qv
