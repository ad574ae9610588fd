/*
 * Shows a title and its key caps on a glass surface and resizes itself to fit them. Each showHint
 * call throws the old row away, builds a new one and then settles the layouts, so the size is
 * right as soon as it returns.
 */
#include "Editor/ToolTip.h"

#include "Common/ShotStyle.h"
#include "Glass/GlassSurface.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

} // namespace

ToolTip::ToolTip(QWidget *parent)
    : QWidget(parent)
    , m_surface(new GlassSurface(13, false, false, std::nullopt, GlassSurface::Blending::withinWindow, this))
{
    // Without this a tooltip lying over a button would take the pointer from it and end the hover
    // that brought it up.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_surface);
    m_surface->setFixedHeight(26);
    m_surface->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ToolTip::showHint(const ToolbarHint &hint)
{
    m_hint = hint;
    // The labels and caps are children of the row and go with it. On the first call the pointer is
    // null, and deleting null does nothing.
    delete m_row;
    m_row = new QWidget;
    m_row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(label(hint.title, ShotStyle::font(12, QFont::Medium), Qt::white, m_row), 0, Qt::AlignVCenter);
    if (!hint.keys.isEmpty())
        row->addSpacing(3); // 8 after the title, 5 between caps
    for (const QString &key : hint.keys) {
        auto *cap = new QWidget(m_row);
        cap->setAutoFillBackground(false);
        cap->setStyleSheet(QStringLiteral("background: rgba(255,255,255,41); border-radius: 5px;"));
        auto *capLayout = new QHBoxLayout(cap);
        capLayout->setContentsMargins(6, 0, 6, 0);
        capLayout->addWidget(label(key, ShotStyle::font(11, QFont::DemiBold), QColor::fromRgbF(1, 1, 1, 0.85f), cap), 0,
                             Qt::AlignVCenter);
        cap->setFixedHeight(18);
        // A narrow glyph 4 wide plus 12 of padding would give 16; the minimum keeps the cap at
        // least as wide as it is high.
        cap->setMinimumWidth(18);
        row->addWidget(cap, 0, Qt::AlignVCenter);
    }
    // A cap at the end brings its own padding, so the right margin drops from 11 to 5.
    m_surface->embed(m_row, QMargins(11, 0, hint.keys.isEmpty() ? 11 : 5, 0));
    // Innermost first: each layout tells the next one out only once it has been brought up to date.
    m_surface->content()->layout()->activate();
    m_surface->layout()->activate();
    layout()->activate();
    adjustSize();
}
