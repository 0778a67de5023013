#pragma once

#include "Tavio/Settings/SettingsRows.h"

#include <QStringList>

#include <functional>
#include <optional>

class Defaults;
class QComboBox;
class QPushButton;
class Sounds;

// The alert sound of one level: a choice among the sounds or none, a button that plays it, and
// an import of a new sound file. Writes its one setting at each choice.
class SoundRow : public Row {
    Q_OBJECT
public:
    using Import = std::function<std::optional<QString>(QWidget* parent)>;

    SoundRow(const QString& title, const QString& help, QString key, QString standard,
        QStringList names, Sounds& sounds, Defaults& defaults, Import import,
        QWidget* parent = nullptr);

    // The chosen name; "" for none.
    QString name() const;
    QStringList names() const { return m_names; }
    QComboBox* picker() const { return m_picker; }

    // Chooses a name as the picker does: stores it and plays it when it changed.
    void choose(const QString& name);
    void importSound();

private:
    void fill();

    QString m_key;
    QString m_standard;
    QStringList m_names;
    Sounds& m_sounds;
    Defaults& m_defaults;
    Import m_import;
    QComboBox* m_picker;
    QPushButton* m_play;
    bool m_filling = false;
};
