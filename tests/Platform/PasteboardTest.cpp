#include "Platform/ClipboardPasteboard.h"

#include "support/FakePasteboard.h"
#include "support/TestMain.h"

#include <QMimeData>
#include <QTest>

#include <memory>

namespace {

std::unique_ptr<Pasteboard> makePasteboard(const QString& backend)
{
    if (backend == u"clipboard")
        return std::make_unique<ClipboardPasteboard>();
    return std::make_unique<FakePasteboard>();
}

void addBackends()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("clipboard") << QStringLiteral("clipboard");
    QTest::newRow("fake") << QStringLiteral("fake");
}

} // namespace

// The clipboard backend and the test double keep the same contract, so both run every case.
class PasteboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textRoundTrip_data() { addBackends(); }
    void textRoundTrip()
    {
        QFETCH(QString, backend);
        auto pasteboard = makePasteboard(backend);
        const QString text = QStringLiteral("Café « prêt »\nligne 2");
        pasteboard->setText(text);
        QCOMPARE(pasteboard->text(), std::optional<QString>(text));
        QVERIFY(pasteboard->mimeData());
        QVERIFY(!pasteboard->mimeData()->hasFormat(Pasteboard::concealedType));

        // An empty text is still a text.
        pasteboard->setText(QString());
        QCOMPARE(pasteboard->text(), std::optional<QString>(QString()));
    }

    void concealedText_data() { addBackends(); }
    void concealedText()
    {
        QFETCH(QString, backend);
        auto pasteboard = makePasteboard(backend);
        pasteboard->setText(QStringLiteral("492039"), true);
        QCOMPARE(pasteboard->text(), std::optional<QString>(QStringLiteral("492039")));
        QCOMPARE(pasteboard->mimeData()->data(Pasteboard::concealedType), QByteArray("secret"));

        // The next plain copy must not inherit the marker.
        pasteboard->setText(QStringLiteral("ordinaire"));
        QVERIFY(!pasteboard->mimeData()->hasFormat(Pasteboard::concealedType));
    }

    void customFormatRoundTrip_data() { addBackends(); }
    void customFormatRoundTrip()
    {
        QFETCH(QString, backend);
        auto pasteboard = makePasteboard(backend);
        const QString type = QStringLiteral("application/x-fr.vun.ref");
        auto* data = new QMimeData;
        data->setData(type, "note:abc-123");
        data->setText(QStringLiteral("note:abc-123"));
        pasteboard->setMimeData(data);

        QVERIFY(pasteboard->mimeData()->hasFormat(type));
        QCOMPARE(pasteboard->mimeData()->data(type), QByteArray("note:abc-123"));
        QCOMPARE(pasteboard->text(), std::optional<QString>(QStringLiteral("note:abc-123")));

        // Data without text has no text to give.
        auto* bare = new QMimeData;
        bare->setData(type, "note:xyz");
        pasteboard->setMimeData(bare);
        QCOMPARE(pasteboard->text(), std::nullopt);
        QCOMPARE(pasteboard->mimeData()->data(type), QByteArray("note:xyz"));
    }

    void clear_data() { addBackends(); }
    void clear()
    {
        QFETCH(QString, backend);
        auto pasteboard = makePasteboard(backend);
        pasteboard->setText(QStringLiteral("492039"), true);
        pasteboard->clear();
        QCOMPARE(pasteboard->text(), std::nullopt);
        const QMimeData* data = pasteboard->mimeData();
        QVERIFY(!data || data->formats().isEmpty());
    }

    void changesAreCounted_data() { addBackends(); }
    void changesAreCounted()
    {
        QFETCH(QString, backend);
        auto pasteboard = makePasteboard(backend);
        const quint64 start = pasteboard->changeCount();
        pasteboard->setText(QStringLiteral("492039"), true);
        const quint64 copied = pasteboard->changeCount();
        QVERIFY(copied > start);
        QCOMPARE(pasteboard->changeCount(), copied); // reading changes nothing
        QVERIFY(pasteboard->ownsContents());
        pasteboard->setText(QStringLiteral("492039"), true);
        // The same text again is a new copy all the same.
        QVERIFY(pasteboard->changeCount() > copied);
        const quint64 again = pasteboard->changeCount();
        pasteboard->clear();
        QVERIFY(pasteboard->changeCount() > again);
        QVERIFY(!pasteboard->ownsContents());
    }

    void fakePresetIsAnotherProgram()
    {
        FakePasteboard pasteboard;
        pasteboard.setText(QStringLiteral("492039"), true);
        const quint64 copied = pasteboard.changeCount();
        pasteboard.preset(QStringLiteral("ailleurs"));
        QVERIFY(pasteboard.changeCount() > copied);
        QVERIFY(!pasteboard.ownsContents());
    }

    void fakeRecordsWritesNotPresets()
    {
        FakePasteboard pasteboard;
        pasteboard.preset(QStringLiteral("copied elsewhere"));
        QCOMPARE(pasteboard.text(), std::optional<QString>(QStringLiteral("copied elsewhere")));
        QVERIFY(pasteboard.writes().isEmpty());

        pasteboard.setText(QStringLiteral("jeton"), true);
        QVERIFY(pasteboard.isConcealed());
        pasteboard.clear();
        pasteboard.setText(QStringLiteral("réponse"));

        const QList<FakePasteboard::Write>& writes = pasteboard.writes();
        QCOMPARE(writes.size(), 3);
        QCOMPARE(writes.at(0).text, std::optional<QString>(QStringLiteral("jeton")));
        QVERIFY(writes.at(0).concealed);
        QCOMPARE(writes.at(0).formats.value(Pasteboard::concealedType), QByteArray("secret"));
        QVERIFY(writes.at(1).cleared);
        QCOMPARE(writes.at(2).text, std::optional<QString>(QStringLiteral("réponse")));
        QVERIFY(!writes.at(2).concealed);
        QVERIFY(!pasteboard.isConcealed());
    }
};

TAVIO_TEST(PasteboardTest)
#include "PasteboardTest.moc"
