// A QR code shown in a window is found on the screen by the real grabber and reader.
#include "Tavio/Codes/MacCodes.h"

#include "Base/Defaults.h"
#include "Platform/ClipboardPasteboard.h"
#include "Platform/ScreenGrabberX11.h"
#include "support/FakeOwnerAuth.h"
#include "support/MemorySecretStore.h"
#include "support/QrPicture.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QGuiApplication>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

class ScreenScanX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsTheCodeOfAWindow()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb", "the test runs on the X display");
        TempEnv env;
        MemorySecretStore store;
        FakeOwnerAuth auth;
        ClipboardPasteboard pasteboard;
        ScreenGrabberX11 grabber;
        Defaults defaults(env.config() + u"/Tavio/defaults.json"_s);
        TestClock clock;
        MacCodes codes(auth, store, pasteboard, grabber, defaults, clock);

        QLabel page;
        page.setWindowTitle(u"Double authentification"_s);
        page.setPixmap(QPixmap::fromImage(
            qrPicture(u"otpauth://totp/GitHub:nilo?secret=GEZDGNBVGY3TQOJQ&issuer=GitHub"_s, 5)));
        page.move(300, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::qWait(200);

        QCOMPARE(*Tasks::result(codes.scanScreen()), u"« GitHub · nilo » ajouté."_s);
        QCOMPARE(OTPKeychain(store).entries().value(0).displayName(), u"GitHub · nilo"_s);

        // Once the window is gone, the screen has no code left.
        page.hide();
        QTest::qWait(200);
        QCOMPARE(*Tasks::result(codes.scanScreen()),
            u"Aucun QR code à l’écran. Affiche celui du site, puis recommence."_s);
    }
};

TAVIO_TEST(ScreenScanX11Test)
#include "ScreenScanX11Test.moc"
