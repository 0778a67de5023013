#pragma once

#include "Base/Calendar.h"
#include "Platform/FileSearch.h"
#include "Platform/HomeWalk.h"

#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

class Clock;

// The file search of the desktop: Tracker 3's index where it answers on the session bus, else a
// bounded walk of the home folder; both on a worker thread. The order is the last use recorded
// in recently-used.xbel, then the change date.
class FileSearchDesktop final : public QObject, public FileSearch {
    Q_OBJECT

public:
    struct Options {
        QString home; // empty: the user's home
        // Tried in order; an empty list walks the home at once.
        QStringList trackerServices;
        int trackerTimeoutMs = 3000;
        HomeWalk::Bounds bounds;
        Calendar calendar = Calendar::current();
        static Options standard();
    };

    explicit FileSearchDesktop(
        Clock& clock, Options options = Options::standard(), QObject* parent = nullptr);
    ~FileSearchDesktop() override;

    void run(const ParsedQuery& query, Done done) override;
    void stop() override;

private:
    Clock& m_clock;
    Options m_options;
    QThread m_thread;
    QObject* m_worker = nullptr; // lives on m_thread
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic_bool> m_cancelled;
};
