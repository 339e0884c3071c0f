#include "tools/pack_commands.h"

#ifdef QV_HAVE_UI
#include <QCoreApplication>
#endif

int main(int argc, char** argv) {
#ifdef QV_HAVE_UI
  // Qt's image plugins are found through the application object.
  QCoreApplication app(argc, argv);
#endif
  return qv::pack::PackMain(argc, argv);
}
