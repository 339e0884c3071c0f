// Keeping the screen awake: the desktop services asked in their order (portal, then
// org.freedesktop.ScreenSaver, then GNOME's session manager) against small services on a
// private bus, each released by its own call; and a clean no-op without a bus.
#include "show/window/screen_awake.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QProcess>
#include <QThread>
#include <QVariantMap>
#include <atomic>
#include <functional>

namespace qv {
namespace {

// Stands up fake desktop services on a private message bus and checks which one the screen-awake
// client picks and that each hold is given back. The fixture starts the daemon, reads its address,
// and moves the fakes to their own thread; Offer and Withdraw then put names on the bus from that
// thread, while the client connects separately from the test thread. Each fake raises a counter on
// a grant and lowers it on the matching release, so the counters show what the client did.
const char kRequestPath[] = "/org/freedesktop/portal/desktop/request/1_0/quorvex";

// The desktops' side: each hands out its token and counts what is held.
class TFakeScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
 public:
  // Atomic because the slots run on the service thread while the test thread reads the counts.
  std::atomic<int> Held{0};
  std::atomic<uint> LastCookie{0};
  QString LastApp;
 public slots:
  uint Inhibit(const QString& app, const QString& reason) {
    LastApp = app;
    ++Held;
    // The count is raised first, so the first grant returns 41 + 1 = 42, and a new grant after a
    // full release returns 42 again.
    return LastCookie = 41 + Held;
  }
  void UnInhibit(uint cookie) {
    // A wrong cookie leaves the count up, so reaching 0 proves the client passed back the one it
    // was given.
    if (cookie == LastCookie) --Held;
  }
};

class TFakeGnomeSession : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")
 public:
  std::atomic<int> Held{0};
  std::atomic<uint> Flags{0};
 public slots:
  uint Inhibit(const QString& app, uint xid, const QString& reason, uint flags) {
    Flags = flags;
    ++Held;
    return 7;
  }
  void Uninhibit(uint cookie) {
    if (cookie == 7) --Held;
  }
};

class TFakePortalRequest : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
 public:
  // Points at the portal's own counter, because a portal hold is granted on one object and
  // released on another. SetUp must set it before Close can run.
  std::atomic<int>* Held = nullptr;
 public slots:
  void Close() { --*Held; }
};

class TFakePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
 public:
  std::atomic<int> Held{0};
  std::atomic<uint> Flags{0};
  QString Reason;
 public slots:
  QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options) {
    Flags = flags;
    Reason = options.value("reason").toString();
    ++Held;
    // The caller gets no cookie here: the returned path is what it must call Close on.
    return QDBusObjectPath(kRequestPath);
  }
};

int Argc = 1;
char Arg0[] = "screen_awake_test";
char* Argv[] = {Arg0, nullptr};

// A private session bus with the fake services living on a thread of their own, so that
// the client's blocking calls can be served.
class ScreenAwakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QCoreApplication::instance()) App = new QCoreApplication(Argc, Argv);
    // The daemon stays in the foreground so that TearDown can kill it through this process, and it
    // prints its address to standard output for the read below.
    Daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!Daemon.waitForStarted(5000)) GTEST_SKIP() << "no dbus-daemon";
    ASSERT_TRUE(Daemon.waitForReadyRead(5000));
    Address = QString::fromUtf8(Daemon.readLine()).trimmed();
    Request.Held = &Portal.Held;
    // The objects must be moved from the thread they currently belong to, so this happens here,
    // before anything is served.
    for (QObject* o : {static_cast<QObject*>(&Saver), static_cast<QObject*>(&Gnome),
                       static_cast<QObject*>(&Portal), static_cast<QObject*>(&Request)})
      o->moveToThread(&ServiceThread);
    ServiceThread.start();
  }
  void TearDown() override {
    // The thread has to be stopped before the fakes and the thread object are destroyed as
    // members. After a skipped SetUp it never ran, and both calls return at once.
    ServiceThread.quit();
    ServiceThread.wait();
    if (Daemon.state() != QProcess::NotRunning) {
      Daemon.kill();
      Daemon.waitForFinished();
    }
    delete App;
  }
  // Runs on the services' thread, on their own connection.
  bool OnService(const std::function<bool(QDBusConnection&)>& f) {
    bool result = false;
    // Saver only selects the thread. The call blocks until the lambda is done, which keeps the
    // captured references valid; calling it from the service thread itself would deadlock.
    QMetaObject::invokeMethod(
        &Saver,
        [&] {
          // Connecting again under the same name yields the existing connection, so names and
          // objects from separate calls gather on one connection.
          QDBusConnection bus = QDBusConnection::connectToBus(Address, "service");
          result = f(bus);
        },
        Qt::BlockingQueuedConnection);
    return result;
  }
  bool Offer(const char* service, const char* path, QObject* object) {
    return OnService([&](QDBusConnection& bus) {
      return bus.registerService(service) &&
             bus.registerObject(path, object, QDBusConnection::ExportAllSlots);
    });
  }
  void Withdraw(const char* service) {
    OnService([&](QDBusConnection& bus) { return bus.unregisterService(service); });
  }
  QDBusConnection Client() { return QDBusConnection::connectToBus(Address, "client"); }

  QCoreApplication* App = nullptr;
  QProcess Daemon;
  QString Address;
  QThread ServiceThread;
  TFakeScreenSaver Saver;
  TFakeGnomeSession Gnome;
  TFakePortal Portal;
  TFakePortalRequest Request;
};

TEST_F(ScreenAwakeTest, TheFirstServiceThatAnswersHoldsUntilReleased) {
  using R = TScreenAwake::TRoute;
  // Offered in the reverse of the expected order, so the route chosen cannot come from the order
  // of registration.
  ASSERT_TRUE(Offer("org.gnome.SessionManager", "/org/gnome/SessionManager", &Gnome));
  ASSERT_TRUE(Offer("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", &Saver));
  ASSERT_TRUE(Offer("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", &Portal));
  // Request has no service name of its own: it is reached through the portal's connection at the
  // path the portal hands out.
  ASSERT_TRUE(OnService([&](QDBusConnection& bus) {
    return bus.registerObject(kRequestPath, &Request, QDBusConnection::ExportAllSlots);
  }));

  // Each service is withdrawn in turn, so the next one in the order answers.
  struct TCase {
    R Expected;
    std::atomic<int>* Held;
    const char* ThenWithdraw;
  } cases[] = {
      {R::Portal, &Portal.Held, "org.freedesktop.portal.Desktop"},
      {R::ScreenSaver, &Saver.Held, "org.freedesktop.ScreenSaver"},
      {R::GnomeSession, &Gnome.Held, "org.gnome.SessionManager"},
      {R::None, nullptr, nullptr},
  };
  for (TCase& c : cases) {
    SCOPED_TRACE(int(c.Expected));
    {
      TScreenAwake awake(Client());
      awake.Inhibit();
      EXPECT_EQ(awake.Route(), c.Expected);
      EXPECT_EQ(awake.Held(), c.Expected != R::None);
      awake.Inhibit();  // held already: asks no second time
      if (c.Held) {
        EXPECT_EQ(*c.Held, 1);
      }
      awake.UnInhibit();
      EXPECT_FALSE(awake.Held());
      if (c.Held) {
        EXPECT_EQ(*c.Held, 0);
      }
      // Held once more, so that the destructor has something to release.
      awake.Inhibit();
      if (c.Held) {
        EXPECT_EQ(*c.Held, 1);
      }
    }  // released by the destructor
    if (c.Held) {
      EXPECT_EQ(*c.Held, 0);
    }
    // Withdrawn only after the client is gone, since its release still has to reach this service.
    if (c.ThenWithdraw) Withdraw(c.ThenWithdraw);
  }
  EXPECT_EQ(Portal.Flags, 8u);  // idle
  EXPECT_EQ(Portal.Reason, QString::fromUtf8("幻灯播放"));
  EXPECT_EQ(Gnome.Flags, 8u);
  EXPECT_EQ(Saver.LastApp, "Quorvex");
}

TEST(ScreenAwakeNoBus, IsANoOp) {
  TScreenAwake awake(
      QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "nowhere"));
  awake.Inhibit();
  EXPECT_FALSE(awake.Held());
  awake.UnInhibit();
}

}  // namespace
}  // namespace qv

#include "screen_awake_test.moc"
