#include "show/window/screen_awake.h"

#include <QDBusMessage>
#include <QDBusReply>

namespace qv {

namespace {

const char kService[] = "org.freedesktop.ScreenSaver";
const char kPath[] = "/org/freedesktop/ScreenSaver";
const char kInterface[] = "org.freedesktop.ScreenSaver";
// A desktop that does not answer within this time is taken to have no such service.
constexpr int kTimeoutMs = 1000;

}  // namespace

TScreenAwake::TScreenAwake() : FBus(QDBusConnection::sessionBus()) {}

TScreenAwake::TScreenAwake(const QDBusConnection& bus) : FBus(bus) {}

TScreenAwake::~TScreenAwake() {
  UnInhibit();
}

void TScreenAwake::Inhibit() {
  if (FCookie || !FBus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
  call << QStringLiteral("Quorvex") << QStringLiteral("幻灯播放");
  const QDBusMessage reply = FBus.call(call, QDBus::Block, kTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
  bool ok = false;
  const uint cookie = reply.arguments().first().toUInt(&ok);
  if (ok) FCookie = cookie;
}

void TScreenAwake::UnInhibit() {
  if (!FCookie) return;
  const uint32_t cookie = *FCookie;
  FCookie.reset();
  if (!FBus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "UnInhibit");
  call << cookie;
  FBus.call(call, QDBus::Block, kTimeoutMs);
}

}  // namespace qv
