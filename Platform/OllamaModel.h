#pragma once

#include "Platform/LocalModel.h"

#include <QLatin1String>
#include <QNetworkAccessManager>
#include <QUrl>

class Defaults;

// The local model served by Ollama on this computer: its model list and its streamed chat
// (newline-delimited JSON), over loopback HTTP.
class OllamaModel final : public LocalModel {
public:
    // The user default naming the model to use; absent or blank, the first one listed.
    static constexpr QLatin1String modelKey { "local.model" };
    // http://127.0.0.1:11434, Ollama's own address.
    static QUrl defaultBase();

    // Only tests give another base; it must be an http address on the loopback interface.
    explicit OllamaModel(Defaults& defaults, QUrl base = defaultBase());

    QCoro::Task<std::optional<QString>> readyModel() override;
    QCoro::Task<LocalReply> chat(QString model, QList<LocalMessage> messages,
        QList<LocalTool> tools, OnText onText, QPointer<Cancellation> cancel = {}) override;

    // How long the model list may take before the model counts as unavailable.
    void setListTimeoutMs(int ms) { m_listTimeoutMs = ms; }
    // How long a chat reply may stay silent.
    void setChatTimeoutMs(int ms) { m_chatTimeoutMs = ms; }

private:
    QUrl endpoint(const QString& path) const;

    Defaults& m_defaults;
    QUrl m_base;
    QNetworkAccessManager m_network;
    int m_listTimeoutMs = 3000;
    int m_chatTimeoutMs = 180000;
};
