/*
 * Ties a line edit to the model's query. The constructor shows the query the model already has;
 * from then on text flows one way, from the editor through textChanged into setQuery(). The field
 * takes focus each time it is shown, and an event filter on the editor follows input method
 * composition so that isComposing() can report it.
 */
#include "HistoryBrowser/HistorySearchField.h"

#include "Common/Symbols.h"
#include "HistoryBrowser/HistoryBrowserModel.h"
#include "HistoryBrowser/HistoryPaint.h"
#include "Localization/Localization.h"

#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

HistorySearchField::HistorySearchField(HistoryBrowserModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_editor(new QLineEdit(this)), m_clear(new QToolButton(this))
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(240);
    setMaximumWidth(460);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 0, 18, 0);
    row->setSpacing(10);

    auto *glass = new QLabel(this);
    glass->setPixmap(QPixmap::fromImage(
        Symbols::image(QStringLiteral("search"), 16, QColor(255, 255, 255, 217), devicePixelRatioF())));
    row->addWidget(glass);

    m_editor->setObjectName(QStringLiteral("historySearch"));
    m_editor->setFrame(false);
    m_editor->setPlaceholderText(L("搜索截图里的文字或 App"));
    m_editor->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont font = m_editor->font();
    font.setPixelSize(16);
    m_editor->setFont(font);
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 140));
    m_editor->setPalette(palette);
    // The text is set before textChanged is connected below, so showing the existing query does
    // not send it back to the model. The clear button's first visibility is set by hand for the
    // same reason.
    m_editor->setText(m_model.query());
    m_editor->installEventFilter(this);
    row->addWidget(m_editor, 1);

    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setAccessibleName(L("清除搜索"));
    // Without a focus policy the button can be clicked while the cursor stays in the editor.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->setIcon(QPixmap::fromImage(
        Symbols::image(QStringLiteral("circle-x"), 15, QColor(255, 255, 255, 166), devicePixelRatioF())));
    m_clear->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_clear->setVisible(!m_model.query().isEmpty());
    row->addWidget(m_clear);

    connect(m_editor, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        m_model.setQuery(text);
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_editor->clear();
        // Every assignment refreshes, also when the text was already empty.
        m_model.setQuery(QString());
    });
}

QSize HistorySearchField::sizeHint() const { return {460, height}; }

QSize HistorySearchField::minimumSizeHint() const { return {240, height}; }

void HistorySearchField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_editor->setFocus(Qt::OtherFocusReason);
}

// Composition lasts as long as the input method sends a non-empty preedit string; committing or
// cancelling sends an empty one. Losing focus also ends it, so the flag cannot stay set when no
// further input method event arrives. The events are only observed: the base class's result is
// returned, so the editor still handles them.
bool HistorySearchField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::InputMethod)
        m_composing = !static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty();
    else if (watched == m_editor && event->type() == QEvent::FocusOut)
        m_composing = false;
    return QWidget::eventFilter(watched, event);
}

void HistorySearchField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    HistoryPaint::capsule(painter, rect());
}
