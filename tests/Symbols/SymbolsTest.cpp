#include "Tavio/Support/Symbols.h"
#include "support/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A name as the symbol lookup takes it: lower-case words joined by dots ("doc.on.doc").
const QRegularExpression literal(u"u\"([a-z][a-z0-9]*(?:\\.[a-z0-9]+)*)\"_s"_s);

void addLiterals(QSet<QString>& names, QStringView text)
{
    for (const QRegularExpressionMatch& match : literal.globalMatch(text))
        names.insert(match.captured(1));
}

// The arguments of the call whose opening parenthesis is at open, split at the commas of its
// own level (not inside strings, lambdas or nested calls).
QList<QStringView> arguments(QStringView text, qsizetype open)
{
    QList<QStringView> found;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == u'\\')
                    ++i;
            continue;
        }
        if (c == u'(' || c == u'{' || c == u'[') {
            ++depth;
        } else if (c == u')' || c == u'}' || c == u']') {
            if (--depth == 0) {
                found.append(text.mid(start, i - start));
                return found;
            }
        } else if (c == u',' && depth == 1) {
            found.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return found;
}

// Every symbol name the application's code hands to the symbol lookup, read from its sources:
// the argument that carries a symbol in the calls that take one, what the functions named for
// a symbol return, the variables named symbol, and the symbol column of tables whose rows end
// with one.
QMap<QString, QString> namesInCode()
{
    // The calls that carry a symbol, and the position of its argument.
    const QList<std::pair<QString, int>> calls { { u"Symbols::icon("_s, 0 },
        { u"symbolButton("_s, 0 }, { u"LauncherItem::make("_s, 3 }, { u"command(this,"_s, 3 },
        { u"recentItem("_s, 2 }, { u"tinted("_s, 0 } };
    static const QRegularExpression function(
        u"\\n[^\\s/#}][^\\n;]*\\b\\w*[sS]ymbol\\w*\\([^)\\n]*\\)( const)?\\n\\{(.*?)\\n\\}"_s,
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression variable(u"QString symbol = ([^;]*);"_s);
    static const QRegularExpression structure(u"struct (\\w+) \\{([^}]*)\\};"_s);
    static const QRegularExpression returned(u"return (u\"[^\"]*\"_s);"_s);

    QMap<QString, QString> names;
    const QString root = qEnvironmentVariable("TAVIO_TEST_SOURCE_DIR");
    for (const QString& top : { u"Tavio"_s, u"TavioCore"_s }) {
        QDirIterator files(
            root + u'/' + top, { u"*.cpp"_s, u"*.h"_s }, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (QFileInfo(path).baseName() == u"Symbols")
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            QSet<QString> found;
            for (const auto& [call, position] : calls) {
                for (qsizetype at = text.indexOf(call); at >= 0; at = text.indexOf(call, at + 1)) {
                    const QList<QStringView> parts = arguments(text, at + call.indexOf(u'('));
                    if (parts.size() > position)
                        addLiterals(found, parts[position]);
                }
            }
            for (const QRegularExpressionMatch& match : function.globalMatch(text))
                for (const QRegularExpressionMatch& value : returned.globalMatch(match.captured(2)))
                    addLiterals(found, value.captured(1));
            for (const QRegularExpressionMatch& match : variable.globalMatch(text))
                addLiterals(found, match.captured(1));
            for (const QRegularExpressionMatch& match : structure.globalMatch(text)) {
                const QStringList members
                    = match.captured(2).trimmed().split(u';', Qt::SkipEmptyParts);
                if (members.isEmpty() || !members.last().trimmed().endsWith(u" symbol"))
                    continue;
                // The table's rows: the last value of each braced row.
                static const QRegularExpression row(u"\\{([^{}]*)\\}"_s);
                const QString type = match.captured(1);
                for (qsizetype at = text.indexOf(u"<"_s + type + u'>'); at >= 0;
                     at = text.indexOf(u"<"_s + type + u'>', at + 1)) {
                    const qsizetype end = text.indexOf(u"};"_s, at);
                    for (const QRegularExpressionMatch& cells :
                        row.globalMatch(QStringView(text).mid(at, end - at))) {
                        const QStringList values = cells.captured(1).split(u"_s,"_s);
                        addLiterals(found, values.last().trimmed());
                    }
                }
            }
            for (const QString& name : std::as_const(found))
                names.insert(name, QFileInfo(path).fileName());
        }
    }
    return names;
}

QImage drawn(const QString& symbol)
{
    return Symbols::icon(symbol, Qt::black).pixmap(32, 32).toImage();
}

} // namespace

class SymbolsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // No desktop theme: every symbol must come from the drawings.
        QIcon::setThemeSearchPaths({});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(u"none"_s);
    }

    // The scan reads the calls it is meant to: names from each kind of place are found.
    void scanFindsEachKindOfUse()
    {
        const QMap<QString, QString> names = namesInCode();
        for (const QString& name : { u"camera.viewfinder"_s, // a launcher command
                 u"trash"_s, // a settings button
                 u"keyboard"_s, // a launcher row
                 u"photo"_s, // a function named for the symbol
                 u"clock.arrow.circlepath"_s, // a variable named symbol
                 u"cpu"_s, // the launcher's reads table
                 u"mic"_s, // a table in the core
                 u"arrow.uturn.forward.circle"_s, u"gearshape"_s, u"hammer.fill"_s })
            QVERIFY2(names.contains(name), qPrintable(name));
        QVERIFY(!names.contains(u"deleteLink"_s)); // a button's name, not its symbol
    }

    void everyNameInCodeIsDrawn_data()
    {
        QTest::addColumn<QString>("symbol");
        const QMap<QString, QString> names = namesInCode();
        // No sources read (TAVIO_TEST_SOURCE_DIR unset): a row that fails.
        if (names.isEmpty())
            QTest::newRow("no sources read") << QString();
        for (auto name = names.cbegin(); name != names.cend(); ++name)
            QTest::newRow(qPrintable(name.key() + u" ("_s + name.value() + u')')) << name.key();
    }

    // Each has its freedesktop name and a drawing of its own, not the circle of no symbol.
    void everyNameInCodeIsDrawn()
    {
        QFETCH(QString, symbol);
        QVERIFY2(!Symbols::themeName(symbol).isEmpty(), "no row in the table");
        const QIcon icon = Symbols::icon(symbol, Qt::black);
        QVERIFY(!icon.isNull());
        const QImage image = drawn(symbol);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 64;
        QVERIFY2(inked > 20, "an empty drawing");
        if (symbol != u"circle")
            QVERIFY2(image != drawn(u"circle"_s), "drawn as the plain circle");
    }

    // Every drawing on one sheet, kept as symbols.png in the temporary folder when
    // TAVIO_KEEP_GRABS is set, to be looked at.
    void sheetOfDrawings()
    {
        if (!qEnvironmentVariableIsSet("TAVIO_KEEP_GRABS"))
            QSKIP("TAVIO_KEEP_GRABS is not set");
        const QStringList names = namesInCode().keys();
        const int columns = 8;
        QImage sheet(
            columns * 120, int((names.size() + columns - 1) / columns) * 70, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QPoint at(int(i % columns) * 120, int(i / columns) * 70);
            painter.drawPixmap(
                at + QPoint(44, 4), Symbols::icon(names[i], Qt::black).pixmap(32, 32));
            painter.drawPixmap(
                at + QPoint(20, 12), Symbols::icon(names[i], Qt::black).pixmap(16, 16));
            painter.setFont(QFont(painter.font().family(), 7));
            painter.drawText(QRect(at + QPoint(0, 40), QSize(120, 30)),
                Qt::AlignCenter | Qt::TextWordWrap, names[i]);
        }
        painter.end();
        QVERIFY(sheet.save(QDir::temp().filePath(u"symbols.png"_s)));
    }

    // A file's row takes its type's icon, else the generic one of its kind, else none (the
    // row's drawn document).
    void fileIconFallsBackToTheGenericOne()
    {
        QTemporaryDir themes;
        const QString theme = themes.filePath(u"bare"_s);
        QVERIFY(QDir().mkpath(theme + u"/16x16/mimetypes"_s));
        QFile index(theme + u"/index.theme"_s);
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=bare\nDirectories=16x16/mimetypes\n\n"
                    "[16x16/mimetypes]\nSize=16\nType=Fixed\n");
        index.close();
        QImage page(16, 16, QImage::Format_ARGB32);
        page.fill(Qt::blue);
        QVERIFY(page.save(theme + u"/16x16/mimetypes/text-x-generic.png"_s));

        QVERIFY(Symbols::fileIcon(u"/home/a/notes.md"_s).isNull());
        QIcon::setThemeSearchPaths({ themes.path() });
        QIcon::setThemeName(u"bare"_s);
        const QIcon markdown = Symbols::fileIcon(u"/home/a/notes.md"_s);
        const QIcon picture = Symbols::fileIcon(u"/home/a/photo.png"_s);
        // Read before the theme goes: a theme's icon follows the theme of the moment.
        const bool generic = !markdown.isNull() && markdown.name() == u"text-x-generic";
        QIcon::setThemeSearchPaths({});
        QIcon::setThemeName(u"none"_s);
        QVERIFY(generic);
        QVERIFY(picture.isNull());
    }

    // A name no code uses has no row: the caller draws its own fallback.
    void unknownNameHasNoIcon()
    {
        QVERIFY(Symbols::themeName(u"no.such.symbol"_s).isEmpty());
        QVERIFY(Symbols::icon(u"no.such.symbol"_s, Qt::black).isNull());
    }
};

TAVIO_TEST(SymbolsTest)
#include "SymbolsTest.moc"
