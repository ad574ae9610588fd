#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class GlassSurface;
class QHBoxLayout;

// What a toolbar button's tooltip shows: its title and the keys that run it.
struct ToolbarHint {
    QString title;
    QStringList keys;
    bool operator==(const ToolbarHint &) const = default;
};

// The glass tooltip of the floating bars: a title and key caps. The owner places it from its size
// hint and shows or hides it. Never takes the mouse.
class ToolTip : public QWidget {
    Q_OBJECT
public:
    explicit ToolTip(QWidget *parent = nullptr);

    void showHint(const ToolbarHint &hint);
    const ToolbarHint &hint() const { return m_hint; }
    GlassSurface *surface() const { return m_surface; }
    QWidget *row() const { return m_row; }

private:
    GlassSurface *m_surface;
    QWidget *m_row = nullptr;
    ToolbarHint m_hint;
};
