// The window as the desktop knows it: the icon it shows is the installed
// one, and its desktop file name names the installed desktop entry.
#include "util/application_identity.h"

#include <QFile>
#include <QtTest>

#include "test_suites.h"
#include "wizard_test_support.h"

class ApplicationIdentityTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { NameApplication(*qApp); }

  void WindowShowsTheDrawnIcon();
  void DesktopFileNameNamesTheDesktopEntry();
};

void ApplicationIdentityTest::WindowShowsTheDrawnIcon() {
  Wizard wizard;
  const QIcon icon = wizard.form.windowIcon();
  QVERIFY(!icon.isNull());
  // Drawn at any size from the SVG, not scaled up from a small picture.
  const QImage large = icon.pixmap(QSize(256, 256)).toImage();
  QCOMPARE(large.size(), QSize(256, 256));
  QCOMPARE(ReadWhole(QStringLiteral(":/icons/%1.svg").arg(kApplicationId)),
           ReadWhole(QStringLiteral(SPLICERY_DATA_DIR "/%1.svg").arg(kApplicationId)));
  // The tile's corner is see-through, its middle is not.
  QCOMPARE(qAlpha(large.pixel(0, 0)), 0);
  QCOMPARE(qAlpha(large.pixel(128, 128)), 255);
}

void ApplicationIdentityTest::DesktopFileNameNamesTheDesktopEntry() {
  const QString entry = QStringLiteral(SPLICERY_DATA_DIR "/%1.desktop").arg(QGuiApplication::desktopFileName());
  QVERIFY2(QFile::exists(entry), qPrintable(entry));
  QVERIFY(ReadWhole(entry).contains("\nIcon=" + QByteArray(kApplicationId) + "\n"));
}

SPLICERY_TEST_SUITE(ApplicationIdentityTest, kWidgets)
#include "application_identity_test.moc"
