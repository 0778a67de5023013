#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// A call made once on the event loop's next turn, however often it is asked for before: changes
// come in bursts (a click marks read and saves), and one rebuild after them is enough. The call
// itself begins with done(), so that running it directly drops a pending request.
class NextTurn {
public:
    NextTurn(QObject* context, std::function<void()> run)
        : m_context(context)
        , m_run(std::move(run))
    {
    }
    NextTurn(const NextTurn&) = delete;
    NextTurn& operator=(const NextTurn&) = delete;

    void request()
    {
        if (m_pending)
            return;
        m_pending = true;
        // Held by the context: the owner of this object, gone with it.
        QTimer::singleShot(0, m_context, [this] {
            if (m_pending)
                m_run();
        });
    }
    void done() { m_pending = false; }

private:
    QObject* m_context;
    std::function<void()> m_run;
    bool m_pending = false;
};
