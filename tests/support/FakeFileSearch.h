#pragma once

#include "Platform/FileSearch.h"

#include <QList>

// A file search that records what it was asked and delivers only when the test says so. Like
// the real one, a query without terms or filters gets an empty list at once.
class FakeFileSearch final : public FileSearch {
public:
    void run(const ParsedQuery& query, Done done) override
    {
        m_runs.append(query);
        m_pending = {};
        if (query.isEmpty()) {
            done({});
            return;
        }
        m_pending = std::move(done);
    }
    void stop() override { m_pending = {}; }

    // Hands the running search its files; false when none is running.
    bool deliver(const QList<QUrl>& urls)
    {
        if (!m_pending)
            return false;
        Done done = std::move(m_pending);
        m_pending = {};
        done(urls);
        return true;
    }
    bool isRunning() const { return bool(m_pending); }
    const QList<ParsedQuery>& runs() const { return m_runs; }

private:
    QList<ParsedQuery> m_runs;
    Done m_pending;
};
