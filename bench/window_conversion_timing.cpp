// Times a whole conversion in the wizard window, and how soon Cancel stops
// one. Run by hand (see measure_window_conversion.sh); not a test.
//
// Usage: window_conversion_timing SOURCE TARGET [CANCEL_AFTER_MS]
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "main_window/main_window.h"
#include "util/application_identity.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  NameApplication(application);
  const QStringList args = QApplication::arguments();
  if (args.size() < 3) {
    std::fputs("Usage: window_conversion_timing SOURCE TARGET [CANCEL_AFTER_MS]\n", stderr);
    return 64;
  }
  // The window would ask before replacing it, and no one here answers.
  if (QFileInfo::exists(args[2])) {
    std::fputs("TARGET exists: remove it first\n", stderr);
    return 64;
  }
  MainWindow form;
  // A conversion is the faithful cut of the whole; the user's kept choice is left as it is.
  {
    const QSignalBlocker keep_choice(form.rangePage->exactCutCheck);
    form.rangePage->exactCutCheck->setChecked(false);
  }
  form.show();
  form.sourcePage->openDialog->SetFileName(args[1]);
  form.sourcePage->saveDialog->SetFileName(args[2]);
  form.sourcePage->sourceEdit->setText(args[1]);
  form.sourcePage->targetEdit->setText(args[2]);
  form.sourcePage->nextButton->click();
  if (form.pages->currentWidget() != form.rangePage) {
    std::fprintf(stderr, "analysis failed: %s\n", qPrintable(form.rangePage->analysisLog->toPlainText()));
    return 1;
  }

  // The press comes from outside the window's thread, as a user's does: the
  // delay until the copy notices it is what this measures.
  std::atomic<qint64> pressed_at{-1};
  QElapsedTimer clock;
  clock.start();
  std::thread presser;
  if (args.size() > 3) {
    const int after_ms = args[3].toInt();
    // Made here: an input event takes its device from the window's thread.
    auto* press = new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    presser = std::thread([&, press] {
      std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
      pressed_at = clock.nsecsElapsed();
      QCoreApplication::postEvent(form.writePage->cancelButton, press);
    });
  }
  // Nobody can press NEXT before page 2 has been painted.
  QCoreApplication::processEvents();
  const qint64 started = clock.nsecsElapsed();
  form.rangePage->writeButton->click();
  const qint64 ended = clock.nsecsElapsed();
  if (presser.joinable()) presser.join();

  std::printf("write seconds: %.3f\n", (ended - started) / 1e9);
  if (pressed_at >= 0) std::printf("cancel latency ms: %.1f\n", (ended - pressed_at) / 1e6);
  std::printf("%s\n", qPrintable(form.writePage->writingLog->toPlainText().section('\n', -1)));
  return 0;
}
