#pragma once

#include "Tavio/Launch/Notes.h"
#include "Tavio/Settings/SettingsContext.h"
#include "VunLinks/QuickLink.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ClipboardHistory;
class Clock;
class Defaults;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QVBoxLayout;
class FormSection;
class SettingsModel;
class WindowKeys;

// The "Lanceur et liens" section: the clipboard history, the window shortcuts, the browsers'
// bookmarks, the Markdown notes and the launcher's quick links. Switches, menus and fields
// write their setting at each change; the links go through the settings model, edited in a
// small form under the list.
class LauncherPane : public QWidget {
    Q_OBJECT
public:
    // Answers the clear confirmation for a test: it gets the shown box and clicks one of its
    // buttons.
    using Answer = std::function<void(QMessageBox&)>;

    // The recorder and the keys must outlive the pane; the context gives the workspace, the
    // settings, the clock and the folder chooser.
    LauncherPane(SettingsModel& model, ClipboardHistory& clipboard, WindowKeys& windowKeys,
        const SettingsContext& context, QWidget* parent = nullptr);

    // Opens the link form on a link, or with empty fields for a new one.
    void edit(const std::optional<QuickLink>& link);
    // Saves the form's link through the model: the form closes on success, else shows why.
    void save();

    // The help line of the window shortcuts: the first running application (by desktop id, in
    // the given order) that is one of the conflicting tools, else the shortcuts' own help.
    static QString windowKeysHelp(
        const QMap<QString, QString>& conflicting, const QStringList& running);
    // The choices of "Ouvrir avec", as (stored value, label).
    QList<QPair<QString, QString>> notesChoices() const;

    void setAnswer(Answer answer) { m_answer = std::move(answer); }

private:
    QWidget* clipboardSection();
    QWidget* windowsSection();
    QWidget* bookmarksSection();
    QWidget* notesSection();
    QWidget* linksSection();
    QWidget* formSection();
    void keepDays(int days);
    void askClear();
    void setWindowKeys(bool on);
    void refresh();
    void refreshFolder();
    void refreshLinks();
    void refreshForm();

    SettingsModel& m_model;
    ClipboardHistory& m_clipboard;
    WindowKeys& m_windowKeys;
    SettingsContext m_context;
    Workspace& m_workspace;
    Defaults& m_defaults;
    Clock& m_clock;
    Notes m_notes;
    Answer m_answer;

    // The form's state: the link being changed (none for a new one), whether it shows, and
    // the last refusal.
    std::optional<QuickLink> m_editing;
    bool m_showForm = false;
    std::optional<QString> m_error;
    bool m_windowKeysOn = false;

    QLabel* m_failed = nullptr;
    QLabel* m_untrusted = nullptr;
    QLabel* m_folder = nullptr;
    QPushButton* m_defaultFolder = nullptr;
    QVBoxLayout* m_linkRows = nullptr;
    QList<QuickLink> m_shownLinks;
    bool m_linksBuilt = false;
    FormSection* m_form = nullptr;
    QLabel* m_formTitle = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_app = nullptr;
    QLabel* m_errorLine = nullptr;
};
