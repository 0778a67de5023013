#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <compare>

// Ordinary text order, by Unicode code points (UTF-16 order differs above U+D7FF).
std::strong_ordering compareCodePoints(const QString& a, const QString& b);

// A session grant: this client may call this exposed tool without asking until the app quits.
struct MCPGrant {
    QString client;
    QString tool;

    bool operator==(const MCPGrant&) const = default;
    // By client, then by tool, in code-point order.
    std::strong_ordering operator<=>(const MCPGrant& other) const;
};

size_t qHash(const MCPGrant& grant, size_t seed = 0);

// One call waiting for the person's answer.
struct MCPAsk {
    QString client;
    QString tool; // exposed name: "<upstream>_<tool>"
    QString summary; // one line of at most 140 characters, from mcpSummary

    MCPGrant grant() const { return { client, tool }; }
    bool operator==(const MCPAsk&) const = default;
};

// The arguments on one line: "name : value" sorted by name and joined with " · ", cut to limit
// characters (graphemes) with a final "…"; "sans argument" when there are none.
QString mcpSummary(const QJsonObject& arguments, int limit);
// The limit the hub uses.
inline constexpr int mcpSummaryLimit = 140;

// "Connecteur MCP", then " · n autre(s) en attente" when more than one item waits.
QString mcpSourceLine(qsizetype count);

// The pending approvals, oldest first. Whoever takes an item out answers its reply exactly once.
// A plain value: its owner keeps it on one thread.
template<typename Reply> class MCPAskQueue {
public:
    struct Item {
        QString id;
        MCPAsk ask;
        Reply reply;
    };

    const QList<Item>& items() const { return m_items; }
    // The oldest item; null when empty.
    const Item* head() const { return m_items.isEmpty() ? nullptr : &m_items.first(); }
    qsizetype count() const { return m_items.size(); }
    QString sourceLine() const { return mcpSourceLine(count()); }

    void add(const QString& id, const MCPAsk& ask, Reply reply)
    {
        m_items.append(Item { id, ask, std::move(reply) });
    }

    // The item of that id, and with sameTool every other item of the same client and tool, in
    // queue order; empty when no item has that id.
    QList<Item> take(const QString& id, bool sameTool = false)
    {
        QList<Item> taken;
        qsizetype index = -1;
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            if (m_items[i].id == id) {
                index = i;
                break;
            }
        }
        if (index < 0)
            return taken;
        taken.append(m_items.takeAt(index));
        if (!sameTool)
            return taken;
        const MCPGrant grant = taken.first().ask.grant();
        for (qsizetype i = 0; i < m_items.size();) {
            if (m_items[i].ask.grant() == grant)
                taken.append(m_items.takeAt(i));
            else
                ++i;
        }
        return taken;
    }

    QList<Item> takeAll()
    {
        QList<Item> taken;
        taken.swap(m_items);
        return taken;
    }

private:
    QList<Item> m_items;
};
