#include "Base/Failure.h"

#include "support/TestMain.h"

#include <QTest>

class FailureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messageFailureCarriesItsText()
    {
        try {
            throw MessageFailure(QStringLiteral(
                "rappels.json est illisible : rien n'a été modifié (c'est un dossier)"));
        } catch (const std::exception& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                QStringLiteral(
                    "rappels.json est illisible : rien n'a été modifié (c'est un dossier)"));
        }
    }
};

TAVIO_TEST(FailureTest)
#include "FailureTest.moc"
