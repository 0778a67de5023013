#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Stand-ins for the desktop's screenshot programs: small scripts in a temporary folder that
// becomes the whole PATH while this object lives. Each run logs its name and arguments and ends
// the way the test chose; slurp prints a zone. PATH is put back afterwards.
class FakeCaptureTools {
public:
    enum class Outcome {
        picture, // writes a small picture at the last argument (a JPEG when asked for one)
        empty, // writes an empty file
        noFile, // exits with status 0 and writes nothing
        cancel, // exits with status 1, as on Escape
    };

    // Only the named programs are found, in the order the backend looks for them.
    explicit FakeCaptureTools(const QStringList& programs);
    ~FakeCaptureTools();
    FakeCaptureTools(const FakeCaptureTools&) = delete;
    FakeCaptureTools& operator=(const FakeCaptureTools&) = delete;

    void setOutcome(Outcome outcome);
    // The program stays on PATH but cannot start (its interpreter is missing).
    void makeUnstartable(const QString& program);
    // slurp's zone, printed on its standard output.
    static inline const QString zone = QStringLiteral("10,20 300x200");

    // Every run so far, in order: the program's name, then its arguments.
    QList<QStringList> runs() const;
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_savedPath;
    bool m_hadPath;
};
