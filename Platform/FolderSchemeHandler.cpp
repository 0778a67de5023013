#include "Platform/FolderSchemeHandler.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QWebEngineUrlRequestJob>

using namespace Qt::StringLiterals;

FolderSchemeHandler::FolderSchemeHandler(const QString& folder, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent)
    , m_folder(QFileInfo(folder).canonicalFilePath())
{
}

QByteArray FolderSchemeHandler::typeOf(const QString& name)
{
    const QString extension = QFileInfo(name).suffix();
    if (extension == u"html"_s)
        return "text/html; charset=utf-8";
    if (extension == u"js"_s)
        return "text/javascript; charset=utf-8";
    if (extension == u"json"_s)
        return "application/json";
    if (extension == u"wasm"_s)
        return "application/wasm";
    return "application/octet-stream";
}

std::optional<FolderSchemeHandler::File> FolderSchemeHandler::fileFor(const QString& path) const
{
    if (m_folder.isEmpty())
        return std::nullopt;
    if (path == u"/qwebchannel.js"_s) {
        QFile channel(u":/qtwebchannel/qwebchannel.js"_s);
        if (!channel.open(QIODevice::ReadOnly))
            return std::nullopt;
        return File { typeOf(path), channel.readAll() };
    }
    // Links resolved: a link that points out of the folder leaves it.
    const QString file = QFileInfo(m_folder + u'/' + path).canonicalFilePath();
    if (file.isEmpty() || !file.startsWith(m_folder + u'/') || !QFileInfo(file).isFile())
        return std::nullopt;
    QFile contents(file);
    if (!contents.open(QIODevice::ReadOnly))
        return std::nullopt;
    return File { typeOf(file), contents.readAll() };
}

void FolderSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    const std::optional<File> file
        = url.isValid() ? fileFor(url.path(QUrl::FullyDecoded)) : std::nullopt;
    if (!file) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The job owns the buffer once it has read it.
    auto* body = new QBuffer(job);
    body->setData(file->contents);
    body->open(QIODevice::ReadOnly);
    job->reply(file->type, body);
}
