// The maker's web site behind the advert: the program's own about page, or
// a web address named in the settings.
#include <QtTest>

#include "core/app/data_dirs.h"
#include "core/app/misc_ini.h"
#include "core/version.h"
#include "gui/app/about_page.h"
#include "gui_test_support.h"

using namespace ambrelo::gui;
using namespace ambrelo::gui::test;

class AboutPageTest : public QObject {
    Q_OBJECT
private slots:
    void aboutPageByDefault();
    void webSiteSetting_data();
    void webSiteSetting();
};

namespace {

// Points both data folders inside the test's temporary folder, then runs the two folder checks on
// them, so the about page and the settings file are looked up there and not in the user's real
// folders.
void placeIn(ambrelo::app::AppState& state, const DataFolders& folders)
{
    state.CommonDataDir = (folders.path() + QStringLiteral("/config")).toStdString();
    state.UserDataDir = (folders.path() + QStringLiteral("/data")).toStdString();
    ambrelo::app::VerifDossierBrevanoAll(state);
    ambrelo::app::VerifDossierBrevanoUser(state);
}

}  // namespace

// With no setting written, the link must be a local file whose page contains the web marker text
// and the running version string, which ties the page to this build.
void AboutPageTest::aboutPageByDefault()
{
    DataFolders folders;
    ambrelo::app::AppState state;
    placeIn(state, folders);
    const QUrl url = makerWebSite(state);
    QVERIFY(url.isLocalFile());
    QFile page(url.toLocalFile());
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    QVERIFY(html.contains(QStringLiteral("Ambrelo_Web")));
    QVERIFY(html.contains(QString::fromLatin1(ambrelo::version())));
}

// Only the http and https addresses are taken as given; a file URL, a bare program path and a
// script URL must each fall back to the local page.
void AboutPageTest::webSiteSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("taken");
    QTest::newRow("web address") << QStringLiteral("https://www.brevano.fr/ambrelo") << true;
    QTest::newRow("plain http") << QStringLiteral("http://brevano.example/") << true;
    QTest::newRow("a local file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("a program") << QStringLiteral("/usr/bin/xterm") << false;
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
}

// Each row writes its value under Options/WebSite, then expects either that exact address back or,
// when refused, a local file instead of the value.
void AboutPageTest::webSiteSetting()
{
    QFETCH(QString, setting);
    QFETCH(bool, taken);
    DataFolders folders;
    ambrelo::app::AppState state;
    placeIn(state, folders);
    QVERIFY(ambrelo::app::WriteIni(ambrelo::app::settingsFilePath(state), "Options", "WebSite", setting.toStdString()));
    const QUrl url = makerWebSite(state);
    QCOMPARE(url == QUrl(setting), taken);
    QCOMPARE(url.isLocalFile(), !taken);
}

QTEST_MAIN(AboutPageTest)
#include "about_page_test.moc"
