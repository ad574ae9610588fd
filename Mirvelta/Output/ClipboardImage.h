#pragma once

#include <QByteArray>
#include <QMimeData>

// A capture on the clipboard: the PNG is held, the TIFF is made only when another program asks for
// it. A copy then costs one encoding, and the app does not keep a second, larger copy of the
// picture for as long as it owns the clipboard.
class ClipboardImage : public QMimeData {
    Q_OBJECT

public:
    ClipboardImage(QByteArray png, double scale);

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

protected:
    // Main thread: the clipboard asks here when a program pastes.
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    QByteArray m_png;
    double m_scale;
    mutable QByteArray m_tiff; // made on the first request, then served again
};
