#include "VunKit/Views/AppBackdrop.h"
#include "VunKit/Views/AppBundle.h"
#include "VunKit/Views/AppIdentity.h"
#include "VunKit/Views/AppMark.h"
#include "VunKit/Views/AppSidebar.h"
#include "VunKit/Views/AppSidebarFooter.h"
#include "VunKit/Views/AppSidebarHeader.h"
#include "VunKit/Views/AppTexture.h"

#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The start points of a path's subpaths, in order.
QList<QPointF> starts(const QPainterPath& path)
{
    QList<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto element = path.elementAt(i);
        if (element.isMoveTo())
            out.append(QPointF(element.x, element.y));
    }
    return out;
}

// Runs the body with the current folder set to a folder, then puts it back.
class InFolder {
public:
    explicit InFolder(const QString& folder)
        : m_previous(QDir::currentPath())
    {
        QDir().mkpath(folder);
        QDir::setCurrent(folder);
    }
    ~InFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

void writeImage(const QString& path, const QColor& colour)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "PNG"));
}

QColor iconCentre(const AppSidebarHeader& header)
{
    const auto* icon = header.findChild<QLabel*>(u"icon"_s);
    return icon->pixmap().toImage().pixelColor(
        icon->pixmap().width() / 2, icon->pixmap().height() / 2);
}

} // namespace

class IdentityViewsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void identities()
    {
        QStringList names;
        QStringList accents;
        QStringList textures;
        for (const AppIdentity& identity : AppIdentity::all()) {
            names.append(identity.name);
            accents.append(identity.accent.name().toUpper());
            textures.append(toString(identity.texture));
        }
        QCOMPARE(names,
            (QStringList { u"Tavio"_s, u"Odrin"_s, u"Quennel"_s, u"Elvane"_s, u"Garno"_s,
                u"Marjolet"_s, u"Nyra"_s, u"Pombo"_s }));
        QCOMPARE(accents,
            (QStringList { u"#98B929"_s, u"#F15722"_s, u"#9D6BD8"_s, u"#C841D4"_s, u"#1F71C6"_s,
                u"#E0A02A"_s, u"#E0478E"_s, u"#C2103F"_s }));
        QCOMPARE(textures,
            (QStringList { u"notch"_s, u"notebook"_s, u"blueprint"_s, u"filmStrip"_s, u"ledger"_s,
                u"dots"_s, u"bubbles"_s, u"morph"_s }));
        QVERIFY(AppIdentity::garno().texture == AppIdentity::Texture::ledger);
        for (const auto texture : AppIdentity::allTextures())
            QVERIFY(fromString<AppIdentity::Texture>(toString(texture)) == texture);
        QVERIFY(!fromString<AppIdentity::Texture>(u"FilmStrip"_s));
        QVERIFY(!fromString<AppIdentity::Texture>(u"film-strip"_s));
    }

    void textureGeometry()
    {
        using T = AppIdentity::Texture;
        const auto notebook = AppTexture::layers(T::notebook, QSizeF(200, 300));
        QCOMPARE(notebook.size(), 2);
        QList<QPointF> lines;
        for (int y = 28; y < 300; y += 28)
            lines.append(QPointF(0, y));
        QCOMPARE(starts(notebook[0].path), lines);
        QCOMPARE(lines.size(), 10);
        QCOMPARE(starts(notebook[1].path), QList<QPointF> { QPointF(28, 0) });
        QVERIFY(notebook[1].paint == AppTexture::Paint::tinted);
        QVERIFY(AppTexture::layers(T::notebook, QSizeF(200, 28))[0].path.isEmpty());

        const auto morph = AppTexture::layers(T::morph, QSizeF(200, 30));
        QList<qreal> xs;
        for (const QPolygonF& square : morph[0].path.toSubpathPolygons())
            xs.append(square.boundingRect().center().x());
        QCOMPARE(xs, (QList<qreal> { 24, 68, 112, 156 }));
        QVERIFY(qFuzzyCompare(AppTexture::morphCornerRadius(24, 200), 0.84));
        QVERIFY(qFuzzyCompare(AppTexture::morphCornerRadius(156, 200), 5.46));
        QCOMPARE(AppTexture::morphCornerRadius(300, 200), 7.0);

        const auto bubbles = AppTexture::layers(T::bubbles, QSizeF(400, 200));
        QList<QPointF> corners;
        for (const QPolygonF& shape : bubbles[0].path.toSubpathPolygons()) {
            if (shape.size() > 3) // the rounded bodies, not the tails
                corners.append(shape.boundingRect().topLeft());
        }
        QCOMPARE(corners,
            (QList<QPointF> { QPointF(30, 30), QPointF(190, 30), QPointF(350, 30),
                QPointF(110, 120), QPointF(270, 120) }));

        const auto ledger = AppTexture::layers(T::ledger, QSizeF(500, 60));
        QCOMPARE(ledger.size(), 5);
        QCOMPARE(starts(ledger[3].path), QList<QPointF> { QPointF(300, 0) });
        QCOMPARE(starts(ledger[4].path), QList<QPointF> { QPointF(400, 0) });
    }

    void texturePaintsItsLines()
    {
        AppTexture texture(AppIdentity::odrin());
        texture.resize(200, 100);
        // Drawn over nothing, as inside a backdrop.
        const auto draw = [&] {
            QImage out(200, 100, QImage::Format_ARGB32_Premultiplied);
            out.fill(Qt::transparent);
            texture.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
            return out;
        };
        const QImage image = draw();
        // The accent margin line at x = 28; nothing between the ruled lines.
        const QColor margin = image.pixelColor(28, 40);
        QVERIFY2(margin.alpha() > 0 && margin.red() > margin.blue(),
            qPrintable(margin.name(QColor::HexArgb)));
        QCOMPARE(image.pixelColor(100, 40).alpha(), 0);
        QVERIFY(image.pixelColor(100, 28).alpha() > 0);
        texture.setReduceTransparency(true);
        QCOMPARE(draw().pixelColor(28, 40).alpha(), 0);
    }

    void backdrop()
    {
        const QColor background(250, 250, 250);
        auto* content = new QWidget;
        AppBackdrop backdrop(AppIdentity::odrin(), background, content);
        backdrop.resize(300, 200);
        QImage image = backdrop.grab().toImage();
        QCOMPARE(image.pixelColor(150, 4), AppIdentity::odrin().accent);
        QVERIFY(image.pixelColor(28, 100) != background); // the margin line shows
        backdrop.setReduceTransparency(true);
        image = backdrop.grab().toImage();
        QCOMPARE(image.pixelColor(28, 100), background);
        QCOMPARE(image.pixelColor(150, 4), AppIdentity::odrin().accent);
        QCOMPARE(image.pixelColor(150, 9), background);
        QCOMPARE(backdrop.content(), content);
    }

    void headerIconLookup()
    {
        TempEnv env;
        {
            // Neither file: the program's own icon (green face).
            InFolder folder(env.path(u"run"_s));
            AppSidebarHeader header(AppIdentity::tavio());
            QCOMPARE(iconCentre(header), AppMark::ownIcon().toImage().pixelColor(128, 128));
            QCOMPARE(header.findChild<QLabel*>(u"name"_s)->text(), u"Tavio"_s);
        }
        {
            InFolder folder(env.path(u"design-only"_s));
            writeImage(u"design/Elvane.png"_s, Qt::blue);
            QCOMPARE(iconCentre(AppSidebarHeader(AppIdentity::elvane())), QColor(Qt::blue));
            writeImage(u"assets/AppIcon.png"_s, Qt::red);
            QCOMPARE(iconCentre(AppSidebarHeader(AppIdentity::elvane())), QColor(Qt::red));
        }
        {
            InFolder folder(env.path(u"folded"_s));
            writeImage(u"design/Eleve.png"_s, Qt::cyan);
            const AppIdentity accented { u"Élève"_s, Qt::black, AppIdentity::Texture::dots };
            QCOMPARE(iconCentre(AppSidebarHeader(accented)), QColor(Qt::cyan));
        }
    }

    void footer()
    {
        TempEnv env;
        InFolder folder(env.path(u"run"_s));
        // The build's version, as the tray and the changelog show it; a build script in the
        // current folder changes nothing.
        QVERIFY(env.writeFile(env.path(u"run/scripts/bundle.sh"_s),
            "#!/bin/sh\nexport VERSION=9\nVERSION=\"1.4.2\"\n"));
        AppSidebarFooter footer(AppIdentity::tavio());
        const auto* version = footer.findChild<QLabel*>(u"version"_s);
        QCOMPARE(version->text(), u"Tavio "_s + AppBundle::projectVersion());
        QCOMPARE(version->accessibleName(), u"Tavio, version "_s + AppBundle::projectVersion());
        QCOMPARE(footer.findChild<QLabel*>(u"dot"_s)->text(), u"·"_s);
        const auto* link = footer.findChild<QLabel*>(u"link"_s);
        QVERIFY(link->text().contains(u"href=\"https://vun.fr/\""_s));
        QVERIFY(link->text().contains(u">vun.fr</a>"_s));
        QCOMPARE(link->accessibleDescription(), u"Ouvre vun.fr dans le navigateur"_s);
        QVERIFY(!footer.grab().isNull());
    }

    void sidebarAndRows()
    {
        TempEnv env;
        InFolder folder(env.path(u"run"_s));
        auto* list = new QWidget;
        list->setObjectName(u"list"_s);
        AppSidebar sidebar(AppIdentity::nyra(), list);
        sidebar.resize(220, 400);
        QVERIFY(sidebar.findChild<AppSidebarHeader*>());
        QVERIFY(sidebar.findChild<AppSidebarFooter*>());
        QVERIFY(sidebar.findChild<QWidget*>(u"list"_s));
        QVERIFY(!sidebar.grab().isNull());

        AppSidebarRow row(AppIdentity::nyra(), u"Notifications"_s, false);
        row.resize(200, 30);
        const QImage plain = row.grab().toImage();
        const auto* text = row.findChild<QLabel*>(u"rowText"_s);
        QVERIFY(text->palette().color(QPalette::WindowText) != AppIdentity::nyra().accent);
        QVERIFY(text->font().weight() != QFont::DemiBold);
        row.setSelected(true);
        const QImage selected = row.grab().toImage();
        // The capsule is inset 10 points on each side.
        QCOMPARE(selected.pixelColor(5, 2), plain.pixelColor(5, 2));
        QVERIFY(selected.pixelColor(15, 2) != plain.pixelColor(15, 2));
        QCOMPARE(selected.pixelColor(194, 2), plain.pixelColor(194, 2));
        QCOMPARE(text->palette().color(QPalette::WindowText), AppIdentity::nyra().accent);
        QCOMPARE(text->font().weight(), QFont::DemiBold);
    }
};

TAVIO_TEST(IdentityViewsTest)
#include "IdentityViewsTest.moc"
