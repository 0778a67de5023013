#pragma once

#include "VunKit/Views/AppIdentity.h"

#include <QColor>
#include <QWidget>

class AppTexture;

// A window background: the identity's texture over a colour behind the content, and an 8-point
// accent strip across the top above it.
class AppBackdrop : public QWidget {
    Q_OBJECT
public:
    // Takes the content as a child.
    AppBackdrop(const AppIdentity& identity, const QColor& background, QWidget* content,
        QWidget* parent = nullptr);

    // With reduced transparency only the colour and the strip remain.
    void setReduceTransparency(bool on);
    QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AppIdentity m_identity;
    QColor m_background;
    AppTexture* m_texture;
    QWidget* m_strip;
    QWidget* m_content;
};
