#pragma once

#include <QString>

#include <functional>

// Proves that the person at the computer is its owner before secrets show.
class OwnerAuth {
public:
    enum class Outcome {
        success,
        failed, // the wrong password, or the means refused it
        cancelled, // the owner dismissed the prompt
        unavailable, // no means to ask here
    };

    virtual ~OwnerAuth() = default;

    // Asks the owner, saying why: reason completes "Tavio veut …" ("afficher tes codes de
    // connexion"). done runs exactly once, on the calling thread, never before this returns.
    virtual void authenticate(const QString& reason, std::function<void(Outcome)> done) = 0;
};
