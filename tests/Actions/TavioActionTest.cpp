#include "Actions/TavioAction.h"
#include "Launch/WindowAction.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

class TavioActionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogOrderAndFields()
    {
        const QList<TavioAction>& all = TavioAction::catalog();
        QStringList names;
        for (const TavioAction& action : all)
            names.append(action.name);
        QCOMPARE(names,
            (QStringList { u"ouvrir_lien"_s, u"liste_liens"_s, u"ouvrir_app"_s, u"minuteur"_s,
                u"rappel"_s, u"note"_s, u"fenetre"_s, u"presse_papiers"_s, u"chercher_fichiers"_s,
                u"creer_projet"_s, u"ma_journee"_s, u"taches_du_jour"_s, u"fiche_client"_s,
                u"tickets_ouverts"_s, u"messages_en_attente"_s, u"bugs_a_traiter"_s,
                u"devis_a_relancer"_s, u"factures_en_retard"_s, u"cout_ia_du_mois"_s,
                u"ouvrir_projet"_s, u"note_odrin"_s }));
        QCOMPARE(&TavioAction::catalog(), &all);

        // Parameter names and choices of every action, in declaration order.
        QStringList shapes;
        for (const TavioAction& action : all) {
            QStringList params;
            for (const TavioAction::Param& p : action.params)
                params.append(
                    p.choices ? p.name + u"["_s + p.choices->join(u"|"_s) + u"]"_s : p.name);
            shapes.append(action.name + u"("_s + params.join(u","_s) + u")"_s);
        }
        QCOMPARE(shapes.join(u" "_s),
            u"ouvrir_lien(nom) liste_liens() ouvrir_app(nom) minuteur(action[demarrer|arreter]) "
            "rappel(texte,quand) note(titre,contenu) "
            "fenetre(position[leftHalf|rightHalf|topHalf|bottomHalf|topLeft|topRight|bottomLeft|"
            "bottomRight|firstThird|centerThird|lastThird|firstTwoThirds|lastTwoThirds|maximize|"
            "center|nextScreen]) presse_papiers() chercher_fichiers(texte) "
            "creer_projet(nom,client) "
            "ma_journee() taches_du_jour() fiche_client(client) tickets_ouverts() "
            "messages_en_attente() bugs_a_traiter() devis_a_relancer() factures_en_retard() "
            "cout_ia_du_mois() ouvrir_projet(nom,app[marjolet|elvane|quennel]) "
            "note_odrin(titre,contenu)"_s);

        const TavioAction& rappel = all[4];
        QCOMPARE(rappel.description, u"Crée un rappel dans Tavio."_s);
        QCOMPARE(rappel.params[1].description,
            u"Quand, en français, ex. « demain à 9h », « dans 20 minutes », « lundi 14h »."_s);
        QCOMPARE(all[2].description, u"Ouvre une application installée sur l'ordinateur."_s);
        QCOMPARE(all[10].description,
            u"Lit la journée de Nilo : ses tâches Orbeline du jour (et en retard), ses rendez-vous "
            "d'aujourd'hui et ses rappels Tavio. Pour « qu'est-ce que j'ai aujourd'hui ? »."_s);
        QCOMPARE(all[14].description,
            u"Lit les messages des clients (WhatsApp, Instagram, widget du site…) qui attendent la "
            "réponse de Nilo. Lecture seule."_s);
        QCOMPARE(all[20].params[1].description,
            u"Texte de la note (markdown), vide si rien à ajouter."_s);
        for (const TavioAction& action : all) {
            QVERIFY2(!action.description.isEmpty(), qPrintable(action.name));
            for (const TavioAction::Param& p : action.params)
                QVERIFY2(!p.description.isEmpty(), qPrintable(action.name + p.name));
        }
    }

    void windowPlacementFromItsTitles()
    {
        const TavioAction& fenetre = TavioAction::catalog()[6];
        QVERIFY(fenetre.description.startsWith(
            u"Place la fenêtre de l'app au premier plan. leftHalf = Moitié gauche, rightHalf = "
            "Moitié droite, "_s));
        QVERIFY(fenetre.description.endsWith(u", center = Centrer, nextScreen = Écran suivant."_s));
        QCOMPARE(fenetre.description.count(u" = "_s), 16);
        QCOMPARE(fenetre.params.size(), 1);
        QCOMPARE(fenetre.params[0].description, u"Où placer la fenêtre."_s);
        QStringList raws;
        for (const WindowAction placement : allWindowActions())
            raws.append(toString(placement));
        QCOMPARE(*fenetre.params[0].choices, raws);
    }

    // The whole catalogue as tool definitions, one a line in catalogue order, written
    // independently of the code: the exact text our writer gives, keys in insertion order.
    void claudeTools_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("expected");
        const QList<QByteArray> lines
            = TestFiles::contents(QStringLiteral(ACTIONS_FIXTURES "/tools/catalogue.jsonl"))
                  .trimmed()
                  .split('\n');
        QCOMPARE(lines.size(), 21);
        for (int i = 0; i < lines.size(); ++i)
            QTest::addRow("%d %s", i + 1, qPrintable(TavioAction::catalog().value(i).name))
                << i << lines[i];
    }

    void claudeTools()
    {
        QFETCH(int, position);
        QFETCH(QByteArray, expected);
        const TavioAction& action = TavioAction::catalog().at(position);
        QCOMPARE(
            QString::fromUtf8(JsonWriter::write(action.claudeTool())), QString::fromUtf8(expected));
        // Booleans stay booleans through the platform's own JSON too.
        const QJsonObject qt = action.claudeTool().toQt().toObject();
        QVERIFY(qt.value(u"strict"_s).isBool());
        QVERIFY(qt.value(u"input_schema"_s).toObject().value(u"additionalProperties"_s).isBool());
    }
};

TAVIO_TEST(TavioActionTest)
#include "TavioActionTest.moc"
