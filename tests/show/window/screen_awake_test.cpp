// Keeping the screen awake: Inhibit and UnInhibit against a small screen saver service
// on a private bus, and a clean no-op without one.
#include "show/window/screen_awake.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QThread>
#include <atomic>

namespace qv {
namespace {

// The desktop's side: hands out cookies and remembers which are held.
class TFakeScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
 public:
  std::atomic<int> Held{0};
  std::atomic<uint> LastCookie{0};
  QString LastApp;
 public slots:
  uint Inhibit(const QString& app, const QString& reason) {
    LastApp = app;
    ++Held;
    return LastCookie = 41 + Held;
  }
  void UnInhibit(uint cookie) {
    if (cookie == LastCookie) --Held;
  }
};

int Argc = 1;
char Arg0[] = "screen_awake_test";
char* Argv[] = {Arg0, nullptr};

TEST(ScreenAwakeTest, InhibitsUntilReleasedOnAPrivateBus) {
  QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(Argc, Argv);
  QProcess daemon;
  daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
  if (!daemon.waitForStarted(5000)) GTEST_SKIP() << "no dbus-daemon";
  ASSERT_TRUE(daemon.waitForReadyRead(5000));
  const QString address = QString::fromUtf8(daemon.readLine()).trimmed();

  // The service answers on its own thread, so that the blocking calls can be served.
  TFakeScreenSaver saver;
  QThread serviceThread;
  saver.moveToThread(&serviceThread);
  serviceThread.start();
  bool registered = false;
  QMetaObject::invokeMethod(
      &saver,
      [&] {
        QDBusConnection bus = QDBusConnection::connectToBus(address, "service");
        registered = bus.registerService("org.freedesktop.ScreenSaver") &&
                     bus.registerObject("/org/freedesktop/ScreenSaver", &saver,
                                        QDBusConnection::ExportAllSlots);
      },
      Qt::BlockingQueuedConnection);
  ASSERT_TRUE(registered);

  {
    TScreenAwake awake(QDBusConnection::connectToBus(address, "client"));
    awake.Inhibit();
    EXPECT_TRUE(awake.Held());
    awake.Inhibit();  // held already: asks no second time
    EXPECT_EQ(saver.Held, 1);
    awake.UnInhibit();
    EXPECT_FALSE(awake.Held());
    EXPECT_EQ(saver.Held, 0);
    awake.Inhibit();
    EXPECT_EQ(saver.Held, 1);
  }  // released by the destructor
  EXPECT_EQ(saver.Held, 0);
  EXPECT_EQ(saver.LastApp, "Quorvex");

  // A bus without the service: nothing held, nothing thrown.
  QMetaObject::invokeMethod(
      &saver,
      [&] {
        QDBusConnection::connectToBus(address, "service")
            .unregisterService("org.freedesktop.ScreenSaver");
      },
      Qt::BlockingQueuedConnection);
  {
    TScreenAwake awake(QDBusConnection::connectToBus(address, "client"));
    awake.Inhibit();
    EXPECT_FALSE(awake.Held());
  }
  serviceThread.quit();
  serviceThread.wait();
  daemon.kill();
  daemon.waitForFinished();
  delete app;
}

TEST(ScreenAwakeTest, NoBusIsANoOp) {
  TScreenAwake awake(
      QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "nowhere"));
  awake.Inhibit();
  EXPECT_FALSE(awake.Held());
  awake.UnInhibit();
}

}  // namespace
}  // namespace qv

#include "screen_awake_test.moc"
