#pragma once

#include <optional>
#include <QSize>
#include <QString>
#include <QWidget>

class GlassSurface;
class QLabel;

// A pill of glass with an optional symbol and one line of text that is cut with an ellipsis when
// the pill is narrower. Never takes a click: clicks fall through to what lies below.
class GlassLabel : public QWidget {
    Q_OBJECT
public:
    explicit GlassLabel(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    std::optional<QString> symbol() const { return m_symbol; }
    // An unknown name hides the icon, as no symbol does.
    void setSymbol(const std::optional<QString> &name);

    // The size the pill wants, at most `maxWidth` wide; makes its ends semicircular. The caller
    // sets the frame.
    QSize fit(int maxWidth);

    bool showsIcon() const;
    GlassSurface *surface() const { return m_surface; }

private:
    GlassSurface *m_surface;
    QLabel *m_icon;
    class ElidedText *m_label;
    std::optional<QString> m_symbol;
};
