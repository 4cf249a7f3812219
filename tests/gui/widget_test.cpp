// The desktop widget: its zones under the pointer, dragging, the advert
// alternation, the slide-in and the startup order, the double-click.
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QtTest>

#include "gui/app/frm_controls.h"
#include "gui_test_support.h"

using namespace ambrelo::gui;
using namespace ambrelo::gui::test;

// The tests work on widgets and states built fresh in each test, and the widget-level tests all
// use 500×700 skin coordinates.
class WidgetTest : public QObject {
    Q_OBJECT
private slots:
    void zonesUnderThePointer_data();
    void zonesUnderThePointer();
    void logoLeavesTheDrawingAlone();
    void releaseActions();
    void dragMovesBothWindows();
    void advertAlternatesEveryThreeSeconds();
    void slideInEndsBottomRightThenReadsSettings();
    void doubleClickCloses();
    void pathsForwardedDuringTheSlideWaitForItsEnd();
};

void WidgetTest::zonesUnderThePointer_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("skin");
    QTest::addColumn<bool>("customPointer");

    // Taken together, the rows show every zone bound is exclusive. Cancel starts at x 321 and y
    // 428, since (320,440) and (400,427) fall outside it, and a point on the close or advert bound
    // also counts as rest.
    QTest::newRow("cancel (400,440)") << QPoint(400, 440) << 103 << true;
    QTest::newRow("left of cancel, on the bound (320,440)") << QPoint(320, 440) << 101 << false;
    QTest::newRow("cancel, top bound (400,427)") << QPoint(400, 427) << 101 << false;
    QTest::newRow("cancel, just inside (321,428)") << QPoint(321, 428) << 103 << true;
    QTest::newRow("close (450,50)") << QPoint(450, 50) << 105 << true;
    QTest::newRow("close, on the bound (425,50)") << QPoint(425, 50) << 101 << false;
    QTest::newRow("advert (250,600)") << QPoint(250, 600) << 101 << true;
    QTest::newRow("advert, on the bound (250,476)") << QPoint(250, 476) << 101 << false;
    QTest::newRow("rest (250,300)") << QPoint(250, 300) << 101 << false;
}

void WidgetTest::zonesUnderThePointer()
{
    QFETCH(QPoint, at);
    QFETCH(int, skin);
    QFETCH(bool, customPointer);
    WidgetFixture f;
    QCOMPARE(f.state.WidgetWidth, 500);
    QCOMPARE(f.state.WidgetHeight, 700);
    // Turning ShowSecondImage off keeps the first image of each pair (101, 103, 105), so the
    // expected skin does not depend on when Timer2 last fired.
    f.widget->ShowSecondImage = false;
    QTest::mouseMove(f.widget.get(), at);
    QCOMPARE(f.widget->currentSkin(), skin);
    const Qt::CursorShape shape = f.widget->cursor().shape();
    // Zones that react to a click show the bitmap pointer. The rest of the drawing shows
    // SizeAllCursor, because it drags the window.
    QCOMPARE(shape == Qt::BitmapCursor, customPointer);
    if (!customPointer) {
        QCOMPARE(shape, Qt::SizeAllCursor);
    }
}

void WidgetTest::logoLeavesTheDrawingAlone()
{
    WidgetFixture f;
    f.widget->ShowSecondImage = false;
    QTest::mouseMove(f.widget.get(), QPoint(450, 50));
    QCOMPARE(f.widget->currentSkin(), 105);
    // Leaving close for the plain drawing keeps skin 105 and the bitmap pointer, even though
    // HoverClose is already false.
    QTest::mouseMove(f.widget.get(), QPoint(100, 100));
    QCOMPARE(f.widget->currentSkin(), 105);
    QVERIFY(!f.widget->HoverClose);
    QCOMPARE(f.widget->cursor().shape(), Qt::BitmapCursor);
}

void WidgetTest::releaseActions()
{
    WidgetFixture f;
    QTest::mouseClick(f.widget.get(), Qt::LeftButton, {}, QPoint(400, 440));
    QVERIFY(f.state.IsCancelled);

    QTest::mouseClick(f.widget.get(), Qt::LeftButton, {}, QPoint(250, 600));
    QCOMPARE(f.openedUrls, QStringList{QStringLiteral("file:///about.html")});

    // onNextModal inspects the next popup, and the returned flag records that it appeared and was
    // a QMenu.
    const auto menuShown = onNextModal([](QWidget& popup) { QVERIFY(qobject_cast<QMenu*>(&popup)); });
    QTest::mouseClick(f.widget.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(*menuShown);

    QSignalSpy unloaded(f.widget.get(), &frmBkg::unloaded);
    // A click on close emits unloaded exactly once, hides the widget and saves the options exactly
    // once.
    QTest::mouseClick(f.widget.get(), Qt::LeftButton, {}, QPoint(450, 50));
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(!f.widget->isVisible());
    QCOMPARE(f.optionsSaved, 1);
}

void WidgetTest::dragMovesBothWindows()
{
    WidgetFixture f;
    frmControls& controls = f.widget->controls();
    const QPoint before = f.widget->pos();
    QCOMPARE(controls.pos(), before);

    // The press and move are 30 pixels apart horizontally, and the widget and its controls window
    // both end exactly 30 pixels to the right.
    QTest::mousePress(f.widget.get(), Qt::LeftButton, {}, QPoint(250, 300));
    QTest::mouseMove(f.widget.get(), QPoint(280, 300));
    QTest::mouseRelease(f.widget.get(), Qt::LeftButton, {}, QPoint(250, 300));

    QCOMPARE(f.widget->pos(), before + QPoint(30, 0));
    QCOMPARE(controls.pos(), before + QPoint(30, 0));
    QVERIFY(!f.widget->IsDragging);
}

void WidgetTest::advertAlternatesEveryThreeSeconds()
{
    WidgetFixture f;
    QVERIFY(f.widget->Timer2.isActive());
    QCOMPARE(f.widget->Timer2.interval(), 3000);

    QTest::mouseMove(f.widget.get(), QPoint(400, 440));
    const int first = f.widget->currentSkin();
    QVERIFY(first == 103 || first == 104);
    // Cutting Timer2 to 20 ms lets the QTRY macros, which poll until their timeout, see both
    // images of the pair in turn.
    f.widget->Timer2.setInterval(20);
    QTRY_COMPARE(f.widget->currentSkin(), first == 103 ? 104 : 103);
    QTRY_COMPARE(f.widget->currentSkin(), first);

    QTest::mouseMove(f.widget.get(), QPoint(250, 300));
    // At rest the widget alternates 101 and 102. Waiting for each in turn proves that it flips,
    // not merely that it holds one value.
    QTRY_COMPARE(f.widget->currentSkin(), 101);
    QTRY_COMPARE(f.widget->currentSkin(), 102);
}

void WidgetTest::slideInEndsBottomRightThenReadsSettings()
{
    DataFolders folders;
    ambrelo::app::AppState state;
    QStringList steps;
    WidgetServices services;
    // The lambdas capture self by reference, so setting it after construction is enough for
    // loadOptions to query the widget.
    frmBkg* self = nullptr;
    services.loadOptions = [&](ambrelo::app::AppState& s) {
        // Options must be loaded only once the slide-in has finished.
        QVERIFY(self->slideInDone());
        s.IsFirstUse = true;
        steps << QStringLiteral("LoadOptions");
    };
    services.setImageEngine = [&] { steps << QStringLiteral("SetImageEngine"); };
    frmBkg widget(state, services, {});
    self = &widget;
    // A 1 ms Timer1 makes the slide finish within QTRY's timeout.
    widget.Timer1.setInterval(1);

    // The first-use dialog comes from the command-line intake, last.
    const auto premiere = onNextModal([&](QWidget& dialog) {
        QCOMPARE(dialog.objectName(), QStringLiteral("frm_Premiere"));
        steps << QStringLiteral("CommandeOuverture");
    });
    // Straight after Form_Load the widget sits at the right edge of the screen and no step has run
    // yet, so all of them wait for the slide.
    widget.Form_Load();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(widget.x() >= screen.right() - 20);  // starts off the right edge
    QVERIFY(steps.isEmpty());

    QTRY_VERIFY(*premiere);
    // The order is options, then image engine, then command-line intake, which is where the
    // first-use dialog appears.
    QCOMPARE(steps, (QStringList{QStringLiteral("LoadOptions"), QStringLiteral("SetImageEngine"),
                                 QStringLiteral("CommandeOuverture")}));
    // loadOptions set IsFirstUse to true, yet it ends false after the first-use dialog.
    QVERIFY(!state.IsFirstUse);
    // At rest: 507 pixels from the right edge, 20 pixels below the bottom.
    QCOMPARE(widget.x(), screen.x() + screen.width() - 507);
    QCOMPARE(widget.y(), screen.y() + screen.height() - 700 + 20);
    QCOMPARE(widget.controls().pos(), widget.pos());
    // The config and data folders are expected under the DataFolders path.
    QVERIFY(QDir(folders.path() + QStringLiteral("/config/Brevano")).exists());
    QVERIFY(QDir(folders.path() + QStringLiteral("/data/Brevano")).exists());
    state.TabWebCopies.clear();
}

void WidgetTest::doubleClickCloses()
{
    WidgetFixture f;
    QSignalSpy unloaded(f.widget.get(), &frmBkg::unloaded);
    // A double-click on the plain drawing closes the widget, just as a click on close does.
    QTest::mouseDClick(f.widget.get(), Qt::LeftButton, {}, QPoint(250, 300));
    QCOMPARE(unloaded.count(), 1);
}

void WidgetTest::pathsForwardedDuringTheSlideWaitForItsEnd()
{
    DataFolders folders;
    ambrelo::app::AppState state;
    const QString photo = writePhoto(folders.path(), QStringLiteral("vite.jpg"));
    // Empty services are enough here, since only the handling of the dropped path is checked.
    frmBkg widget(state, {}, {});
    widget.Form_Load();
    // Paths forwarded mid-slide are held back, and they reach TabDropped only once slideInDone is
    // true.
    widget.takeForwardedPaths({photo.toStdString()});
    QVERIFY(state.TabDropped.empty());  // still sliding in
    QTRY_VERIFY(widget.slideInDone());
    QCOMPARE(state.TabDropped, std::vector<std::string>{photo.toStdString()});
    QTRY_VERIFY(!state.IsBusy);
    // After the batch leaves the busy state, the one photo has produced a single web copy.
    QCOMPARE(state.TabWebCopies.size(), std::size_t{1});
    state.TabWebCopies.clear();
}

QTEST_MAIN(WidgetTest)
#include "widget_test.moc"
