#pragma once

#include "Platform/CalendarSource.h"
#include "Platform/IcsEvents.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QThreadPool>
#include <QTimeZone>
#include <QUrl>

#include <optional>

class Defaults;

// The calendars the user lists by hand in the user default "calendar.sources": iCalendar files
// (absolute paths, "~/" paths or file: addresses) and https addresses ("webcal:" is read as
// https). Files are read at each call and addresses fetched at each call. Each calendar is read
// on a worker thread, within the bounds given; one past them is skipped (logged) and the others
// still count.
class IcsCalendar final : public CalendarSource {
public:
    static constexpr int fetchTimeoutMs = 15000;
    // A calendar larger than this is not read.
    static constexpr qint64 maxBytes = 20 * 1024 * 1024;

    static QString sourcesKey();

    // Which addresses may be read over plain http: none, or those on 127.0.0.1 and ::1 (a
    // calendar served on this computer).
    enum class PlainHttp { refused, loopback };

    // Floating times and dates are read in the local zone.
    explicit IcsCalendar(Defaults& defaults, QTimeZone local = QTimeZone::systemTimeZone(),
        PlainHttp plainHttp = PlainHttp::refused, IcsEvents::Limits limits = {});
    ~IcsCalendar() override;

    // None listed: not determined; none that can be read (a missing file, an http address):
    // denied; else full access.
    Access access() override;
    QCoro::Task<QList<Event>> events(QDateTime start, QDateTime end) override;

private:
    struct Source {
        std::optional<QString> file;
        std::optional<QUrl> address;
    };
    // Every entry listed, in order; nothing for an entry that names no readable calendar.
    QList<std::optional<Source>> sources() const;
    std::optional<Source> source(const QString& entry) const;
    QCoro::Task<std::optional<QByteArray>> fetch(QUrl address);

    Defaults& m_defaults;
    QTimeZone m_local;
    QNetworkAccessManager m_network;
    PlainHttp m_plainHttp;
    IcsEvents::Limits m_limits;
    // Where the calendars are read; its end waits for a read under way, which its time bound
    // keeps short.
    QThreadPool m_readers;
};
