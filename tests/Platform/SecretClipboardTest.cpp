/*
 * Checks that a secret put on the clipboard by SecretClipboard::copy is gone once its delay is
 * over, and that newer content, or the end of the context object, prevents the clearing. Three
 * tests run once per row of addBackends, each row choosing through makePasteboard between the
 * session's clipboard and the in-memory double; the other two use the double alone. All timing is
 * real: the waits run the event loop, so a loaded machine shifts the moments at which the checks
 * happen.
 */
#include "Platform/SecretClipboard.h"
#include "Platform/ClipboardPasteboard.h"

#include "support/FakePasteboard.h"
#include "support/TestMain.h"

#include <QMimeData>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto delay = 120ms;

std::unique_ptr<Pasteboard> makePasteboard(const QString& backend)
{
    if (backend == u"clipboard")
        return std::make_unique<ClipboardPasteboard>();
    return std::make_unique<FakePasteboard>();
}

void addBackends()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("clipboard") << u"clipboard"_s;
    QTest::newRow("fake") << u"fake"_s;
}

// Adds 60 ms to the span so that a clear due at its end has had time to run. qWait keeps
// processing events meanwhile, which a plain sleep would not.
void waitPast(std::chrono::milliseconds span)
{
    QTest::qWait(int(span.count()) + 60);
}

} // namespace

// A code on the clipboard for a while: both the session's clipboard and the double.
class SecretClipboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void copiedThenCleared_data() { addBackends(); }
    void copiedThenCleared()
    {
        QFETCH(QString, backend);
        auto pasteboard = makePasteboard(backend);
        QObject context;
        bool ended = false;
        SecretClipboard::copy(*pasteboard, u"492039"_s, delay, &context, [&] { ended = true; });
        QCOMPARE(pasteboard->text(), std::optional(u"492039"_s));
        QCOMPARE(pasteboard->mimeData()->data(Pasteboard::concealedType), QByteArray("secret"));
        QTest::qWait(int(delay.count()) / 2);
        QCOMPARE(pasteboard->text(), std::optional(u"492039"_s));
        QVERIFY(!ended);
        // The first wait took 60 ms, this one takes 60 + 60, so the check falls near 180 ms, past
        // the 120 ms delay.
        waitPast(delay / 2);
        QCOMPARE(pasteboard->text(), std::nullopt);
        QVERIFY(ended);
    }

    void laterCopyOfOursIsKept_data() { addBackends(); }
    void laterCopyOfOursIsKept()
    {
        QFETCH(QString, backend);
        auto pasteboard = makePasteboard(backend);
        QObject context;
        SecretClipboard::copy(*pasteboard, u"492039"_s, delay, &context);
        pasteboard->setText(u"une adresse"_s);
        waitPast(delay);
        QCOMPARE(pasteboard->text(), std::optional(u"une adresse"_s));
    }

    void twoCopiesClearedAfterTheSecond_data() { addBackends(); }
    void twoCopiesClearedAfterTheSecond()
    {
        QFETCH(QString, backend);
        auto pasteboard = makePasteboard(backend);
        QObject context;
        SecretClipboard::copy(*pasteboard, u"111111"_s, delay, &context);
        QTest::qWait(int(delay.count()) / 2);
        SecretClipboard::copy(*pasteboard, u"222222"_s, delay, &context);
        // The first copy's time is up, the second's is not.
        QTest::qWait(int(delay.count()) * 3 / 4);
        // Now about 60 + 90 = 150 ms after the first copy, due at 120, and 90 ms after the second,
        // due at 180. A clear by the first timer would show here.
        QCOMPARE(pasteboard->text(), std::optional(u"222222"_s));
        waitPast(delay / 4);
        QCOMPARE(pasteboard->text(), std::nullopt);
    }

    void anotherProgramsCopyIsKept()
    {
        FakePasteboard pasteboard;
        QObject context;
        SecretClipboard::copy(pasteboard, u"492039"_s, delay, &context);
        pasteboard.preset(u"copié ailleurs"_s);
        waitPast(delay);
        QCOMPARE(pasteboard.text(), std::optional(u"copié ailleurs"_s));
        // Besides the text, the double's record of its last write must not be a clear.
        QVERIFY(!pasteboard.lastWrite().cleared);
    }

    void clearDroppedWithItsContext()
    {
        FakePasteboard pasteboard;
        {
            // The context dies at the closing brace, well before the delay ends, so the secret
            // stays.
            QObject context;
            SecretClipboard::copy(pasteboard, u"492039"_s, delay, &context);
        }
        waitPast(delay);
        QCOMPARE(pasteboard.text(), std::optional(u"492039"_s));
    }
};

TAVIO_TEST(SecretClipboardTest)
#include "SecretClipboardTest.moc"
