#pragma once

#include "Tavio/Launcher/LauncherPresenter.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class AvatarView;
class LauncherFilterBar;
class LauncherModel;
class LauncherList;
class QFont;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class Voice;

// What fills the launcher's panel, top to bottom: the face, the query field, the voice button
// and the Tab hint; the live dictation while the voice listens; the body of the mode; the flash
// line; the footer's key hints. It owns no data: it follows the model and the voice, and its
// buttons call the model. Keys are the panel's, never the view's.
class LauncherView : public QWidget {
    Q_OBJECT
public:
    explicit LauncherView(LauncherModel& model, Voice& voice, QWidget* parent = nullptr);

    static constexpr int panelWidth = 720;
    static constexpr int radius = 18;
    static constexpr int footerInset = 18;
    static constexpr int footerGap = 8;

    // Places the body shown in a mode of its own (ask and the four forms); the view owns it.
    void setBody(LauncherMode mode, QWidget* body);

    // The query field's prompt in the model's mode.
    static QString placeholder(const LauncherModel& model);
    // The footer's two key hints in the model's mode.
    static QString footerLeft(const LauncherModel& model);
    static QString footerRight(const LauncherModel& model);
    // Of the key hints, the whole ones that leave the note room to stand whole, on two lines at
    // most, beside them in a band of the given width; the least needed go first.
    static QString fittedHints(
        const QString& note, const QString& hints, const QFont& font, int width);

    // Whether the query field has the keyboard focus.
    bool focused() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeDictation();
    QWidget* makeSearchBody();
    QWidget* makeFooter();
    void onModeChanged();
    void onQueryChanged();
    void onVoiceChanged();
    void rebuildList();
    void updateTexts();
    void focusQuery();
    // As tall as what is shown: every hint read again, or the view's own layout only.
    void fitHeight();
    void fitLayout();

    LauncherModel& m_model;
    Voice& m_voice;
    AvatarView* m_face = nullptr;
    QLineEdit* m_query = nullptr;
    class LauncherVoiceButton* m_voiceButton = nullptr;
    QLabel* m_tabHint = nullptr;
    QWidget* m_dictation = nullptr;
    QLabel* m_dictationText = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QWidget* m_searchBody = nullptr;
    LauncherFilterBar* m_filterBar = nullptr;
    LauncherList* m_list = nullptr;
    QHash<int, QPointer<QWidget>> m_bodies; // by mode
    QLabel* m_flash = nullptr;
    QLabel* m_footerLeft = nullptr;
    QLabel* m_footerRight = nullptr;
    QWidget* m_outline = nullptr;
};
