#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include <QColor>
#include <QList>

#include <initializer_list>
#include <optional>

class QCheckBox;
class QPushButton;
class QVBoxLayout;

// One settings line: the title on the left, the control on the right, and an optional help
// line under them in the quiet colour.
class Row : public QWidget {
    Q_OBJECT
public:
    // Takes the control as a child.
    Row(const QString& title, const std::optional<QString>& help, QWidget* control,
        QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    // Absent without a help line.
    QLabel* helpLabel() const { return m_help; }
    QWidget* control() const { return m_control; }
    // Shows a new help line, or hides it.
    void setHelp(const std::optional<QString>& help);

private:
    QLabel* m_title;
    QLabel* m_help;
    QWidget* m_control;
};

// A status line: a check mark in amber when ok, an empty circle in the quiet colour otherwise.
class StatusText : public QLabel {
    Q_OBJECT
public:
    StatusText(const QString& text, bool ok, QWidget* parent = nullptr);

    QString statusText() const { return m_text; }
    bool ok() const { return m_ok; }
    void set(const QString& text, bool ok);

private:
    QString m_text;
    bool m_ok = false;
};

// One group of a settings form: an optional header, rows on a slightly lighter ground, and an
// optional footer in the caption size and the quiet colour.
class FormSection : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(const QString& header = {}, QWidget* parent = nullptr);

    void addRow(QWidget* row);
    void setFooter(const QString& footer);
    QLabel* footer() const { return m_footer; }
    QVBoxLayout* rows() const { return m_rows; }

private:
    QVBoxLayout* m_rows;
    QLabel* m_footer = nullptr;
};

namespace SettingsStyle {
// A text colour on the ground it is drawn on, as the style draws them.
struct ColourPair {
    QString name;
    QColor text;
    QColor ground;
};
// Every text and ground pair the settings' style draws.
QList<ColourPair> colourPairs();
// The settings' one look on a window and all it holds, now and later: its palette, then the
// controls below.
void apply(QWidget* root);
// The controls' part of that look, for a window that sets its own colours: drop-downs, spin
// boxes, time pickers and sliders under root take the wheel only while they hold the keyboard
// focus (from a click or Tab), otherwise the wheel goes on to the page under them, so that
// scrolling past them changes no setting; check boxes are outlined, amber when checked.
void applyControls(QWidget* root);
// Marks a button as a removal or a disconnection, drawn in the destructive colour.
void setDestructive(QWidget* button);
// A label in a colour, for the panes' plain lines.
QLabel* label(const QString& text, const QColor& color, QWidget* parent = nullptr);
// The caption size, smaller than the body's.
QFont caption(const QFont& base);
// A switch-like check box with its label hidden (the row's title names it).
QCheckBox* toggle(bool on, QWidget* parent = nullptr);
// A push button named for the tests.
QPushButton* button(const QString& text, const QString& name, QWidget* parent = nullptr);
// Widgets side by side without margins: one row's control.
QWidget* line(std::initializer_list<QWidget*> widgets, int spacing = 6);
// A flat button showing a symbol in a colour, named for the tests and for accessibility.
QPushButton* symbolButton(const QString& symbol, const QString& name, const QString& accessible,
    const QColor& color, QWidget* parent = nullptr);
} // namespace SettingsStyle
