// Keeps the desktop from blanking the screen or starting its screen saver while a
// show runs: org.freedesktop.ScreenSaver's Inhibit on the session bus, released by
// UnInhibit. Without a session bus or without the service both calls do nothing.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <cstdint>
#include <optional>

namespace qv {

class TScreenAwake {
 public:
  // The default connection is the session bus.
  TScreenAwake();
  explicit TScreenAwake(const QDBusConnection& bus);
  // Releases a held inhibition.
  ~TScreenAwake();
  TScreenAwake(const TScreenAwake&) = delete;
  TScreenAwake& operator=(const TScreenAwake&) = delete;

  // Asks once; a second call while held does nothing. Never throws, never blocks
  // longer than a second.
  void Inhibit();
  void UnInhibit();
  bool Held() const { return FCookie.has_value(); }

 private:
  QDBusConnection FBus;
  std::optional<uint32_t> FCookie;
};

}  // namespace qv
