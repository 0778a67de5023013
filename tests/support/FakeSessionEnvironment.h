#pragma once

#include "Platform/SessionEnvironment.h"

#include <QSet>

// A session environment in memory that records what it was asked.
class FakeSessionEnvironment final : public SessionEnvironment {
public:
    std::optional<QMap<QString, QString>> variables = QMap<QString, QString> {};
    QSet<QString> units;
    QList<QList<QPair<QString, QString>>> sets;
    QStringList restarts;
    int reads = 0;

    std::optional<QMap<QString, QString>> read() override
    {
        ++reads;
        return variables;
    }
    void set(const QList<QPair<QString, QString>>& values) override
    {
        sets.append(values);
        if (!variables)
            variables = QMap<QString, QString> {};
        for (const auto& [name, value] : values)
            variables->insert(name, value);
    }
    bool hasUnit(const QString& unit) override { return units.contains(unit); }
    void restart(const QString& unit) override { restarts.append(unit); }
};
