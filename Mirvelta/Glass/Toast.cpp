/*
 * Shows each notice in a fresh top-level panel, sized from its text and placed on the pointer's
 * screen. The timer, the button, the destructor and the next show all end a notice through close,
 * which stops the timer, drops the panel and forgets the file together. The panel, the file and
 * the timer therefore describe the same notice.
 */
#include "Glass/Toast.h"

#include "Common/ScreenContaining.h"
#include "Common/ShotStyle.h"
#include "Common/Symbols.h"
#include "FileManager.h"
#include "Glass/ClickThroughButton.h"
#include "Glass/GlassSurface.h"
#include "Localization/Localization.h"

#include <cmath>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QWidget>

Toast::Toast(QObject *parent) : Toast(Options(), parent) {}

Toast::Toast(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_hideTimer(m_options.makeTimer())
{
    m_hideTimer->onTimeout = [this] { close(); };
}

// The panel has no parent, so it would outlive this object if close did not dispose of it here.
Toast::~Toast() { close(); }

int Toast::width(int labelWidth, std::optional<int> buttonWidth, int visibleWidth)
{
    // The 41 is the left inset, icon and gap (16 + 17 + 8). A label of 100 gives 100 + 41 + 14 =
    // 155; a button of 90 adds 98, making 253. The screen limit is applied last and beats the
    // minimum: 140 visible pixels give 110, even with a button.
    const int extra = buttonWidth ? *buttonWidth + 8 : 0;
    int w = labelWidth + 41 + extra + 14;
    w = std::max(w, buttonWidth ? 180 : 120);
    return std::min(w, visibleWidth - 30);
}

void Toast::show(const QString &text, const QString &symbol, const std::optional<QString> &file)
{
    // Comes before the screen is looked up, so the old notice and its file are gone even when
    // there is no screen for the new one.
    close();
    QScreen *screen = screenContaining(QCursor::pos());
    if (!screen)
        return;
    m_openURL = file;

    // Override-redirect: the notice never takes the focus and stays where it is put.
    auto *panel = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                           | Qt::WindowDoesNotAcceptFocus);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setObjectName(QStringLiteral("toast"));
    // Named by its whole text, as window lists and screen readers give it.
    panel->setWindowTitle(text);
    if (!file) {
        // A notice without a button lets every click through to what lies beneath.
        panel->setWindowFlag(Qt::WindowTransparentForInput);
        panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    GlassSurface::prepareHost(panel);
    auto *glass = new GlassSurface(height / 2.0, false, file.has_value(), std::nullopt,
                                   GlassSurface::Blending::behindWindow, panel);
    auto *frame = new QHBoxLayout(panel);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(glass);

    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("toastIcon"));
    icon->setFixedWidth(17);
    if (Symbols::isKnown(symbol))
        icon->setPixmap(QPixmap::fromImage(Symbols::image(symbol, 17, ShotStyle::mint(), panel->devicePixelRatioF())));
    auto *label = new QLabel;
    label->setFont(ShotStyle::font(12.5, QFont::Medium));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setObjectName(QStringLiteral("toastText"));
    // With the Ignored policy the layout does not take the text's width as a minimum, so the label
    // cannot push the panel beyond the width computed below.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(icon);
    layout->addWidget(label, 1);
    ClickThroughButton *button = nullptr;
    if (file) {
        button = new ClickThroughButton(L("在文件管理器中显示"));
        glassBezel(button);
        // A small control on dark glass: a dark bezel, so the white title reads.
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, QColor(72, 76, 82));
        button->setPalette(palette);
        button->setFont(ShotStyle::font(11, QFont::Medium));
        button->restyleTitle();
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFocusPolicy(Qt::NoFocus);
        // The panel with this button is destroyed on close, so connections do not pile up from one
        // notice to the next.
        connect(button, &QPushButton::clicked, this, &Toast::reveal);
        layout->addWidget(button);
    }
    glass->embed(row, QMargins(16, 0, 10, 0));

    const QFontMetrics metrics(label->font());
    const QRect visible = screen->availableGeometry();
    const std::optional<int> buttonWidth = button ? std::optional<int>(button->sizeHint().width()) : std::nullopt;
    const int w = width(int(std::ceil(metrics.horizontalAdvance(text))), buttonWidth, visible.width());
    // What the label gets once the icon, the gaps, the insets and the button are placed.
    const int labelRoom = w - 16 - 10 - 17 - 8 - (buttonWidth ? *buttonWidth + 8 : 0);
    // A pill of 155 without a button leaves 155 - 51 = 104 for a label of 100, so nothing is cut.
    // On a very narrow screen the room can be negative, hence the floor of 0.
    label->setText(metrics.elidedText(text, Qt::ElideRight, std::max(labelRoom, 0)));
    label->setToolTip(text);

    // QRect::right() is one less than the true edge, hence the + 1. On a 1920 wide screen starting
    // at 0, a pill of 155 goes to x = 1749 and ends at 1904, 16 short of the edge.
    panel->setGeometry(visible.right() + 1 - 16 - w, visible.top() + 16, w, height);
    m_panel = panel;
    panel->show();
    panel->raise();
    m_hideTimer->start(file ? m_options.fileDuration : m_options.plainDuration);
}

void Toast::close()
{
    m_hideTimer->stop();
    if (QWidget *panel = m_panel) {
        // Cleared before hiding, so a nested call to close finds no panel. Deletion is deferred
        // because close can run inside the click of the panel's own button, which must survive
        // until its signal returns.
        m_panel.clear();
        panel->hide();
        panel->deleteLater();
    }
    m_openURL.reset();
}

void Toast::reveal()
{
    // The file has to be used before close, which resets it. Without a file this only closes the
    // notice.
    if (m_openURL)
        FileManager::reveal(*m_openURL);
    close();
}
