#pragma once

#include <QByteArray>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

#include <optional>

// Serves the files of one folder for a custom scheme: the address's host is ignored and its
// path names a file of the folder. A path that leaves the folder (by ".." or a link) or a file
// that cannot be read is not found. "qwebchannel.js" is Qt's own.
class FolderSchemeHandler final : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    explicit FolderSchemeHandler(const QString& folder, QObject* parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

    struct File {
        QByteArray type;
        QByteArray contents;
    };
    // The file an address's path names, with its type; nothing when it is not to be served.
    std::optional<File> fileFor(const QString& path) const;
    // The type of a file by its exact extension.
    static QByteArray typeOf(const QString& name);

private:
    // Standardised, links resolved; empty when the folder does not exist.
    QString m_folder;
};
