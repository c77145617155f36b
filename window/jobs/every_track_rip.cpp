/*
 * Asks for a folder, rips every track of an image into it on a worker thread, and shows the
 * outcome in a closing box. While the worker runs, a local event loop keeps the progress window
 * live. Log lines and progress values are queued to that window, so the log list and the widgets
 * are touched on its thread alone.
 */
#include "jobs/every_track_rip.h"

#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <atomic>
#include <thread>

#include "rip/disc_rip.h"
#include "rip/output_name.h"

namespace {

// The bar's full length, shared evenly among the tracks, so that it moves within a track too.
constexpr int kProgressSteps = 1000;

QString AskForFolder(QWidget* parent, const QString& image_path) {
  QFileDialog dialog(parent, QStringLiteral("Folder for every track of %1").arg(image_path));
  dialog.setObjectName(QStringLiteral("EveryTrackFolder"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted) return {};
  // Empty both here, when nothing is selected, and after a cancelled dialog; the caller then ends
  // without a message.
  return dialog.selectedFiles().value(0);
}

QString OutcomeText(splicery::DiscRipOutcome outcome) {
  switch (outcome) {
    case splicery::DiscRipOutcome::Written:
      return QStringLiteral("Every track is written.");
    case splicery::DiscRipOutcome::WrittenDamaged:
      return QStringLiteral("Every track is written, but damaged sectors were found: the report names them.");
    case splicery::DiscRipOutcome::Cancelled:
      return QStringLiteral("Cancelled: the track being written was left out.");
    // Shares the closing line, which also covers a value outside the enumeration.
    case splicery::DiscRipOutcome::Failed:
      break;
  }
  return QStringLiteral("Not every track could be written.");
}

// Runs the rip on a thread of its own; its lines and progress reach the
// progress window on the window's thread.
splicery::DiscRipResult RipBehindProgress(QProgressDialog& progress, splicery::DiscRipRequest request,
                                          QStringList& log) {
  std::atomic<bool> cancel{false};
  QObject::connect(&progress, &QProgressDialog::canceled, [&cancel] { cancel = true; });
  request.cancel = &cancel;
  // The text is converted on the worker and carried by value, as the rip's string need not outlive
  // this call.
  request.log = [&progress, &log](const std::string& line) {
    QMetaObject::invokeMethod(
        &progress, [&log, text = QString::fromStdString(line)] { log.append(text); }, Qt::QueuedConnection);
  };
  request.progress = [&progress](int index, int count, std::int64_t done, std::int64_t total) {
    // For index 1 of 4 tracks with 50 of 200 done: (1000 + 250) / 4 = 312. The products are taken
    // in 64 bits, since done times 1000 can exceed an int.
    const int value = static_cast<int>((index * std::int64_t{kProgressSteps} + done * kProgressSteps / total) / count);
    QMetaObject::invokeMethod(
        &progress, [&progress, value] { progress.setValue(value); }, Qt::QueuedConnection);
  };
  splicery::DiscRipResult result;
  QEventLoop loop;
  std::thread worker([&] {
    result = splicery::RipDisc(request);
    // Queued rather than called directly: if the rip ends before the loop starts, the request
    // waits in the queue and still ends the loop.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  // The result is read only after the join, so the worker's write to it is complete.
  worker.join();
  // The lines still on their way.
  QCoreApplication::sendPostedEvents(&progress);
  return result;
}

}  // namespace

QString EveryTrackChoiceText() { return QStringLiteral("Convert every track..."); }

void ConvertEveryTrack(QWidget* parent, const QString& image_path) {
  const QString folder = AskForFolder(parent, image_path);
  if (folder.isEmpty()) return;
  QProgressDialog progress(QStringLiteral("Converting every track of %1").arg(image_path), QStringLiteral("Cancel"), 0,
                           kProgressSteps, parent);
  progress.setObjectName(QStringLiteral("EveryTrackProgress"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  // Otherwise reaching the maximum would reset the window while the rip may still be finishing.
  progress.setAutoReset(false);
  progress.setValue(0);
  QStringList log;
  // The cancel flag and the two callbacks are set by RipBehindProgress on its own copy of the
  // request.
  const splicery::DiscRipRequest request{QFile::encodeName(image_path).toStdString(),
                                         QFile::encodeName(folder).toStdString(),
                                         splicery::kDefaultRipNameTemplate,
                                         false,
                                         0,
                                         nullptr,
                                         {},
                                         {}};
  const splicery::DiscRipResult result = RipBehindProgress(progress, request, log);
  progress.close();

  // The report's path goes in the box's own text, which the box is made as
  // wide as (up to its limit): an informative text is cut to the width of the
  // outcome, which left the path unreadable behind a short one.
  QString text = OutcomeText(result.outcome);
  // Without a report there is no path to show, and the outcome stands alone.
  if (!result.report_path.empty()) {
    text += QStringLiteral("\nReport: %1").arg(QString::fromStdString(result.report_path));
  }
  // Only a failed rip gets the warning icon; damaged sectors and a cancel are told by the text.
  QMessageBox done(result.outcome == splicery::DiscRipOutcome::Failed ? QMessageBox::Warning : QMessageBox::Information,
                   parent ? parent->windowTitle() : QString(), text, QMessageBox::Ok, parent);
  done.setObjectName(QStringLiteral("EveryTrackDone"));
  done.setDetailedText(log.join(QLatin1Char('\n')));
  done.exec();
}
