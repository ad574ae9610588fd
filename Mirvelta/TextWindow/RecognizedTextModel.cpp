/*
 * Tracks the edited text, the selection and what has been copied, and sends one changed() signal
 * for all of it. Both whole-text copies go through copy() and then remember the text in
 * m_copiedWhole, which hasUnsavedEdits() compares with the current text.
 */
#include "TextWindow/RecognizedTextModel.h"

#include "Localization/Localization.h"
#include "Logging/Logging.h"
#include "Output/ImageOutput.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

// Canonically equivalent texts count as the same text.
bool sameText(const QString &a, const QString &b)
{
    // "é" as one code point equals "e" followed by a combining accent. The plain comparison first
    // spares equal texts the normalization.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

RecognizedTextModel::Services RecognizedTextModel::appServices()
{
    return {&ImageOutput::copyText, [] { QApplication::beep(); }, &OneShotTimer::make};
}

RecognizedTextModel::RecognizedTextModel(const QString &text, Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_text(text), m_recognized(text)
{}

RecognizedTextModel::~RecognizedTextModel() = default;

void RecognizedTextModel::setText(const QString &text)
{
    // Compares exactly, not by sameText(): equivalent texts can differ in length, and the
    // selection counts UTF-16 units.
    if (text == m_text)
        return;
    m_text = text;
    emit changed();
}

void RecognizedTextModel::setSelection(int start, int length)
{
    if (start == m_selectionStart && length == m_selectionLength)
        return;
    m_selectionStart = start;
    m_selectionLength = length;
    emit changed();
}

bool RecognizedTextModel::hasUnsavedEdits() const
{
    // With "abc" recognised, an edit to "abcd" counts as unsaved until it is copied whole. Going
    // back to "abc" is never unsaved.
    return !sameText(m_text, m_recognized) && (!m_copiedWhole || !sameText(m_text, *m_copiedWhole));
}

QString RecognizedTextModel::selectedText() const
{
    // Text and selection are set separately, so a selection may reach past a text that has just
    // become shorter; it then yields nothing.
    if (m_selectionLength <= 0 || m_selectionStart < 0 || m_selectionStart + m_selectionLength > m_text.size())
        return {};
    return m_text.mid(m_selectionStart, m_selectionLength);
}

int RecognizedTextModel::lineCount(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("[\\n\\x{0B}\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    static const QRegularExpression visible(QStringLiteral("\\S"));
    int lines = 0;
    // "a\r\n\r\n b" splits into "a" and " b", two lines: skipping empty parts keeps a CR LF pair
    // from counting twice.
    for (const QString &piece : text.split(breaks, Qt::SkipEmptyParts))
        if (piece.contains(visible))
            ++lines;
    return lines;
}

int RecognizedTextModel::characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder returns -1 past the end, so empty text gives 0. "e" with a combining accent,
    // followed by "x", gives 2.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

bool RecognizedTextModel::copy(const QString &text, const std::optional<QString> &note)
{
    // Empty text fails silently; only a refused clipboard beeps.
    if (text.isEmpty())
        return false;
    try {
        m_services.copyText(text);
    } catch (const std::exception &e) {
        qCWarning(lcRecognition) << "the recognised text could not be copied:" << e.what();
        m_services.beep();
        return false;
    }
    if (note) {
        m_copied = note;
        // The timer is made at the first note and reused for later ones.
        if (!m_copiedReset) {
            m_copiedReset = m_services.timers();
            m_copiedReset->onTimeout = [this] {
                m_copied.reset();
                emit changed();
            };
        }
        m_copiedReset->start(noteDuration);
        emit changed();
    }
    return true;
}

bool RecognizedTextModel::copySelection() { return copy(selectedText(), L("已复制所选文字")); }

bool RecognizedTextModel::copyAll()
{
    if (!copy(m_text, L("已复制全部文字")))
        return false;
    m_copiedWhole = m_text;
    // copy() signalled before m_copiedWhole was set, so listeners need a second signal to see that
    // nothing is unsaved now.
    emit changed();
    return true;
}

void RecognizedTextModel::copyAllAndClose()
{
    if (!copy(m_text, std::nullopt))
        return;
    // Set before close() runs, so hasUnsavedEdits() is already false while the window closes.
    m_copiedWhole = m_text;
    emit changed();
    if (close)
        close();
}
