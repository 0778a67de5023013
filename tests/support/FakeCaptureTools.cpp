#include "support/FakeCaptureTools.h"

#include <QFile>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

void writeFile(
    const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("FakeCaptureTools: cannot write %s", qPrintable(path));
    file.close();
    if (permissions)
        file.setPermissions(permissions);
}

// Arguments are logged one run a line, separated by a unit separator, so that paths with
// spaces stay whole. Only shell built-ins and absolute paths: PATH holds nothing else.
QByteArray script(const QString& folder, const QString& name)
{
    const QByteArray dir = QFile::encodeName(folder);
    QByteArray text = "#!/bin/sh\n"
                      "log='"
        + dir
        + "/runs.log'\n"
          "printf '%s' '"
        + name.toUtf8()
        + "' >> \"$log\"\n"
          "for a; do printf '\\037%s' \"$a\" >> \"$log\"; done\n"
          "printf '\\n' >> \"$log\"\n"
          "read outcome < '"
        + dir
        + "/outcome'\n"
          "[ \"$outcome\" = cancel ] && exit 1\n";
    if (name == u"slurp")
        return text + "printf '%s\\n' '" + FakeCaptureTools::zone.toUtf8() + "'\nexit 0\n";
    return text
        + "for last; do :; done\n"
          "case \"$outcome\" in\n"
          "picture) case \" $* \" in *' jpg '*|*' jpeg '*) src=picture.jpg;; *) src=picture.png;; "
          "esac\n"
          "  /bin/cp '"
        + dir
        + "/'\"$src\" \"$last\" || exit 2;;\n"
          "empty) : > \"$last\";;\n"
          "esac\n"
          "exit 0\n";
}

} // namespace

FakeCaptureTools::FakeCaptureTools(const QStringList& programs)
    : m_savedPath(qgetenv("PATH"))
    , m_hadPath(qEnvironmentVariableIsSet("PATH"))
{
    if (!m_dir.isValid())
        qFatal("FakeCaptureTools: no temporary folder");
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    if (!picture.save(m_dir.filePath(u"picture.png"_s), "PNG")
        || !picture.save(m_dir.filePath(u"picture.jpg"_s), "JPG"))
        qFatal("FakeCaptureTools: cannot write the pictures");
    setOutcome(Outcome::picture);
    for (const QString& name : programs)
        writeFile(m_dir.filePath(name), script(m_dir.path(), name),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(m_dir.path()));
}

FakeCaptureTools::~FakeCaptureTools()
{
    if (m_hadPath)
        qputenv("PATH", m_savedPath);
    else
        qunsetenv("PATH");
}

void FakeCaptureTools::setOutcome(Outcome outcome)
{
    static const char* const names[] = { "picture", "empty", "noFile", "cancel" };
    writeFile(m_dir.filePath(u"outcome"_s), QByteArray(names[int(outcome)]) + '\n');
}

void FakeCaptureTools::makeUnstartable(const QString& program)
{
    writeFile(m_dir.filePath(program), "#!/nonexistent/interpreter\n",
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QList<QStringList> FakeCaptureTools::runs() const
{
    QFile log(m_dir.filePath(u"runs.log"_s));
    QList<QStringList> out;
    if (!log.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : log.readAll().split('\n'))
        if (!line.isEmpty())
            out.append(QString::fromUtf8(line).split(u'\x1f'));
    return out;
}
