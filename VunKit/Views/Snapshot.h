#pragma once

#include "Base/Failure.h"

#include <QCoroTask>
#include <QPalette>
#include <QSize>
#include <QString>

class QWidget;

// Why a snapshot was not written.
class SnapshotFailure : public Failure {
public:
    enum class Reason {
        noImage, // nothing to encode
        write, // the file could not be written
        closed, // the view went away while the window settled
    };
    SnapshotFailure(Reason reason, QString detail = {})
        : m_reason(reason)
        , m_detail(std::move(detail))
    {
    }
    Reason reason() const { return m_reason; }
    QString description() const override;

private:
    Reason m_reason;
    QString m_detail;
};

// The light or dark colours a snapshot is drawn with.
QPalette snapshotPalette(bool dark);

// Renders the view without a window at the given width (its height is the view's own at that
// width) and twice its size, and writes a PNG, replacing the file. The folder must exist.
void writeSnapshot(QWidget& view, int width, bool dark, const QString& path);

// Puts the view in a borderless window placed off screen, lets it settle for 1.5 seconds, and
// writes a PNG of what the window shows at its device pixel ratio. The window takes the view
// and stays open (it deletes itself when closed).
QCoro::Task<> writeWindowSnapshot(QWidget* view, QSize size, bool dark, QString path);
