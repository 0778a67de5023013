/*
 * Renders a fixed set of sample cards to a PNG file without a display. run() checks the arguments,
 * creates the application, has render() paint the stack over a gradient, and writes the result.
 * The application must exist before render() is called, since that builds widgets.
 */
#include "Tavio/Notch/ToastSnapshot.h"

#include "Notifications/ToastStack.h"
#include "Tavio/Notch/ToastStackView.h"

#include <QApplication>
#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QSaveFile>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace ToastSnapshot {

ToastStack sampleStack()
{
    // One time for all samples and pushes, so the cards show the same minute.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto sample = [&](const QString& id, const QString& source, std::optional<QString> sender,
                            const QString& title, const QString& body, Level level,
                            std::optional<QStringList> tags) {
        return TavioNotification { .id = id,
            .source = source,
            .sender = std::move(sender),
            .title = title,
            .body = body,
            .level = level,
            .date = now,
            .tags = std::move(tags) };
    };
    QList<TavioNotification> samples {
        sample(u"s1"_s, u"zulk"_s, std::nullopt, u"Tâche terminée"_s,
            u"Refonte Ternavia · maquette de l’accueil"_s, Level::glance,
            QStringList { u"ev:zulk-task.completed"_s }),
        sample(u"s2"_s, u"hub"_s, u"Vesko"_s, u"Devis signé : Fornetti"_s,
            u"1 250,00 € HT · signé à l'instant"_s, Level::glance, std::nullopt),
        sample(u"s3"_s, u"zulk"_s, std::nullopt, u"Valider la version 2 du logo ?"_s,
            u"Projet Fornetti · demandé par Quennel"_s, Level::interrupt,
            QStringList { u"ev:zulk-approval.requested"_s, u"approval:ap_42"_s }),
    };
    // These follow the three main samples in the list, so the backward loop pushes f4, f3, f2, f1,
    // s3, s2 and last s1.
    for (int i = 1; i <= 4; ++i)
        samples.append(sample(u"f%1"_s.arg(i), u"vigilo"_s, std::nullopt, u"Plus"_s, {},
            Level::glance, std::nullopt));
    ToastStack stack;
    // The oldest first, so that the first sample ends in front of the timed cards.
    for (qsizetype i = samples.size() - 1; i >= 0; --i)
        stack.push(samples.at(i), 6, now);
    return stack;
}

std::optional<QImage> render(bool left, qreal ratio)
{
    const QSize framed(ToastStackView::stackWidth, framedHeight);
    // The image is sized in device pixels; once its ratio is set below, painting uses logical
    // units. A ratio of 2 doubles both sides without changing the layout.
    QImage image(framed * ratio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.setDevicePixelRatio(ratio);
    ToastStackView view(sampleStack(), left, ToastActions(), true);
    view.resize(framed);
    // Brings the cards to their final state, as no event loop runs here to play their animations.
    view.finishAnimations();

    QPainter painter(&image);
    if (!painter.isActive())
        return std::nullopt;
    QLinearGradient backdrop(QPointF(0, 0), QPointF(framed.width(), framed.height()));
    backdrop.setColorAt(0, QColor(58, 74, 92));
    backdrop.setColorAt(1, QColor(140, 110, 90));
    painter.fillRect(QRect(QPoint(0, 0), framed), backdrop);
    // Without the window background flag, the gradient stays visible between the cards.
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

int run(int argc, char** argv, const QStringList& arguments)
{
    // Returns 64 after printing the usage, 1 when drawing or writing fails, and 0 on success.
    if (arguments.isEmpty()) {
        std::fputs(usage, stderr);
        return 64;
    }
    // Drawn without a display, whatever the session has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform while the application is constructed, so the variable has to be set
    // before this line.
    QApplication app(argc, argv);
    const QString path = arguments.constFirst();
    const bool left = arguments.size() > 1 && arguments.at(1) == u"left"_s;
    const std::optional<QImage> image = render(left);
    if (!image)
        return 1;
    // Encoded in memory first, so a failed encoding never touches the file.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image->save(&buffer, "PNG"))
        return 1;
    // The target is replaced only by commit(); after a short write, the existing file remains.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
        return 1;
    std::fputs(qPrintable(path + u'\n'), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace ToastSnapshot
