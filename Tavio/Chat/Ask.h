#pragma once

#include "Actions/Turn.h"
#include "Base/Cancellation.h"
#include "Tavio/Chat/LocalSession.h"
#include "Tavio/Chat/TavioTool.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class LocalModel;
class SecretStore;

// The two chat backends: the remote model (Anthropic's Messages API, streamed) and the local
// model. The launcher is their only caller; it gives the executor of the actions.
namespace Ask {

// Takes the whole answer text shown so far, each time it changes.
using OnText = std::function<void(const QString& shown)>;

// https://api.anthropic.com, the only origin the remote key goes to.
QUrl apiBase();

// Where the remote requests go and where their key is read.
struct Remote {
    SecretStore& secrets;
    // Tests alone give another base, an http address on the loopback interface; anything but
    // https elsewhere is refused before the key is read.
    QUrl base = apiBase();
    // Breaks off the request in flight and starts no other; absent: the question runs to its end.
    QPointer<Cancellation> cancel = {};
};

// Puts the conversation (oldest first, ending with the question) to the remote model and shows
// the answer while it streams. The model may call actions: each call goes through run, in
// order, and its result back to the model, five requests at most. The JPEG image goes with the
// first turn when that is the user's. Throws AskError, the image's read failure, a
// TransportFailure, the SecretStoreFailure of a keyring that is locked or does not answer (no
// missing key then); text already shown stays shown.
QCoro::Task<> streamClaude(QList<Turn> conversation, std::optional<QUrl> image, RunAction run,
    OnText onText, Remote remote);

// The local model's instructions: the assistant prompt, what it runs on, and the last six turns
// of the history, one line each.
QString localInstructions(const QList<Turn>& history);

// A session of the local model with the earlier turns, every action as a tool in catalogue
// order, and run as their executor (it must outlive the session). Throws AskError
// localUnavailable, making no tool, when the model server does not answer or lacks the model.
QCoro::Task<std::unique_ptr<LocalSession>> localSession(
    QList<Turn> history, RunAction run, LocalModel& model);

} // namespace Ask
