#include "Base/PathInside.h"

#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class PathInsideTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Real links in a temporary folder: "in" is the folder, "out" lies beside it.
    void linksAreFollowed_data()
    {
        QTest::addColumn<QString>("link"); // made in "in", empty for none
        QTest::addColumn<QString>("target"); // relative to the root
        QTest::addColumn<QString>("path"); // relative to "in"
        QTest::addColumn<bool>("inside");
        QTest::newRow("a file not made yet") << QString() << QString() << u"a/b.md"_s << true;
        QTest::newRow("a folder linked out") << u"l"_s << u"out"_s << u"l/b.md"_s << false;
        QTest::newRow("a folder linked within") << u"l"_s << u"in/sub"_s << u"l/b.md"_s << true;
        QTest::newRow("a link out to nothing yet")
            << u"l.md"_s << u"out/none.md"_s << u"l.md"_s << false;
        QTest::newRow("a link within to nothing yet")
            << u"l.md"_s << u"in/none.md"_s << u"l.md"_s << true;
        QTest::newRow("a folder linked out to nothing yet")
            << u"l"_s << u"out/none"_s << u"l/b.md"_s << false;
    }

    void linksAreFollowed()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, path);
        QFETCH(bool, inside);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(u"in/sub"_s));
        QVERIFY(QDir(root.path()).mkpath(u"out"_s));
        const QString folder = root.filePath(u"in"_s);
        if (!link.isEmpty())
            QVERIFY(QFile::link(root.filePath(target), folder + u'/' + link));
        QCOMPARE(isInside(folder + u'/' + path, folder), inside);
    }

    void aLinkLoopEnds()
    {
        QTemporaryDir root;
        const QString a = root.filePath(u"a"_s);
        const QString b = root.filePath(u"b"_s);
        QVERIFY(QFile::link(b, a));
        QVERIFY(QFile::link(a, b));
        QVERIFY(!resolvedPath(a + u"/x"_s).isEmpty());
    }
};

TAVIO_TEST(PathInsideTest)

#include "PathInsideTest.moc"
