#include "Assistant/Mood.h"

#include "support/TestMain.h"

#include <QTest>

Q_DECLARE_METATYPE(Mood)

class MoodTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void moods_data()
    {
        QTest::addColumn<Mood>("mood");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("blinks");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("status");
        QTest::newRow("idle") << Mood::idle << "idle" << true << "#FFB347" << QStringLiteral("Là")
                              << "tout reste sur cet ordinateur";
        QTest::newRow("blink") << Mood::blink << "blink" << false << "#FFB347"
                               << "Clignement"
                               << "tout reste sur cet ordinateur";
        QTest::newRow("happy") << Mood::happy << "happy" << false << "#FFB347"
                               << "Content"
                               << "c'est fait";
        QTest::newRow("think") << Mood::think << "think" << true << "#FFB347"
                               << QStringLiteral("Réfléchit")
                               << QStringLiteral("le modèle local réfléchit");
        QTest::newRow("listen") << Mood::listen << "listen" << true << "#FFB347"
                                << QStringLiteral("Écoute")
                                << QStringLiteral(
                                       "j'écoute, la transcription reste sur cet ordinateur");
        QTest::newRow("cloud") << Mood::cloud << "cloud" << true << "#5CE1E6"
                               << "Demande au cloud"
                               << "une question part vers le cloud";
        QTest::newRow("rec") << Mood::rec << "rec" << true << "#B48CFF"
                             << "Enregistre"
                             << "j'enregistre ton temps";
        QTest::newRow("alert") << Mood::alert << "alert" << true << "#FF6B5E"
                               << "Alerte"
                               << "j'ai besoin de toi";
        QTest::newRow("sleep") << Mood::sleep << "sleep" << false << "#6E6257"
                               << "Dort"
                               << "en veille";
    }

    void moods()
    {
        QFETCH(Mood, mood);
        QFETCH(QString, raw);
        QFETCH(bool, blinks);
        QFETCH(QString, hex);
        QFETCH(QString, caption);
        QFETCH(QString, status);
        QCOMPARE(toString(mood), raw);
        QVERIFY(fromString<Mood>(raw) == mood);
        QCOMPARE(canBlink(mood), blinks);
        QCOMPARE(color(mood).hex(), hex);
        QCOMPARE(::caption(mood), caption);
        QCOMPARE(statusLine(mood), status);
    }

    void orderAndUnknownNames()
    {
        QStringList names;
        for (Mood mood : allMoods())
            names << toString(mood);
        QCOMPARE(names.join(u','),
            QStringLiteral("idle,blink,happy,think,listen,cloud,rec,alert,sleep"));
        for (const char* text : { "Rec", "recording", "REC", " rec", "rec ", "" })
            QVERIFY2(!fromString<Mood>(QLatin1String(text)), text);
    }

    void colors()
    {
        QCOMPARE(color(Mood::alert), (MoodColor { 255, 107, 94 }));
        QCOMPARE(color(Mood::sleep), (MoodColor { 110, 98, 87 }));
        QCOMPARE(color(Mood::blink), color(Mood::idle));
        QVERIFY(color(Mood::think) != color(Mood::cloud));
        QCOMPARE((MoodColor { 10, 0, 255 }).hex(), QStringLiteral("#0A00FF"));
    }

    void geometries_data()
    {
        QTest::addColumn<Mood>("mood");
        QTest::addColumn<QList<double>>("box"); // leftEyeX, rightEyeX, eyeY, width, height, radius
        QTest::addColumn<int>("mouth");
        QTest::addColumn<int>("lid");
        QTest::addColumn<bool>("sleepMark");
        using L = QList<double>;
        QTest::newRow("idle") << Mood::idle << L { 44, 120, 16, 36, 58, 16 } << 0 << 0 << false;
        QTest::newRow("blink") << Mood::blink << L { 44, 120, 44, 36, 8, 4 } << 0 << 0 << false;
        QTest::newRow("happy") << Mood::happy << L { 44, 120, 16, 36, 58, 16 } << 1 << 2 << false;
        QTest::newRow("think") << Mood::think << L { 54, 128, 8, 32, 48, 14 } << 2 << 0 << false;
        QTest::newRow("listen") << Mood::listen << L { 40, 116, 12, 44, 60, 20 } << 2 << 0 << false;
        QTest::newRow("cloud") << Mood::cloud << L { 54, 128, 8, 32, 48, 14 } << 2 << 0 << false;
        QTest::newRow("rec") << Mood::rec << L { 44, 120, 16, 36, 58, 16 } << 2 << 1 << false;
        QTest::newRow("alert") << Mood::alert << L { 38, 118, 10, 44, 62, 22 } << 3 << 0 << false;
        QTest::newRow("sleep") << Mood::sleep << L { 44, 120, 50, 36, 6, 3 } << 4 << 0 << true;
    }

    void geometries()
    {
        QFETCH(Mood, mood);
        QFETCH(QList<double>, box);
        QFETCH(int, mouth);
        QFETCH(int, lid);
        QFETCH(bool, sleepMark);
        const FaceGeometry face = geometry(mood);
        const QList<double> actual { face.leftEyeX, face.rightEyeX, face.eyeY, face.eyeWidth,
            face.eyeHeight, face.eyeRadius };
        QCOMPARE(actual, box);
        QCOMPARE(int(face.mouth), mouth);
        QCOMPARE(int(face.lid), lid);
        QCOMPARE(face.sleepMark, sleepMark);
    }

    void geometryComparesEveryField()
    {
        QVERIFY(geometry(Mood::think) == geometry(Mood::cloud));
        QVERIFY(geometry(Mood::idle) != geometry(Mood::rec));
        FaceGeometry marked = geometry(Mood::idle);
        marked.sleepMark = true;
        QVERIFY(marked != geometry(Mood::idle));
    }
};

TAVIO_TEST(MoodTest)
#include "MoodTest.moc"
